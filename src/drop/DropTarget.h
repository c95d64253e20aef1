#pragma once

// The drop target behind a control that takes files, URLs, HTML and text from other
// programs. DragDropTarget answers the four steps of a drag (enter, over, leave, drop)
// from what the drag's data object offers and reports the content through events;
// DropArea is the component a window holds: it carries the events, creates the
// drop target on activation and hands it to its target control, which a toolkit
// adapter implements (drop/WidgetDropTarget.h for Qt).
//
// Results follow the drag protocol's convention: 0 for yes, 1 for "nothing here";
// an event may set any value, which the step then returns.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drop/DropFormats.h"

namespace dorix {

class DragDropTarget;

struct DropPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

inline constexpr int32_t kDropOk = 0;
inline constexpr int32_t kDropNothing = 1;

using DragEnterEvent =
    std::function<void(DragDropTarget* sender, const DropDataObject* dataObj, uint32_t grfKeyState,
                       DropPoint& pt, DropEffect& effect, int32_t& result)>;
using DragOverEvent = std::function<void(DragDropTarget* sender, uint32_t grfKeyState, DropPoint& pt,
                                         DropEffect& effect, int32_t& result, DropKinds& dropType)>;
using DragLeaveEvent = std::function<void(DragDropTarget* sender, int32_t& result)>;
using DropEvent = DragEnterEvent;
using FilesDroppedEvent =
    std::function<void(DragDropTarget* sender, const std::vector<std::string>& fileNames)>;
using UrlDroppedEvent =
    std::function<void(DragDropTarget* sender, const std::string& url, const std::string& urlScript)>;
using HtmlDroppedEvent =
    std::function<void(DragDropTarget* sender, const std::string& url,
                       const std::vector<std::string>& htmlDoc, const std::string& selText)>;
using TextDroppedEvent = std::function<void(DragDropTarget* sender, const std::string& text)>;
using RichTextDroppedEvent = std::function<void(DragDropTarget* sender, const std::string& richText)>;
using PictureDroppedEvent = std::function<void(DragDropTarget* sender, const std::string& dibData)>;

// The ten events. OnDropRichText and OnDropPict are never raised: no drop delivers
// rich text or a picture, though a picture-only drag is recognised and shows copy.
struct DropEvents {
  DragEnterEvent OnOLEDragEnter;
  DragOverEvent OnOLEDragOver;
  DragLeaveEvent OnOLEDragLeave;
  DropEvent OnOLEDrop;
  FilesDroppedEvent OnDropFiles;
  UrlDroppedEvent OnDropURL;
  HtmlDroppedEvent OnDropHTML;
  TextDroppedEvent OnDropText;
  RichTextDroppedEvent OnDropRichText;
  PictureDroppedEvent OnDropPict;
};

// The one effect a drag shows once DragOver has answered: the copy, move or link it
// chose, when the drag's source allows it; deNone for anything else (a result other
// than 0, or an effect left as the set the caller passed).
DropEffect ShownEffect(int32_t result, DropEffect effect, DropEffect allowed);

class DragDropTarget {
 public:
  explicit DragDropTarget(DropEvents events);

  // Raises OnOLEDragEnter; unless it set a result, keeps dataObj for the drag and
  // returns 0. effect is left as the caller passed it.
  int32_t DragEnter(std::shared_ptr<const DropDataObject> dataObj, uint32_t grfKeyState, DropPoint pt,
                    DropEffect& effect);
  // Asks the kept data object for the formats in their order; the first one offered
  // sets effect and the kinds. Nothing offered: returns 1, effect unchanged, no event.
  // Else raises OnOLEDragOver (which may change all three) and returns its result.
  int32_t DragOver(uint32_t grfKeyState, DropPoint pt, DropEffect& effect);
  // Lets go of the data object and raises OnOLEDragLeave.
  int32_t DragLeave();
  // Raises OnOLEDrop, then delivers the kinds the last DragOver found from the data
  // object kept at DragEnter: text, URL, files, HTML, in this order, each only when
  // its event is assigned. Returns OnOLEDrop's result.
  int32_t Drop(std::shared_ptr<const DropDataObject> dataObj, uint32_t grfKeyState, DropPoint pt,
               DropEffect& effect);

  DropKinds DropType() const { return dropType_; }

 private:
  void DeliverText();
  void DeliverURL();
  void DeliverFiles();
  void DeliverHTML();
  std::optional<std::string> Request(ClipFormat format) const;

  DropEvents events_;
  std::shared_ptr<const DropDataObject> dataObj_;
  DropKinds dropType_ = 0;
  std::vector<std::string> fileNames_;
  std::vector<std::string> htmlLines_;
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

// Assign the events and the target control, then call Loaded(): the drop target is
// created with a copy of the events as they are at that moment, and the control
// starts taking drags. Both undo themselves when the component goes.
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
