// "Export &Video...": the show as the window has it, saved or not, into a video file.
#include "builder/window/ConfigForm.h"
#include "builder/window/ExportVideoDialog.h"

namespace dorix {

TExportVideoDialog* TDorixConfigForm::VideoExport() {
  if (!VideoExport_) VideoExport_ = new TExportVideoDialog(this);
  return VideoExport_;
}

void TDorixConfigForm::ExportVideo1Click() {
  // Into the record only, as the preview does: the working file changes when the user
  // saves, not because a video was made.
  if (!Reporting([this] { StoreToSettings(builder::WriteLists::No); })) return;
  VideoExport()->Execute(context_.Setting);
}

}  // namespace dorix
