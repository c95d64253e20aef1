#pragma once

// The drop target behind a control that takes files from other programs.
// DragDropTarget answers the four steps of a drag (enter, over, leave, drop) from what
// the drag's data object offers and hands the dropped files on; DropArea is the
// component a window holds: it carries the handler, creates the drop target on
// activation and hands it to its target control, which a toolkit adapter implements
// (drop/WidgetDropTarget.h for Qt).
//
// Results follow the drag protocol's convention: 0 for yes, 1 for "nothing here".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drop/DropFormats.h"

namespace dorix {

class DragDropTarget;

inline constexpr int32_t kDropOk = 0;
inline constexpr int32_t kDropNothing = 1;

using FilesDroppedEvent =
    std::function<void(DragDropTarget* sender, const std::vector<std::string>& fileNames)>;

// What a drop hands on: the full paths of the dropped files, in drop order. A drag of
// another kind (a web address, text, a picture) shows its effect but delivers nothing.
struct DropEvents {
  FilesDroppedEvent OnDropFiles;
};

// The one effect a drag shows once DragOver has answered: the copy, move or link it
// chose, when the drag's source allows it; deNone for anything else (a result other
// than 0, or an effect left as the set the caller passed).
DropEffect ShownEffect(int32_t result, DropEffect effect, DropEffect allowed);

class DragDropTarget {
 public:
  explicit DragDropTarget(DropEvents events);

  // Keeps dataObj for the drag.
  void DragEnter(std::shared_ptr<const DropDataObject> dataObj);
  // Asks the kept data object for the formats in their order; the first one offered
  // sets effect and the kinds, and DragOver returns 0. Nothing offered: returns 1,
  // effect unchanged.
  int32_t DragOver(DropEffect& effect);
  // Lets go of the data object.
  void DragLeave();
  // Hands on the files of the data object kept at DragEnter when the last DragOver
  // found files, and lets go of it.
  void Drop();

  DropKinds DropType() const { return dropType_; }

 private:
  void DeliverFiles();

  DropEvents events_;
  std::shared_ptr<const DropDataObject> dataObj_;
  DropKinds dropType_ = 0;
  std::vector<std::string> fileNames_;
};

class DropArea;

// A control that drags can be dropped on. The component hands it its drop target on
// activation and takes it back (nullptr) before the target goes away; a control that
// goes first detaches itself from its component.
class DropControl {
 public:
  virtual ~DropControl();
  // From now on the control's drags go to target; nullptr: they go nowhere.
  virtual void RegisterDragDrop(DragDropTarget* target) = 0;

 private:
  friend class DropArea;
  DropArea* component_ = nullptr;
};

// Assign the handler and the target control, then call Loaded(): the drop target is
// created with a copy of the handler as it is at that moment, and the control starts
// taking drags. Both undo themselves when the component goes.
class DropArea : public DropEvents {
 public:
  DropArea() = default;
  DropArea(const DropArea&) = delete;
  DropArea& operator=(const DropArea&) = delete;
  ~DropArea();

  DropControl* TargetControl() const { return targetControl_; }
  void SetTargetControl(DropControl* control);
  // Activation; does nothing without a target control or when already active.
  void Loaded();
  // The drop target, once activated.
  DragDropTarget* DropTarget() const { return dropTarget_.get(); }

 private:
  friend class DropControl;
  DropControl* targetControl_ = nullptr;
  std::unique_ptr<DragDropTarget> dropTarget_;
};

}  // namespace dorix
