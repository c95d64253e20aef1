/*
 * Adapts Qt drag events on one widget to a DragDropTarget. An event filter on the widget, and on
 * its viewport for scroll areas, catches drags from elsewhere and wraps the QMimeData in a
 * MimeDataObject at each enter. The target's DragOver answer becomes a single Qt drop action or an
 * ignore. inDrag_ and shown_ carry the state from enter to drop.
 */
#include "drop/WidgetDropTarget.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace dorix {

namespace {

class QtMimeSource : public MimeSource {
 public:
  explicit QtMimeSource(const QMimeData* data) : data_(data) {}

  std::vector<std::string> Formats() const override {
    std::vector<std::string> formats;
    if (!data_) return formats;
    for (const QString& f : data_->formats()) formats.push_back(f.toStdString());
    return formats;
  }

  std::optional<std::string> Data(const std::string& mimeType) const override {
    const QString type = QString::fromStdString(mimeType);
    // The QPointer reads null once Qt deletes the mime data, so a late call yields nothing instead
    // of reaching freed data.
    if (!data_ || !data_->hasFormat(type)) return std::nullopt;
    const QString bare = type.section(u';', 0, 0).trimmed().toLower();
    if (bare == u"text/plain") return data_->text().toStdString();
    if (bare == u"text/html") return data_->html().toStdString();
    if (bare.startsWith(u"text/x-moz-url")) return MozText(data_->data(type)).toStdString();
    return data_->data(type).toStdString();
  }

 private:
  // Browsers write these as UTF-16 in the machine's byte order; other programs as UTF-8.
  static QString MozText(const QByteArray& bytes) {
    // A zero byte in an even-length block is taken as UTF-16. For example, "ab" in UTF-16 is four
    // bytes with two zeros, while UTF-8 text of these types has none.
    if (bytes.size() % 2 == 0 && bytes.contains('\0')) {
      return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    return QString::fromUtf8(bytes);
  }

  QPointer<const QMimeData> data_;
};

DropEffect Allowed(Qt::DropActions actions) {
  DropEffect effect = deNone;
  if (actions & Qt::CopyAction) effect |= deCopy;
  if (actions & Qt::MoveAction) effect |= deMove;
  if (actions & Qt::LinkAction) effect |= deLink;
  return effect;
}

Qt::DropAction ActionOf(DropEffect effect) {
  // Only single effects map to an action; a combined set such as copy|move becomes IgnoreAction.
  switch (effect) {
    case deCopy:
      return Qt::CopyAction;
    case deMove:
      return Qt::MoveAction;
    case deLink:
      return Qt::LinkAction;
    default:
      return Qt::IgnoreAction;
  }
}

std::shared_ptr<const DropDataObject> DataObjectOf(const QDropEvent* event) {
  return std::make_shared<MimeDataObject>(MimeSourceOf(event->mimeData()));
}

}  // namespace

std::unique_ptr<MimeSource> MimeSourceOf(const QMimeData* data) {
  return std::make_unique<QtMimeSource>(data);
}

WidgetDropTarget::WidgetDropTarget(QWidget* control) : QObject(control), control_(control) {
  control_->installEventFilter(this);
  // For scroll areas Qt delivers drag events to the viewport, so it is filtered as well.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control_)) {
    viewport_ = area->viewport();
    viewport_->installEventFilter(this);
  }
}

// The control may be going too: its accept-drops flag is left alone.
WidgetDropTarget::~WidgetDropTarget() = default;

void WidgetDropTarget::RegisterDragDrop(DragDropTarget* target) {
  // Flags are saved only on the step from no target to a target and restored on the reverse step.
  // Swapping one target for another keeps the saved values.
  if (target && !target_) {
    // Both flags are read first: a scroll area passes its own on to its viewport.
    controlAcceptedDrops_ = control_->acceptDrops();
    viewportAcceptedDrops_ = viewport_ && viewport_->acceptDrops();
    control_->setAcceptDrops(true);
    if (viewport_) viewport_->setAcceptDrops(true);
  } else if (!target && target_) {
    control_->setAcceptDrops(controlAcceptedDrops_);
    if (viewport_) viewport_->setAcceptDrops(viewportAcceptedDrops_);
  }
  target_ = target;
  inDrag_ = false;
}

bool WidgetDropTarget::IsOwnDrag(const QDropEvent* event) const {
  const auto* source = qobject_cast<const QWidget*>(event->source());
  return source && (source == control_ || control_->isAncestorOf(source));
}

bool WidgetDropTarget::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the event; everything that returns false reaches the widget unchanged.
  if (!target_ || (watched != control_ && watched != viewport_)) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (IsOwnDrag(drop)) return false;
      if (event->type() == QEvent::DragEnter) {
        DragEnter(drop);
      } else if (event->type() == QEvent::DragMove) {
        // A move with no enter taken since registration, such as a drag already under way when
        // RegisterDragDrop ran, is refused.
        if (inDrag_)
          AnswerDragOver(drop);
        else
          drop->ignore();
      } else {
        Drop(drop);
      }
      return true;
    }
    case QEvent::DragLeave:
      if (!inDrag_) return false;
      EndDrag();
      return true;
    default:
      return false;
  }
}

void WidgetDropTarget::DragEnter(QDropEvent* event) {
  // An enter while a drag is still open first ends it, so the target lets go of the old data
  // object before taking the new one.
  if (inDrag_) EndDrag();
  target_->DragEnter(DataObjectOf(event));
  inDrag_ = true;
  AnswerDragOver(event);
  // The enter is taken even when nothing here fits, so that the drag's moves and
  // its leave still arrive; the cursor shows no drop until something does.
  if (!event->isAccepted()) {
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
  }
}

void WidgetDropTarget::AnswerDragOver(QDropEvent* event) {
  const DropEffect allowed = Allowed(event->possibleActions());
  // Starts as the whole allowed set. If the matching rule leaves it so and more than one action is
  // allowed, ShownEffect turns it into no drop.
  DropEffect effect = allowed;
  const int32_t result = target_->DragOver(effect);
  shown_ = ShownEffect(result, effect, allowed);
  if (shown_ == deNone) {
    event->ignore();
    return;
  }
  event->setDropAction(ActionOf(shown_));
  event->accept();
}

void WidgetDropTarget::Drop(QDropEvent* event) {
  if (!inDrag_) {
    event->ignore();
    return;
  }
  // A drag whose last move showed no drop ends as a leave, as the drag protocol
  // ends one whose target refused it.
  if (shown_ == deNone) {
    EndDrag();
    event->ignore();
    return;
  }
  inDrag_ = false;
  target_->Drop();
  // The action shown on the last move is the one reported back to the drag's source.
  event->setDropAction(ActionOf(shown_));
  event->accept();
}

void WidgetDropTarget::EndDrag() {
  inDrag_ = false;
  shown_ = deNone;
  target_->DragLeave();
}

}  // namespace dorix
