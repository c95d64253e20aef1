#include "drop/DropTarget.h"

#include <utility>

namespace dorix {

DropEffect ShownEffect(int32_t result, DropEffect effect, DropEffect allowed) {
  if (result != kDropOk) return deNone;
  if (effect != deCopy && effect != deMove && effect != deLink) return deNone;
  return (effect & allowed) ? effect : deNone;
}

DragDropTarget::DragDropTarget(DropEvents events) : events_(std::move(events)) {}

std::optional<std::string> DragDropTarget::Request(ClipFormat format) const {
  if (!dataObj_) return std::nullopt;
  return dataObj_->GetData(format);
}

int32_t DragDropTarget::DragEnter(std::shared_ptr<const DropDataObject> dataObj, uint32_t grfKeyState,
                                  DropPoint pt, DropEffect& effect) {
  int32_t result = kDropOk;
  if (events_.OnOLEDragEnter) events_.OnOLEDragEnter(this, dataObj.get(), grfKeyState, pt, effect, result);
  if (result != kDropOk) return result;
  dataObj_ = std::move(dataObj);
  // Kinds found for an earlier drag say nothing about this one.
  dropType_ = 0;
  return kDropOk;
}

int32_t DragDropTarget::DragOver(uint32_t grfKeyState, DropPoint pt, DropEffect& effect) {
  dropType_ = 0;
  const ClipFormatRule* found = nullptr;
  if (dataObj_) {
    for (const ClipFormatRule& rule : DropFormatRules()) {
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

int32_t DragDropTarget::DragLeave() {
  dataObj_.reset();
  int32_t result = kDropOk;
  if (events_.OnOLEDragLeave) events_.OnOLEDragLeave(this, result);
  return result;
}

int32_t DragDropTarget::Drop(std::shared_ptr<const DropDataObject> dataObj, uint32_t grfKeyState,
                             DropPoint pt, DropEffect& effect) {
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

void DragDropTarget::DeliverText() {
  if (!events_.OnDropText) return;
  events_.OnDropText(this, DeliveredText(Request(ClipFormat::Text).value_or(std::string())));
}

void DragDropTarget::DeliverURL() {
  if (!events_.OnDropURL) return;
  std::optional<std::string> url = Request(ClipFormat::UniformResourceLocator);
  if (!url) url = Request(ClipFormat::NetscapeBookmark);
  const std::optional<std::string> descriptor = Request(ClipFormat::FileGroupDescriptor);
  events_.OnDropURL(this, DeliveredText(url.value_or(std::string())),
                    FileGroupDescriptorName(descriptor.value_or(std::string())));
}

void DragDropTarget::DeliverFiles() {
  if (!events_.OnDropFiles) return;
  fileNames_.clear();
  if (const std::optional<std::string> block = Request(ClipFormat::HDrop)) fileNames_ = HDropNames(*block);
  events_.OnDropFiles(this, fileNames_);
}

void DragDropTarget::DeliverHTML() {
  if (!events_.OnDropHTML) return;
  const std::string selected = DeliveredText(Request(ClipFormat::Text).value_or(std::string()));
  // A drop without HTML must not hand on the lines of the one before.
  htmlLines_.clear();
  if (const std::optional<std::string> block = Request(ClipFormat::HTMLFormat)) {
    htmlLines_ = SplitLines(DeliveredText(*block));
  }
  events_.OnDropHTML(this, HtmlSourceURL(htmlLines_), htmlLines_, selected);
}

DropControl::~DropControl() {
  if (component_) component_->targetControl_ = nullptr;
}

DropArea::~DropArea() {
  SetTargetControl(nullptr);
}

void DropArea::SetTargetControl(DropControl* control) {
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

void DropArea::Loaded() {
  if (!targetControl_ || dropTarget_) return;
  dropTarget_ = std::make_unique<DragDropTarget>(static_cast<const DropEvents&>(*this));
  targetControl_->RegisterDragDrop(dropTarget_.get());
}

}  // namespace dorix
