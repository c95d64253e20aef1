/*
 * Turns a saver project, or a setting already read, into a video file. ExportVideo checks the job,
 * drops pictures that cannot be shown, plans the show, opens the encoder on a temporary name and
 * builds a ShowRenderer. It then begins each slide and steps its transition at the plan's times,
 * while an Exporter takes video frames and music in between. Each BeginSlide or Step marks the
 * screen changed, so the next frame is composed again; frames taken with no change repeat the last
 * one. On success the temporary file is renamed over the output; on cancel or any exception it is
 * removed.
 */
#include "export/VideoExport.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>

#include "base/FileName.h"
#include "export/MusicTrack.h"
#include "export/ShowRenderer.h"
#include "export/VideoEncoder.h"

namespace dorix {

namespace {

// The music gets its own generator, so that the pictures' choices stay the show's.
constexpr uint64_t kMusicSeedSalt = 0x6d75736963ULL;

// Beside the output, so that the rename that replaces it never crosses file systems.
std::string TemporaryNameFor(const std::string& output) {
  // The folder part followed by the file name with a dot in front and ".part" after it. The
  // extension in this name does not matter, because the encoder takes the container from the
  // output's name (format) and only writes its bytes here.
  return FolderPart(output) + "." + FileNamePart(output) + ".part";
}

void CheckJob(const ExportJob& job) {
  // Sizes are checked one by one: 1920x1080 passes, while 1921x1080 fails on the remainder test
  // and 8200x1080 on the upper bound.
  if (job.width < 16 || job.height < 16 || job.width > 8192 || job.height > 8192 || job.width % 2 ||
      job.height % 2)
    throw std::runtime_error("the frame size must be even, from 16x16 to 8192x8192");
  if (job.fps < 1 || job.fps > 120) throw std::runtime_error("the frame rate must be from 1 to 120");
  // The output name, not the temporary one, decides the container, so it must carry one of the
  // written extensions.
  if (!IsVideoFileName(job.output))
    throw std::runtime_error("cannot tell the kind of video from the name " + job.output + " (use " +
                             VideoExtensions() + ")");
}

std::string ShowName(const ExportJob& job) {
  // An empty project name, as for a show not read from a file, reads as "the show" in messages.
  return job.project.empty() ? std::string("the show") : "the project " + job.project;
}

// Pictures that cannot be shown at all are left out before the show, as missing ones
// are when the settings are read, so the video has no empty slides.
void DropBrokenPictures(SaverSetting& setting, ShowMedia& media, std::vector<std::string>& warnings) {
  // Each distinct path is checked only once, through the two sets. Repeats keep their places: for
  // [a, b, a] with b broken, kept is [a, a] and there is one warning.
  std::set<std::string> broken, good;
  std::vector<std::string> kept;
  for (const std::string& path : setting.PictureList) {
    if (!good.count(path) && !broken.count(path)) {
      std::string error;
      if (media.CheckPicture(path, error)) {
        good.insert(path);
      } else {
        broken.insert(path);
        warnings.push_back(std::string("picture left out: ").append(path).append(": ").append(error));
      }
    }
    if (good.count(path)) kept.push_back(path);
  }
  setting.PictureList = std::move(kept);
}

// Walks the plan's clock: everything the show does at a time is done before the
// video frames at or after that time are taken.
class Exporter {
 public:
  // Every member is a reference or pointer into ExportVideo's locals, which outlive the Exporter.
  Exporter(const ShowPlan& plan, ShowRenderer& show, VideoEncoder& encoder, MusicTrack* music,
           const ExportProgressFn& progress, const std::atomic<bool>& cancel, ExportStats& stats)
      : plan_(plan),
        show_(show),
        encoder_(encoder),
        music_(music),
        progress_(progress),
        cancel_(cancel),
        stats_(stats) {}

  // Emits the frames before timeMs; false once the video is complete or cancelled.
  bool EmitUntil(double timeMs) {
    // A frame is emitted only while its time lies strictly before timeMs, so a frame due exactly
    // at a slide's start is taken after that slide begins.
    while (frame_ < plan_.videoFrames && plan_.FrameTimeMs(frame_) < timeMs) {
      if (cancel_.load()) {
        cancelled_ = true;
        return false;
      }
      // The first frame is always composed, because changed_ starts true and lastFrame_ null.
      // Later frames reuse the last pointer and pass same to the encoder, so a held picture is
      // neither composed nor converted again.
      const uint8_t* pixels = lastFrame_;
      if (changed_ || !pixels) {
        const auto t0 = StatsClock::now();
        pixels = lastFrame_ = show_.Frame();
        stats_.renderSeconds += SecondsSince(t0);
      }
      encoder_.WriteVideo(pixels, show_.Stride(), !changed_);
      changed_ = false;
      ++frame_;
      // Sound is caught up after every frame so the audio never lags the video by more than one
      // frame.
      if (music_) WriteSound();
      if (progress_) progress_({frame_, plan_.videoFrames});
    }
    // False both when every frame is written and, by the early return, when cancelled; Cancelled()
    // tells the two apart.
    return frame_ < plan_.videoFrames;
  }

  void Changed() { changed_ = true; }
  bool Cancelled() const { return cancelled_; }

 private:
  void WriteSound() {
    // The sound owed up to the frames written so far: after frame 3 at 30 fps this is 3 * 48000 /
    // 30 = 4800 sample frames.
    const int64_t until = frame_ * kExportAudioRate / plan_.fps;
    while (soundDone_ < until) {
      // Read in chunks of at most 4096 frames; sound_ holds two floats per frame for stereo.
      const size_t n = static_cast<size_t>(std::min<int64_t>(until - soundDone_, 4096));
      sound_.resize(n * 2);
      const auto t0 = StatsClock::now();
      const size_t got = music_->Read(sound_.data(), n);
      stats_.audioSeconds += SecondsSince(t0);
      // When the track gives nothing, the loop stops and soundDone_ stays behind, so the next
      // frame's call asks again.
      if (got == 0) return;
      encoder_.WriteAudio(sound_.data(), got);
      soundDone_ += static_cast<int64_t>(got);
    }
  }

  const ShowPlan& plan_;
  ShowRenderer& show_;
  VideoEncoder& encoder_;
  MusicTrack* music_;
  const ExportProgressFn& progress_;
  const std::atomic<bool>& cancel_;
  ExportStats& stats_;
  int64_t frame_ = 0;
  int64_t soundDone_ = 0;
  const uint8_t* lastFrame_ = nullptr;
  bool changed_ = true;
  bool cancelled_ = false;
  std::vector<float> sound_;
};

}  // namespace

void LoadProjectFile(SaverContext& ctx, const std::string& file) {
  // Opening a stream on a directory does not reliably fail, so a directory is rejected apart.
  if (!std::ifstream(file) || std::filesystem::is_directory(file))
    throw std::runtime_error("cannot read the project " + file);
  const std::string folder = FolderPart(file);
  // A bare name has no folder part; "./" places it in the current folder.
  ComputeLocation(ctx, (folder.empty() ? "./" : folder) + FileNamePart(file));
  ctx.Location.SettingsFileName = file;
  LoadSettingsFile(ctx);
}

// Job and project errors are returned in result.error before anything is rendered. The load's
// missing pictures and music are put first among the warnings, ahead of those of the export
// itself.
ExportResult ExportVideo(const ExportJob& job, const ShowMediaFactory& makeMedia,
                         const ExportProgressFn& progress, const std::atomic<bool>& cancel) {
  SaverContext ctx;
  try {
    CheckJob(job);
    LoadProjectFile(ctx, job.project);
  } catch (const std::exception& e) {
    ExportResult result;
    result.error = e.what();
    return result;
  }
  std::vector<std::string> warnings;
  for (const std::string& missing : ctx.MissingPictures) warnings.push_back("picture not found: " + missing);
  for (const std::string& missing : ctx.MissingMusic) warnings.push_back("music not found: " + missing);
  ExportResult result = ExportVideo(job, std::move(ctx.Setting), makeMedia, progress, cancel);
  result.warnings.insert(result.warnings.begin(), warnings.begin(), warnings.end());
  return result;
}

ExportResult ExportVideo(const ExportJob& job, SaverSetting setting, const ShowMediaFactory& makeMedia,
                         const ExportProgressFn& progress, const std::atomic<bool>& cancel) {
  ExportResult result;
  // Computed and declared before the try so that the catch can close the encoder and remove the
  // temporary file.
  const std::string temporary = TemporaryNameFor(job.output);
  std::unique_ptr<VideoEncoder> encoder;
  try {
    CheckJob(job);
    const auto t0 = StatsClock::now();
    // Building the media and checking every picture are counted as render time.
    std::unique_ptr<ShowMedia> media = makeMedia(setting, job.width, job.height);
    const size_t listed = setting.PictureList.size();
    DropBrokenPictures(setting, *media, result.warnings);
    result.stats.renderSeconds += SecondsSince(t0);
    // listed tells a show with no pictures apart from one whose pictures all failed the check.
    if (setting.PictureList.empty())
      throw std::runtime_error(listed == 0 ? ShowName(job) + " has no pictures"
                                           : "none of the pictures of " + ShowName(job) + " can be shown");

    const ShowPlan plan =
        PlanShow(setting, job.length, static_cast<int>(setting.PictureList.size()), job.fps);
    // The whole track's length: 900 video frames at 30 fps give 900 * 48000 / 30 = 1,440,000
    // sample frames.
    const int64_t soundFrames = plan.videoFrames * kExportAudioRate / job.fps;
    std::unique_ptr<MusicTrack> music;
    // The music's seed is the job's seed changed by the salt, so its random choices leave the
    // pictures' sequence as the seed alone gives it.
    if (setting.PlayMusic && !setting.MusicList.empty())
      music = std::make_unique<MusicTrack>(setting, job.seed ^ kMusicSeedSalt, kExportAudioRate, soundFrames);

    encoder = OpenVideoEncoder(
        VideoSettings{job.output, temporary, job.width, job.height, job.fps, music ? kExportAudioRate : 0});
    ShowRenderer show(setting, *media, job.seed, job.width, job.height);
    Exporter exporter(plan, show, *encoder, music.get(), progress, cancel, result.stats);

    bool more = true;
    // Each slide first takes the frames before its start, then begins. If BeginSlide starts no
    // transition, no steps follow, but the screen is still marked changed.
    for (int i = 0; i < plan.slides && more; ++i) {
      const double start = static_cast<double>(plan.SlideStartMs(i));
      if (!(more = exporter.EmitUntil(start))) break;
      auto t1 = StatsClock::now();
      const bool running = show.BeginSlide();
      result.stats.renderSeconds += SecondsSince(t1);
      exporter.Changed();
      ++result.slides;
      // The first step follows the start at once; each later one a Delay after it.
      for (int k = 0; running; ++k) {
        // Step k waits for the frames before start + k * delayMs: with start 5000 and delay 40,
        // steps come at 5000, 5040 and 5080. Step 0 emits nothing new, since start was already
        // reached.
        if (!(more = exporter.EmitUntil(start + static_cast<double>(k) * plan.delayMs))) break;
        t1 = StatsClock::now();
        const bool done = show.Step();
        result.stats.renderSeconds += SecondsSince(t1);
        exporter.Changed();
        if (done) break;
      }
    }
    // The remaining frames after the last slide hold its final screen to the end of the plan.
    if (more) exporter.EmitUntil(std::numeric_limits<double>::infinity());
    if (exporter.Cancelled()) {
      // Closed without Finish, so the partial file is dropped rather than completed.
      encoder.reset();
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      result.status = ExportResult::Cancelled;
      return result;
    }
    // Finish comes before the counts and stats are read, so they include what it encodes last.
    encoder->Finish();
    for (const std::string& failure : show.Failures())
      result.warnings.push_back("picture not shown: " + failure);
    if (music)
      for (const std::string& failure : music->Failures())
        result.warnings.push_back("music left out: " + failure);
    result.videoFrames = encoder->VideoFrames();
    result.audioSamples = encoder->AudioFrames();
    result.audioRate = music ? kExportAudioRate : 0;
    const ExportStats& coded = encoder->Stats();
    result.stats.convertSeconds = coded.convertSeconds;
    result.stats.encodeSeconds = coded.encodeSeconds;
    // The file is closed before the rename, which then replaces any existing output.
    encoder.reset();
    std::error_code ec;
    std::filesystem::rename(temporary, job.output, ec);
    if (ec) throw std::runtime_error("cannot write " + job.output + ": " + ec.message());
    result.status = ExportResult::Done;
  } catch (const std::exception& e) {
    encoder.reset();
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    result.status = ExportResult::Failed;
    result.error = e.what();
  }
  return result;
}

}  // namespace dorix
