#pragma once

// Qt's drag and drop for a DropArea: a widget whose drags go to the component's
// drop target, and the drag's QMimeData answered as the target's data object.
//
//   auto* control = new WidgetDropTarget(imageList);  // owned by imageList
//   PictureDrop.SetTargetControl(control);
//   PictureDrop.OnDropFiles = [this](DragDropTarget*, const auto& names) { ... };
//   PictureDrop.Loaded();
//
// The cursor shows what DragOver chose (copy, link, or no drop). A list's own drags
// (its entries moved inside it) are left to the list.

#include <QObject>
#include <QPointer>
#include <memory>

#include "drop/DropTarget.h"
#include "drop/MimeDropData.h"

class QDropEvent;
class QMimeData;
class QWidget;

namespace dorix {

class WidgetDropTarget : public QObject, public DropControl {
  Q_OBJECT

 public:
  // A child of control; a scroll area's viewport takes the drags too.
  explicit WidgetDropTarget(QWidget* control);
  ~WidgetDropTarget() override;

  void RegisterDragDrop(DragDropTarget* target) override;
  QWidget* Control() const { return control_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsOwnDrag(const QDropEvent* event) const;
  void DragEnter(QDropEvent* event);
  void AnswerDragOver(QDropEvent* event);
  void Drop(QDropEvent* event);
  void EndDrag();

  QWidget* control_;
  QPointer<QWidget> viewport_;
  bool controlAcceptedDrops_ = false;
  bool viewportAcceptedDrops_ = false;
  DragDropTarget* target_ = nullptr;
  bool inDrag_ = false;
  DropEffect shown_ = deNone;
};

// The drag's data as the drop target's MIME source; texts converted to UTF-8.
std::unique_ptr<MimeSource> MimeSourceOf(const QMimeData* data);

}  // namespace dorix
