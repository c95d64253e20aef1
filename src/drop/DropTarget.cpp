#include "drop/DropTarget.h"

#include <utility>

namespace dorix {

TDropEffect ShownEffect(int32_t result, TDropEffect effect, TDropEffect allowed) {
  if (result != kDropOk) return deNone;
  if (effect != deCopy && effect != deMove && effect != deLink) return deNone;
  return (effect & allowed) ? effect : deNone;
}

TMyDragDrop::TMyDragDrop(TDropEvents events) : events_(std::move(events)) {}

std::optional<std::string> TMyDragDrop::Request(TClipFormat format) const {
  if (!dataObj_) return std::nullopt;
  return dataObj_->GetData(format);
}

int32_t TMyDragDrop::DragEnter(std::shared_ptr<const TDropDataObject> dataObj, uint32_t grfKeyState,
                               TDropPoint pt, TDropEffect& effect) {
  int32_t result = kDropOk;
  if (events_.OnOLEDragEnter) events_.OnOLEDragEnter(this, dataObj.get(), grfKeyState, pt, effect, result);
  if (result != kDropOk) return result;
  dataObj_ = std::move(dataObj);
  // Kinds found for an earlier drag say nothing about this one.
  dropType_ = 0;
  return kDropOk;
}

int32_t TMyDragDrop::DragOver(uint32_t grfKeyState, TDropPoint pt, TDropEffect& effect) {
  dropType_ = 0;
  const TDropFormatRule* found = nullptr;
  if (dataObj_) {
    for (const TDropFormatRule& rule : DropFormatRules()) {
      if (dataObj_->Offers(rule.Format)) {
        found = &rule;
        break;
      }
    }
  }
  if (!found) return kDropNothing;
  if (found->Effect != deNone) effect = found->Effect;
  dropType_ = found->Kind;
  int32_t result = kDropOk;
  if (events_.OnOLEDragOver) events_.OnOLEDragOver(this, grfKeyState, pt, effect, result, dropType_);
  return result;
}

int32_t TMyDragDrop::DragLeave() {
  dataObj_.reset();
  int32_t result = kDropOk;
  if (events_.OnOLEDragLeave) events_.OnOLEDragLeave(this, result);
  return result;
}

int32_t TMyDragDrop::Drop(std::shared_ptr<const TDropDataObject> dataObj, uint32_t grfKeyState, TDropPoint pt,
                          TDropEffect& effect) {
  int32_t result = kDropOk;
  if (events_.OnOLEDrop) events_.OnOLEDrop(this, dataObj.get(), grfKeyState, pt, effect, result);
  if (dropType_ & dtText) DeliverText();
  if (dropType_ & dtURL) DeliverURL();
  if (dropType_ & dtFiles) DeliverFiles();
  if (dropType_ & dtHTML) DeliverHTML();
  dataObj_.reset();
  dropType_ = 0;
  return result;
}

void TMyDragDrop::DeliverText() {
  if (!events_.OnDropText) return;
  events_.OnDropText(this, DeliveredText(Request(TClipFormat::Text).value_or(std::string())));
}

void TMyDragDrop::DeliverURL() {
  if (!events_.OnDropURL) return;
  std::optional<std::string> url = Request(TClipFormat::UniformResourceLocator);
  if (!url) url = Request(TClipFormat::NetscapeBookmark);
  const std::optional<std::string> descriptor = Request(TClipFormat::FileGroupDescriptor);
  events_.OnDropURL(this, DeliveredText(url.value_or(std::string())),
                    FileGroupDescriptorName(descriptor.value_or(std::string())));
}

void TMyDragDrop::DeliverFiles() {
  if (!events_.OnDropFiles) return;
  fileNames_.clear();
  if (const std::optional<std::string> block = Request(TClipFormat::HDrop)) fileNames_ = HDropNames(*block);
  events_.OnDropFiles(this, fileNames_);
}

void TMyDragDrop::DeliverHTML() {
  if (!events_.OnDropHTML) return;
  const std::string selected = DeliveredText(Request(TClipFormat::Text).value_or(std::string()));
  // A drop without HTML must not hand on the lines of the one before.
  htmlLines_.clear();
  if (const std::optional<std::string> block = Request(TClipFormat::HTMLFormat)) {
    htmlLines_ = SplitLines(DeliveredText(*block));
  }
  events_.OnDropHTML(this, HtmlSourceURL(htmlLines_), htmlLines_, selected);
}

TDropTargetControl::~TDropTargetControl() {
  if (component_) component_->targetControl_ = nullptr;
}

TVyrOLEDrop::~TVyrOLEDrop() {
  SetTargetControl(nullptr);
}

void TVyrOLEDrop::SetTargetControl(TDropTargetControl* control) {
  if (control == targetControl_) return;
  if (targetControl_) {
    targetControl_->RegisterDragDrop(nullptr);
    targetControl_->component_ = nullptr;
  }
  targetControl_ = control;
  if (!targetControl_) return;
  targetControl_->component_ = this;
  if (dropTarget_) targetControl_->RegisterDragDrop(dropTarget_.get());
}

void TVyrOLEDrop::Loaded() {
  if (!targetControl_ || dropTarget_) return;
  dropTarget_ = std::make_unique<TMyDragDrop>(static_cast<const TDropEvents&>(*this));
  targetControl_->RegisterDragDrop(dropTarget_.get());
}

}  // namespace dorix
