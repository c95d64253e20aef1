#pragma once

// A show as a video file: the project read as the saver reads its settings, the
// pictures checked, the show rendered step by step on the plan's clock, each video
// frame taken from what the show shows at that moment, the music laid under it, all
// written to a temporary file beside the output that replaces the output only when
// complete. Runs on any one thread; progress is reported after every frame and the
// cancel flag is looked at as often.

#include <atomic>

#include "export/ExportJob.h"
#include "export/ShowMedia.h"
#include "export/ShowPlan.h"
#include "runtime/Settings.h"

namespace dorix {

// The sample rate of every video's sound.
inline constexpr int kExportAudioRate = 48000;

// Reads a settings file or .dor project as the saver named after it, lying in its
// folder, would read it. Throws std::runtime_error when the file cannot be read.
void LoadProjectFile(SaverContext& ctx, const std::string& file);

// makeMedia builds the picture and caption services for the frame size and settings.
using ShowMediaFactory =
    std::function<std::unique_ptr<ShowMedia>(const SaverSetting&, int width, int height)>;

ExportResult ExportVideo(const ExportJob& job, const ShowMediaFactory& makeMedia,
                         const ExportProgressFn& progress, const std::atomic<bool>& cancel);
// The same for a show already read: setting is played as it is, with its lists as they
// stand (the builder's window exports what it shows without saving it first);
// job.project only names the show in messages and may be empty.
ExportResult ExportVideo(const ExportJob& job, SaverSetting setting, const ShowMediaFactory& makeMedia,
                         const ExportProgressFn& progress, const std::atomic<bool>& cancel);

}  // namespace dorix
