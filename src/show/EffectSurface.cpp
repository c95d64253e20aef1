#include "show/EffectSurface.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QtMath>
#include <utility>

#include "base/QtColor.h"
#include "show/CaptionDrawing.h"

namespace dorix {

namespace {

QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.width(), r.height());
}
Rect FromQRect(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

PixelPlane PlaneOf(QImage& image) {
  return {image.bits(), image.width(), image.height(), static_cast<size_t>(image.bytesPerLine()), 4};
}

}  // namespace

EffectSurface::EffectSurface(QWidget* parent)
    : QWidget(parent), engine_(std::make_unique<EffectEngine>(static_cast<EffectHost&>(*this))) {
  // Every pixel is painted by the control itself: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  resize(100, 100);
}

EffectSurface::~EffectSurface() {
  destroying_ = true;
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  // The engine waits for a running worker, answering its last calls, while the rest
  // of the control is still whole.
  engine_.reset();
}

void EffectSurface::Notify(const NotifyEvent& event) {
  if (event) event(this);
}

void EffectSurface::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  if (value) SizeToPicture();
}

void EffectSurface::SetBgMode(BackgroundMode value) {
  if (bgMode_ == value) return;
  bgMode_ = value;
  BackgroundChanged();
}

void EffectSurface::BackgroundChanged() {
  // The surface shows no background picture: its colour fills what the frame leaves.
  compositor_.SetColor(color_);
  compositor_.SetBackgroundPicture(nullptr, bmNone);
}

void EffectSurface::PlacementChanged() {
  compositor_.SetPlacement(stretch_, stretchFine_, center_);
}

void EffectSurface::SetCenter(bool value) {
  if (center_ == value) return;
  center_ = value;
  PlacementChanged();
  if (!picture_.IsEmpty() && !Screen().IsEmpty() && !painting_) Repaint();
}

void EffectSurface::SetPicture(const PictureHolder* value) {
  if (value) {
    picture_ = *value;
  } else {
    picture_.Clear();
  }
  PictureChanged();
}

void EffectSurface::PictureChanged() {
  if (destroying_) return;
  if (autoSize_) SizeToPicture();
  Notify(OnChange);
}

void EffectSurface::SetStretch(bool value) {
  if (stretch_ == value) return;
  stretch_ = value;
  PlacementChanged();
  if (!Screen().IsEmpty() && !painting_) Repaint();
}

void EffectSurface::SetStretchFine(bool value) {
  if (stretchFine_ == value) return;
  stretchFine_ = value;
  PlacementChanged();
  if (!Screen().IsEmpty() && !painting_) Repaint();
}

void EffectSurface::SetColor(uint32_t value) {
  if (color_ == value) return;
  color_ = value;
  BackgroundChanged();
  if (!painting_) Repaint();
}

void EffectSurface::SetAlign(SurfaceAlign value) {
  if (align_ == value) return;
  align_ = value;
  if (QWidget* p = parentWidget()) {
    p->removeEventFilter(this);
    if (align_ != alNone) p->installEventFilter(this);
  }
  ApplyAlign();
}

void EffectSurface::ApplyAlign() {
  QWidget* p = parentWidget();
  if (!p || align_ == alNone) return;
  const QRect area = p->contentsRect();
  switch (align_) {
    case alTop:
      setGeometry(area.left(), area.top(), area.width(), height());
      break;
    case alBottom:
      setGeometry(area.left(), area.bottom() + 1 - height(), area.width(), height());
      break;
    case alLeft:
      setGeometry(area.left(), area.top(), width(), area.height());
      break;
    case alRight:
      setGeometry(area.right() + 1 - width(), area.top(), width(), area.height());
      break;
    case alClient:
      setGeometry(area);
      break;
    case alNone:
      break;
  }
}

bool EffectSurface::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) ApplyAlign();
  return QWidget::eventFilter(watched, event);
}

qreal EffectSurface::Dpr() const {
  return devicePixelRatioF();
}

QSize EffectSurface::DeviceSize() const {
  const qreal dpr = Dpr();
  return {qRound(width() * dpr), qRound(height() * dpr)};
}

QRect EffectSurface::DeviceRect() const {
  return {QPoint(0, 0), DeviceSize()};
}

QRect EffectSurface::ToLogical(const QRect& device) const {
  const qreal dpr = Dpr();
  const int l = qFloor(device.left() / dpr), t = qFloor(device.top() / dpr);
  const int r = qCeil((device.left() + device.width()) / dpr),
            b = qCeil((device.top() + device.height()) / dpr);
  return QRect(l, t, r - l, b - t);
}

QRect EffectSurface::ToDevice(const QRect& logical) const {
  const qreal dpr = Dpr();
  const int l = qFloor(logical.left() * dpr), t = qFloor(logical.top() * dpr);
  const int r = qCeil((logical.left() + logical.width()) * dpr);
  const int b = qCeil((logical.top() + logical.height()) * dpr);
  return QRect(l, t, r - l, b - t) & DeviceRect();
}

void EffectSurface::SizeToPicture() {
  if (picture_.IsEmpty() || align_ != alNone) return;
  const qreal dpr = Dpr();
  resize(qCeil(picture_.Width() / dpr), qCeil(picture_.Height() / dpr));
}

void EffectSurface::Repaint() {
  if (painting_) return;
  update();
}

void EffectSurface::StartTransition() {
  if (Running() || picture_.IsEmpty()) return;
  SyncGeometry();
  engine_->StartTransition(picture_.Width(), picture_.Height(),
                           [this](Bitmap& oldImage, Bitmap& newImage) { Prepare(oldImage, newImage); });
}

void EffectSurface::Prepare(Bitmap& oldImage, Bitmap& newImage) {
  // What the control shows now without its caption, where the new picture will cover
  // it, scaled to the picture's size.
  compositor_.Snapshot(Screen(), oldImage);
  newImage = ImageToBitmap(picture_.Image);
}

void EffectSurface::StopTransition() {
  engine_->StopTransition();
}

void EffectSurface::ClearScreen() {
  if (!engine_->ClearScreen()) return;
  // The bare background: the caption goes with the picture it named.
  compositor_.HideCaption();
  Repaint();
}

PictureFrame EffectSurface::Frame() const {
  // Stretched over the whole control, every picture is made the control's size.
  if (stretch_ && !stretchFine_) return PictureFrame::FillClient;
  return PadToClient ? PictureFrame::PadToClient : PictureFrame::CoverPrevious;
}

FitBox EffectSurface::DecodeBox() const {
  // Decoders may shrink while decoding when they know the box; only when the
  // control will not first resize itself to the full picture.
  const bool boxFirst = PrepareLoaded && ShrinkToFit && !(autoSize_ && align_ == alNone);
  const QSize client = DeviceSize();
  return boxFirst ? FitBox{client.width(), client.height()} : FitBox{};
}

PictureHolder EffectSurface::DecodePictureFile(const std::string& fileName, FitBox box, uint32_t background) {
  PictureHolder loaded;
  LoadPictureByExtension(loaded, fileName, box, background);
  return loaded;
}

bool EffectSurface::LoadPictureFile(const std::string& fileName) {
  try {
    LoadDecodedPicture(DecodePictureFile(fileName, DecodeBox(), color_), fileName);
    return true;
  } catch (...) {
    // A picture that cannot be shown leaves the show with what it had.
    return false;
  }
}

void EffectSurface::LoadDecodedPicture(PictureHolder loaded, const std::string& fileName) {
  try {
    picture_ = std::move(loaded);
    PictureChanged();
    if (!PrepareLoaded) return;

    // In device pixels: on a scaled screen the picture keeps its full resolution.
    const QSize client = DeviceSize();
    const PictureFitting fit{client.width(), client.height(), color_, ShrinkToFit, Frame()};
    QImage image = preparer_.Prepare(picture_.Image, fileName, fit, imageRect_);
    picture_.Image = std::move(image);
    PictureChanged();
  } catch (...) {
    // A picture that cannot be shown leaves the show with what it had.
  }
}

void EffectSurface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SyncGeometry();
  if (!picture_.IsEmpty() && !Screen().IsEmpty() && !painting_) Repaint();
}

void EffectSurface::SyncGeometry() {
  const QSize device = DeviceSize();
  if (device.width() != compositor_.Width() || device.height() != compositor_.Height() ||
      Dpr() != compositor_.Scale())
    compositor_.Resize(device.width(), device.height(), Dpr());
  if (!Screen().IsEmpty() && (compositor_.PicRect().width() != Screen().Width() ||
                              compositor_.PicRect().height() != Screen().Height()))
    compositor_.FrameSized(Screen().Width(), Screen().Height());
}

bool EffectSurface::SizeBuffer() {
  SyncGeometry();
  if (paintBuffer_.size() == DeviceSize()) return false;
  paintBuffer_ = QImage(DeviceSize(), QImage::Format_RGB32);
  paintBuffer_.setDevicePixelRatio(Dpr());
  return true;
}

void EffectSurface::ComposeBuffer(const QRect& requested) {
  const QRect area = SizeBuffer() ? DeviceRect() : requested & DeviceRect();
  if (area.isEmpty()) return;
  compositor_.Compose(PlaneOf(paintBuffer_), FromQRect(area), Screen());
}

bool EffectSurface::PaintIntoTheWindow(const QRegion& region) {
  QPainter painter(this);
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return false;
  auto* window = static_cast<QImage*>(device);
  const QTransform t = painter.deviceTransform();
  const qreal dpr = Dpr();
  const QPointF origin = t.map(QPointF(0, 0));
  // Only a plain 32-bit image, this control drawn unturned at the screen's own scale
  // and at whole pixels, is written to directly.
  if ((window->format() != QImage::Format_RGB32 && window->format() != QImage::Format_ARGB32_Premultiplied) ||
      t.type() > QTransform::TxScale || !qFuzzyCompare(t.m11(), dpr) || !qFuzzyCompare(t.m22(), dpr) ||
      origin != origin.toPoint() || origin.x() < 0 || origin.y() < 0 || !window->isDetached())
    return false;
  painter.end();
  const int x0 = qRound(origin.x()), y0 = qRound(origin.y());
  const int width = std::min(DeviceSize().width(), window->width() - x0);
  const int height = std::min(DeviceSize().height(), window->height() - y0);
  if (width <= 0 || height <= 0) return true;
  const size_t stride = static_cast<size_t>(window->bytesPerLine());
  // The control's part of the window's image, as the compositor's display.
  const PixelPlane plane{window->bits() + static_cast<size_t>(y0) * stride + static_cast<size_t>(x0) * 4,
                         width, height, stride, 4};
  const Rect visible{0, 0, width, height};
  for (const QRect& r : region)
    compositor_.Compose(plane, Intersect(FromQRect(ToDevice(r)), visible), Screen());
  return true;
}

void EffectSurface::PaintThroughTheBuffer(const QRegion& region) {
  if (SizeBuffer()) ComposeBuffer(DeviceRect());
  for (const QRect& r : region) ComposeBuffer(ToDevice(r));
  QPainter p(this);
  const qreal dpr = Dpr();
  for (const QRect& r : region)
    p.drawImage(QRectF(r), paintBuffer_, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
}

void EffectSurface::paintEvent(QPaintEvent* event) {
  if (QThread::currentThread() != thread()) return;
  painting_ = true;
  SyncGeometry();
  // The window's own buffer takes the composed screen as it is; only where it cannot
  // (a grab into a picture, a buffer of another format) does a buffer of ours come
  // in between.
  const QRegion& region = event->region();
  if (!PaintIntoTheWindow(region)) PaintThroughTheBuffer(region);
  painting_ = false;
  // Frames made while painting wait for the next paint.
  if (!pendingUpdate_.isEmpty()) {
    update(pendingUpdate_);
    pendingUpdate_ = QRegion();
  }
}

bool EffectSurface::CaptionShown() const {
  return !CaptionText.empty() && CaptionPosition != cpOff;
}

QRegion EffectSurface::UpdateCaption() {
  SyncGeometry();
  Rect changed;
  if (CaptionShown()) {
    // Drawn again only when what it is drawn from changed.
    const QString key = QString::fromStdString(CaptionText) + QChar(0) + CaptionFont.Font.toString() +
                        QChar(0) + CaptionFont.Color.name(QColor::HexArgb) + QChar(0) +
                        QString::number(Dpr());
    if (!captionStamp_ || key != captionKey_) {
      captionStamp_ = std::make_shared<const CaptionStamp>(
          DrawCaptionStamp(CaptionText, CaptionFont.Font, CaptionFont.Color, Dpr()));
      captionKey_ = key;
    }
    changed =
        compositor_.ShowCaption(captionStamp_, {CaptionPosition, CaptionX, CaptionY}, imageRect_.height());
  } else {
    changed = compositor_.HideCaption();
  }
  return changed.isEmpty() ? QRegion() : QRegion(ToLogical(ToQRect(changed)));
}

void EffectSurface::InvalidateArea(const Rect& area) {
  if (destroying_) return;
  SyncGeometry();
  const Rect inControl = compositor_.AreaOnDisplay(area);
  if (!inControl.isEmpty()) pendingUpdate_ += ToLogical(ToQRect(inControl));
}

void EffectSurface::RepaintNow() {
  if (destroying_) return;
  QRegion region = pendingUpdate_;
  pendingUpdate_ = QRegion();
  region += UpdateCaption();
  if (!region.isEmpty()) repaint(region);
}

void EffectSurface::DrawCaption() {
  if (destroying_ || !CaptionShown()) return;
  const QRegion changed = UpdateCaption();
  if (!changed.isEmpty()) update(changed);
}

void EffectSurface::PumpMessages(uint32_t maxWaitMs) {
  // A timer bounds the wait for the next message.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.start(static_cast<int>(maxWaitMs));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void EffectSurface::WakeMainThread() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (engine_) engine_->ServeWorkers();
      },
      Qt::QueuedConnection);
}

void EffectSurface::ProgressChanged() {
  Notify(OnProgress);
}

void EffectSurface::Completed() {
  Notify(OnComplete);
}

void EffectSurface::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown) OnMouseDown(this, event);
}

void EffectSurface::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(this, event);
}

void EffectSurface::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp) OnMouseUp(this, event);
}

// The second press of a double click comes here instead of mousePressEvent.
void EffectSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OnMouseDown) OnMouseDown(this, event);
}

}  // namespace dorix
