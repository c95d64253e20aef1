/*
 * Turns a drag's data object into a drop effect and, on drop, a file list, and ties that drop
 * target to a control through DropArea. DragEnter keeps the data object and each DragOver
 * recomputes the kinds. DropArea and DropControl each clear the other's pointer on teardown.
 */
#include "drop/DropTarget.h"

#include <utility>

namespace dorix {

DropEffect ShownEffect(int32_t result, DropEffect effect, DropEffect allowed) {
  if (result != kDropOk) return deNone;
  // Only a single effect passes. With allowed copy|move and effect still equal to that set, the
  // result is deNone; with effect deCopy it is deCopy.
  if (effect != deCopy && effect != deMove && effect != deLink) return deNone;
  return (effect & allowed) ? effect : deNone;
}

DragDropTarget::DragDropTarget(DropEvents events) : events_(std::move(events)) {}

void DragDropTarget::DragEnter(std::shared_ptr<const DropDataObject> dataObj) {
  dataObj_ = std::move(dataObj);
  // Kinds found for an earlier drag say nothing about this one.
  dropType_ = 0;
}

int32_t DragDropTarget::DragOver(DropEffect& effect) {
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
  // A rule with effect deNone leaves the caller's value, which ShownEffect then rejects unless it
  // is already a single effect.
  if (found->Effect != deNone) effect = found->Effect;
  dropType_ = found->Kind;
  return kDropOk;
}

void DragDropTarget::DragLeave() {
  dataObj_.reset();
}

void DragDropTarget::Drop() {
  if (dropType_ & dtFiles) DeliverFiles();
  dataObj_.reset();
  dropType_ = 0;
}

void DragDropTarget::DeliverFiles() {
  if (!events_.OnDropFiles || !dataObj_) return;
  // Cleared first, so a drop with no HDrop block hands on an empty list rather than the previous
  // drop's names.
  fileNames_.clear();
  if (const std::optional<std::string> block = dataObj_->GetData(ClipFormat::HDrop))
    fileNames_ = HDropNames(*block);
  events_.OnDropFiles(this, fileNames_);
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
  // The cast slices this to its DropEvents base, so the handler is copied as it stands now; later
  // assignments to OnDropFiles are not seen by the target.
  dropTarget_ = std::make_unique<DragDropTarget>(static_cast<const DropEvents&>(*this));
  targetControl_->RegisterDragDrop(dropTarget_.get());
}

}  // namespace dorix
