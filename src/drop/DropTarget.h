#pragma once

// The drop target behind a control that takes files, URLs, HTML and text from other
// programs. TMyDragDrop answers the four steps of a drag (enter, over, leave, drop)
// from what the drag's data object offers and reports the content through events;
// TVyrOLEDrop is the component a window holds: it carries the events, creates the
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

class TMyDragDrop;

struct TDropPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

inline constexpr int32_t kDropOk = 0;
inline constexpr int32_t kDropNothing = 1;

using TOnOLEDragEnter =
    std::function<void(TMyDragDrop* sender, const TDropDataObject* dataObj, uint32_t grfKeyState,
                       TDropPoint& pt, TDropEffect& effect, int32_t& result)>;
using TOnOLEDragOver = std::function<void(TMyDragDrop* sender, uint32_t grfKeyState, TDropPoint& pt,
                                          TDropEffect& effect, int32_t& result, TDropType& dropType)>;
using TOnOLEDragLeave = std::function<void(TMyDragDrop* sender, int32_t& result)>;
using TOnOLEDrop = TOnOLEDragEnter;
using TOnDropFiles = std::function<void(TMyDragDrop* sender, const std::vector<std::string>& fileNames)>;
using TOnDropURL =
    std::function<void(TMyDragDrop* sender, const std::string& url, const std::string& urlScript)>;
using TOnDropHTML = std::function<void(TMyDragDrop* sender, const std::string& url,
                                       const std::vector<std::string>& htmlDoc, const std::string& selText)>;
using TOnDropText = std::function<void(TMyDragDrop* sender, const std::string& text)>;
using TOnDropRichText = std::function<void(TMyDragDrop* sender, const std::string& richText)>;
using TOnDropPict = std::function<void(TMyDragDrop* sender, const std::string& dibData)>;

// The ten events. OnDropRichText and OnDropPict are never raised: no drop delivers
// rich text or a picture, though a picture-only drag is recognised and shows copy.
struct TDropEvents {
  TOnOLEDragEnter OnOLEDragEnter;
  TOnOLEDragOver OnOLEDragOver;
  TOnOLEDragLeave OnOLEDragLeave;
  TOnOLEDrop OnOLEDrop;
  TOnDropFiles OnDropFiles;
  TOnDropURL OnDropURL;
  TOnDropHTML OnDropHTML;
  TOnDropText OnDropText;
  TOnDropRichText OnDropRichText;
  TOnDropPict OnDropPict;
};

// The one effect a drag shows once DragOver has answered: the copy, move or link it
// chose, when the drag's source allows it; deNone for anything else (a result other
// than 0, or an effect left as the set the caller passed).
TDropEffect ShownEffect(int32_t result, TDropEffect effect, TDropEffect allowed);

class TMyDragDrop {
 public:
  explicit TMyDragDrop(TDropEvents events);

  // Raises OnOLEDragEnter; unless it set a result, keeps dataObj for the drag and
  // returns 0. effect is left as the caller passed it.
  int32_t DragEnter(std::shared_ptr<const TDropDataObject> dataObj, uint32_t grfKeyState, TDropPoint pt,
                    TDropEffect& effect);
  // Asks the kept data object for the formats in their order; the first one offered
  // sets effect and the kinds. Nothing offered: returns 1, effect unchanged, no event.
  // Else raises OnOLEDragOver (which may change all three) and returns its result.
  int32_t DragOver(uint32_t grfKeyState, TDropPoint pt, TDropEffect& effect);
  // Lets go of the data object and raises OnOLEDragLeave.
  int32_t DragLeave();
  // Raises OnOLEDrop, then delivers the kinds the last DragOver found from the data
  // object kept at DragEnter: text, URL, files, HTML, in this order, each only when
  // its event is assigned. Returns OnOLEDrop's result.
  int32_t Drop(std::shared_ptr<const TDropDataObject> dataObj, uint32_t grfKeyState, TDropPoint pt,
               TDropEffect& effect);

  TDropType DropType() const { return dropType_; }

 private:
  void DeliverText();
  void DeliverURL();
  void DeliverFiles();
  void DeliverHTML();
  std::optional<std::string> Request(TClipFormat format) const;

  TDropEvents events_;
  std::shared_ptr<const TDropDataObject> dataObj_;
  TDropType dropType_ = 0;
  std::vector<std::string> fileNames_;
  std::vector<std::string> htmlLines_;
};

class TVyrOLEDrop;

// A control that drags can be dropped on. The component hands it its drop target on
// activation and takes it back (nullptr) before the target goes away; a control that
// goes first detaches itself from its component.
class TDropTargetControl {
 public:
  virtual ~TDropTargetControl();
  // From now on the control's drags go to target; nullptr: they go nowhere.
  virtual void RegisterDragDrop(TMyDragDrop* target) = 0;

 private:
  friend class TVyrOLEDrop;
  TVyrOLEDrop* component_ = nullptr;
};

// Assign the events and the target control, then call Loaded(): the drop target is
// created with a copy of the events as they are at that moment, and the control
// starts taking drags. Both undo themselves when the component goes.
class TVyrOLEDrop : public TDropEvents {
 public:
  TVyrOLEDrop() = default;
  TVyrOLEDrop(const TVyrOLEDrop&) = delete;
  TVyrOLEDrop& operator=(const TVyrOLEDrop&) = delete;
  ~TVyrOLEDrop();

  TDropTargetControl* TargetControl() const { return targetControl_; }
  void SetTargetControl(TDropTargetControl* control);
  // Activation; does nothing without a target control or when already active.
  void Loaded();
  // The drop target, once activated.
  TMyDragDrop* DropTarget() const { return dropTarget_.get(); }

 private:
  friend class TDropTargetControl;
  TDropTargetControl* targetControl_ = nullptr;
  std::unique_ptr<TMyDragDrop> dropTarget_;
};

}  // namespace dorix
