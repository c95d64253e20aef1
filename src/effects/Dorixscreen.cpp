/*
 * A Qt widget that serves as host to a transition engine. It keeps the picture and background and
 * composes a device-pixel RGB32 paint buffer from the engine's screen bitmap laid over the
 * background. paintEvent then copies that buffer to the window and draws the caption on top. The
 * engine reports changed areas through InvalidateArea, which gathers them in pendingUpdate_, and
 * then asks for an immediate RepaintNow and a DrawCaption. While painting_ is set, setters and
 * frames add no update of their own, and while destroying_ is set, calls made during teardown are
 * ignored.
 */
#include "effects/Dorixscreen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QtMath>
#include <utility>

#include "effects/CaptionPlacement.h"
#include "effects/DisplayConvert.h"
#include "effects/SurfaceGeometry.h"

namespace dorix {

namespace {

// Rect keeps a right and bottom edge that lie just past the area, so QRect(10, 20, 30, 40) becomes
// {10, 20, 40, 60} here, and the reverse conversion takes it back.
QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.width(), r.height());
}
Rect FromQRect(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Views the image's pixels in place with the image's own stride, assuming four bytes per pixel.
// Whatever is written through the plane lands in the image itself.
PixelPlane PlaneOf(QImage& image) {
  return {image.bits(), image.width(), image.height(), static_cast<size_t>(image.bytesPerLine()), 4};
}
ConstPixelPlane ConstPlaneOf(const QImage& image) {
  return {image.constBits(), image.width(), image.height(), static_cast<size_t>(image.bytesPerLine()), 4};
}

}  // namespace

// The control is handed to its engine as the host, and only after that are the engine's style,
// step and delay set.
TDorixscreen::TDorixscreen(QWidget* parent)
    : QWidget(parent), engine_(std::make_unique<TEffectEngine>(static_cast<TEffectHost&>(*this))) {
  // Every pixel is painted by the control itself: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Tracking lets move events arrive with no button held, so OnMouseMove sees every move over the
  // control.
  setMouseTracking(true);
  resize(100, 100);
  engine_->SetStyle(101);
  engine_->SetStep(4);
  engine_->SetDelay(30);
}

// destroying_ is set first, so the engine's calls while it shuts down skip PictureChanged,
// InvalidateArea, RepaintNow and DrawCaption. The parent also stops sending resizes to ApplyAlign.
TDorixscreen::~TDorixscreen() {
  destroying_ = true;
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  // The engine waits for a running worker, answering its last calls, while the rest
  // of the control is still whole.
  engine_.reset();
}

// A handler that was never set is simply skipped.
void TDorixscreen::Notify(const TNotifyEvent& event) {
  if (event) event(this);
}

// Switching auto-size on resizes the control at once, while switching it off leaves the current
// size.
void TDorixscreen::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  if (value) SizeToPicture();
}

void TDorixscreen::SetBgMode(TBackgroundMode value) {
  if (bgMode_ == value) return;
  bgMode_ = value;
  // The mode only matters when there is a background picture to draw. A call made from inside a
  // paint does not schedule another update.
  if (!bgPicture_.IsEmpty() && !painting_) Repaint();
}

void TDorixscreen::SetBgPicture(const TPicture* value) {
  if (value) {
    bgPicture_ = *value;
  } else {
    bgPicture_.Clear();
  }
  if (bgMode_ != bmNone && !painting_) Repaint();
}

void TDorixscreen::SetCenter(bool value) {
  if (center_ == value) return;
  center_ = value;
  // picRect_ depends on centring, so it is recomputed before the repaint.
  if (!picture_.IsEmpty()) {
    RecomputePicRect();
    if (!Screen().IsEmpty() && !painting_) Repaint();
  }
}

void TDorixscreen::SetPicture(const TPicture* value) {
  if (value) {
    picture_ = *value;
  } else {
    picture_.Clear();
  }
  PictureChanged();
}

// Auto-sizing comes before OnChange, so handlers see the new size.
void TDorixscreen::PictureChanged() {
  if (destroying_) return;
  if (autoSize_) SizeToPicture();
  Notify(OnChange);
}

void TDorixscreen::SetStretch(bool value) {
  if (stretch_ == value) return;
  stretch_ = value;
  if (!Screen().IsEmpty() && !painting_) Repaint();
}

void TDorixscreen::SetStretchFine(bool value) {
  if (stretchFine_ == value) return;
  stretchFine_ = value;
  if (!Screen().IsEmpty() && !painting_) Repaint();
}

void TDorixscreen::SetColor(uint32_t value) {
  if (color_ == value) return;
  color_ = value;
  if (!painting_) Repaint();
}

void TDorixscreen::SetAlign(TAlign value) {
  if (align_ == value) return;
  align_ = value;
  // The filter is removed first and put back only for an alignment other than alNone, so alNone
  // leaves the parent unwatched.
  if (QWidget* p = parentWidget()) {
    p->removeEventFilter(this);
    if (align_ != alNone) p->installEventFilter(this);
  }
  ApplyAlign();
}

// QRect::bottom is the last row, hence the +1. With a contents rect at top 0 and height 300 and a
// control 50 high, alBottom puts the control at y = 299 + 1 - 50 = 250.
void TDorixscreen::ApplyAlign() {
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

// The base result is returned so the parent's resize goes on as usual.
bool TDorixscreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) ApplyAlign();
  return QWidget::eventFilter(watched, event);
}

qreal TDorixscreen::Dpr() const {
  return devicePixelRatioF();
}

// Logical size times the ratio, rounded: 101 x 50 at a ratio of 1.5 gives 152 x 75.
QSize TDorixscreen::DeviceSize() const {
  const qreal dpr = Dpr();
  return {qRound(width() * dpr), qRound(height() * dpr)};
}

QRect TDorixscreen::DeviceRect() const {
  return {QPoint(0, 0), DeviceSize()};
}

// Rounds outward so every device pixel stays covered. Device (3, 0, 4, 2) at ratio 2 gives left
// floor(1.5) = 1 and right ceil(3.5) = 4, that is (1, 0, 3, 1).
QRect TDorixscreen::ToLogical(const QRect& device) const {
  const qreal dpr = Dpr();
  const int l = qFloor(device.left() / dpr), t = qFloor(device.top() / dpr);
  const int r = qCeil((device.left() + device.width()) / dpr),
            b = qCeil((device.top() + device.height()) / dpr);
  return QRect(l, t, r - l, b - t);
}

QRect TDorixscreen::ToDevice(const QRect& logical) const {
  const qreal dpr = Dpr();
  const int l = qFloor(logical.left() * dpr), t = qFloor(logical.top() * dpr);
  const int r = qCeil((logical.left() + logical.width()) * dpr);
  const int b = qCeil((logical.top() + logical.height()) * dpr);
  // Rounding outward can pass the control's edge, so the result is clipped to the device
  // rectangle.
  return QRect(l, t, r - l, b - t) & DeviceRect();
}

// Picture sizes are in device pixels, so the logical size is rounded up to hold the whole picture:
// 301 pixels at ratio 2 needs 151. An aligned control keeps its geometry.
void TDorixscreen::SizeToPicture() {
  if (picture_.IsEmpty() || align_ != alNone) return;
  const qreal dpr = Dpr();
  resize(qCeil(picture_.Width() / dpr), qCeil(picture_.Height() / dpr));
}

void TDorixscreen::RecomputePicRect() {
  const Bitmap& screen = Screen();
  if (screen.IsEmpty()) return;
  const QSize client = DeviceSize();
  // picRect_ stays in device pixels, and it is left as it was while the screen is empty.
  picRect_ = PictureRect(screen.Width(), screen.Height(), center_, client.width(), client.height());
}

// update() only queues a paint, so several changes in a row lead to a single paint.
void TDorixscreen::Repaint() {
  if (painting_) return;
  update();
}

// The device rectangle the screen bitmap covers: picRect_ when unstretched, the whole control when
// stretched, and picRect_ fitted into the control with fine stretching. It is empty while there is
// no frame.
Rect TDorixscreen::ScreenPlace() const {
  if (Screen().IsEmpty()) return {};
  if (!stretch_) return picRect_;
  const Rect client = FromQRect(DeviceRect());
  return stretchFine_ ? FitRect(picRect_, client) : client;
}

void TDorixscreen::StartTransition() {
  // The buffer is recomposed in full so Prepare copies an up-to-date picture of the control.
  if (Running() || picture_.IsEmpty()) return;
  // What the control shows right now, as an immediate repaint would have left it.
  ComposeBuffer(DeviceRect());
  // The engine calls Prepare before it resizes its screen, so ScreenPlace inside Prepare still
  // describes the last frame.
  engine_->StartTransition(picture_.Width(), picture_.Height(),
                           [this](Bitmap& oldImage, Bitmap& newImage) { Prepare(oldImage, newImage); });
}

void TDorixscreen::Prepare(Bitmap& oldImage, Bitmap& newImage) {
  // The old image gets the buffer's area under the last frame, and the new image is the picture
  // converted to a bitmap.
  RecomputePicRect();
  // The part of the control the new picture will cover, scaled to the picture's size.
  // Whatever of it lies outside the control is background.
  const Rect source = ScreenPlace();
  oldImage.Fill(color_);
  copier_.Copy(dorix::PlaneOf(oldImage), {0, 0, oldImage.Width(), oldImage.Height()},
               ConstPlaneOf(paintBuffer_), source);
  newImage = ImageToBitmap(picture_.Image);
}

void TDorixscreen::StopTransition() {
  engine_->StopTransition();
}

void TDorixscreen::ClearScreen() {
  // The engine refuses during a run or when there is no frame, and then nothing here changes.
  if (!engine_->ClearScreen()) return;
  // The bare background: the caption goes with the picture it named.
  captionVisible_ = false;
  Repaint();
}

PictureFrame TDorixscreen::Frame() const {
  // Stretched over the whole control, every picture is made the control's size.
  if (stretch_ && !stretchFine_) return PictureFrame::FillClient;
  // Otherwise the PadToClient property chooses between padding to the control and covering the
  // previous picture.
  return PadToClient ? PictureFrame::PadToClient : PictureFrame::CoverPrevious;
}

FitBox TDorixscreen::DecodeBox() const {
  // Decoders may shrink while decoding when they know the box; only when the
  // control will not first resize itself to the full picture.
  const bool boxFirst = PrepareLoaded && ShrinkToFit && !(autoSize_ && align_ == alNone);
  const QSize client = DeviceSize();
  return boxFirst ? FitBox{client.width(), client.height()} : FitBox{};
}

TPicture TDorixscreen::DecodePictureFile(const std::string& fileName, FitBox box, uint32_t background) {
  // The decode goes into a local, so a decoder that throws leaves picture_ untouched.
  TPicture loaded;
  LoadPictureByExtension(loaded, fileName, box, background);
  return loaded;
}

bool TDorixscreen::LoadPictureFile(const std::string& fileName) {
  try {
    LoadDecodedPicture(DecodePictureFile(fileName, DecodeBox(), color_), fileName);
    return true;
  } catch (...) {
    // A picture that cannot be shown leaves the show with what it had.
    return false;
  }
}

void TDorixscreen::LoadDecodedPicture(TPicture loaded, const std::string& fileName) {
  try {
    // The picture is replaced and announced before preparation. If preparing throws, picture_
    // keeps the decoded picture. imageRect_ goes to the preparer and later gives CaptionRect its
    // image height.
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

void TDorixscreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!picture_.IsEmpty()) {
    // The picture's place depends on the control's size.
    RecomputePicRect();
    if (!Screen().IsEmpty() && !painting_) Repaint();
  }
}

void TDorixscreen::DrawBackground(const QRect& area) {
  // The buffer is drawn on in device pixels.
  QImage& buffer = paintBuffer_;
  // A ratio of 1 makes the painter's coordinates device pixels. RestoreRatio puts the real ratio
  // back on every return, including the early one when there is no background picture.
  buffer.setDevicePixelRatio(1);
  struct RestoreRatio {
    QImage& image;
    qreal dpr;
    ~RestoreRatio() { image.setDevicePixelRatio(dpr); }
  } restore{buffer, Dpr()};
  const QSize client = DeviceSize();
  QPainter p(&buffer);
  // The clip limits every mode to the requested area, so the rest of the buffer keeps its content.
  p.setClipRect(area);
  p.fillRect(area, ColorFromBGR(color_));
  if (bgPicture_.IsEmpty()) return;
  const QImage& bg = bgPicture_.Image;
  switch (bgMode_) {
    case bmTiled:
      // Enough tiles to cover the control: with a control 250 wide and a tile 100 wide, columns 0
      // to 2 draw at 0, 100 and 200.
      for (int row = 0; row <= client.height() / bg.height(); ++row)
        for (int col = 0; col <= client.width() / bg.width(); ++col)
          p.drawImage(col * bg.width(), row * bg.height(), bg);
      break;
    case bmStretched:
      p.drawImage(QRect(QPoint(0, 0), client), bg);
      break;
    case bmCentered:
      p.drawImage((client.width() - bg.width()) / 2, (client.height() - bg.height()) / 2, bg);
      break;
    case bmNone:
      break;
  }
}

void TDorixscreen::ComposeBuffer(const QRect& requested) {
  QRect area = requested & DeviceRect();
  // A newly sized buffer has no valid content, so it is composed in full whatever was requested.
  if (paintBuffer_.size() != DeviceSize()) {
    paintBuffer_ = QImage(DeviceSize(), QImage::Format_RGB32);
    paintBuffer_.setDevicePixelRatio(Dpr());
    area = DeviceRect();
  }
  if (area.isEmpty()) return;
  const Rect place = ScreenPlace();
  const Rect target = FromQRect(area);
  // The picture is opaque: the background only shows where it does not reach.
  if (place.isEmpty() || Intersect(place, target) != target) DrawBackground(area);
  if (place.isEmpty()) return;
  const Bitmap& screen = Screen();
  if (!stretch_) {
    // Unstretched, the overlap is moved into screen coordinates and converted one to one. With
    // place at (20, 10) and target (0, 0, 50, 50), part is (0, 0, 30, 40), drawn at (20, 10).
    const Rect part = Intersect(target, place).offset(-place.left, -place.top);
    ConvertToDisplay(dorix::PlaneOf(screen), part, PlaneOf(paintBuffer_), part.left + place.left,
                     part.top + place.top);
  } else {
    // Stretched, the copier maps the whole screen bitmap onto place, with target handed along as
    // the area being composed.
    copier_.Copy(PlaneOf(paintBuffer_), place, dorix::PlaneOf(screen),
                 {0, 0, screen.Width(), screen.Height()}, target);
  }
}

void TDorixscreen::paintEvent(QPaintEvent* event) {
  // Calls from any thread other than the control's own do nothing.
  if (QThread::currentThread() != thread()) return;
  // painting_ stays set through composing and drawing, so setters and frames queue their updates
  // instead of requesting new paints.
  painting_ = true;
  const QRegion& region = event->region();
  if (paintBuffer_.size() != DeviceSize()) ComposeBuffer(DeviceRect());
  for (const QRect& r : region) ComposeBuffer(ToDevice(r));
  {
    QPainter p(this);
    const qreal dpr = Dpr();
    // The region is in logical units and the buffer in device pixels: r = (10, 10, 20, 20) at
    // ratio 1.5 reads (15, 15, 30, 30).
    for (const QRect& r : region)
      p.drawImage(QRectF(r), paintBuffer_,
                  QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    // The caption the last frame put up stays through any repaint or expose until
    // a frame changes it, so it shows for the whole of the slide's interval.
    if (captionVisible_ && !shownCaption_.empty() && CaptionPosition != cpOff) {
      const QRect at = CaptionRect(shownCaption_);
      p.setFont(CaptionFont.Font);
      p.setPen(CaptionFont.Color);
      p.drawText(at.left(), at.top() + QFontMetrics(CaptionFont.Font).ascent(),
                 QString::fromStdString(shownCaption_));
      // The remembered rectangle lets the next caption change erase the old text.
      lastCaption_ = at;
    }
  }
  painting_ = false;
  // Frames made while painting wait for the next paint.
  if (!pendingUpdate_.isEmpty()) {
    // update() queues the region rather than painting again from inside this paint.
    update(pendingUpdate_);
    pendingUpdate_ = QRegion();
  }
}

bool TDorixscreen::CaptionShown() const {
  // Whether a caption is wanted, not whether one is on screen, which captionVisible_ records.
  return !CaptionText.empty() && CaptionPosition != cpOff;
}

QRect TDorixscreen::CaptionRect(const std::string& caption) const {
  const QFontMetrics metrics(CaptionFont.Font);
  const QString text = QString::fromStdString(caption);
  const int tw = metrics.horizontalAdvance(text), th = metrics.height();
  // Placed in the window's own units; the painter draws it at the screen's resolution.
  const int imageHeight = qRound(imageRect_.height() / Dpr());
  const CaptionPoint at =
      PlaceCaption(CaptionPosition, CaptionX, CaptionY, width(), height(), tw, th, imageHeight);
  return QRect(at.x, at.y, tw, th);
}

// The area is in screen-bitmap pixels. It is mapped onto the control in device pixels, turned into
// logical units, and held until RepaintNow or the next paint.
void TDorixscreen::InvalidateArea(const Rect& area) {
  if (destroying_) return;
  const QSize client = DeviceSize();
  const Rect inControl =
      PictureAreaInControl(area, stretch_, stretchFine_, center_, picRect_, client.width(), client.height());
  if (!inControl.isEmpty()) pendingUpdate_ += ToLogical(ToQRect(inControl));
}

void TDorixscreen::RepaintNow() {
  if (destroying_) return;
  // Paints synchronously: pending frame areas, the old caption's area and the current caption's
  // area. Each caption rectangle is padded by 4 across and 2 down. The caption text is captured
  // here, so the paint shows it.
  QRegion region = pendingUpdate_;
  pendingUpdate_ = QRegion();
  // Text may reach a little beyond its advance (italics, overhangs).
  if (captionVisible_) region += lastCaption_.adjusted(-4, -2, 4, 2);
  captionVisible_ = CaptionShown();
  if (captionVisible_) {
    shownCaption_ = CaptionText;
    region += CaptionRect(shownCaption_).adjusted(-4, -2, 4, 2);
  }
  if (!region.isEmpty()) repaint(region);
}

void TDorixscreen::DrawCaption() {
  // Nothing is done when the same text is already up. Otherwise the old text's area and the new
  // one are queued with update(), so drawing waits for the next paint.
  if (destroying_ || !CaptionShown() || (captionVisible_ && shownCaption_ == CaptionText)) return;
  if (captionVisible_) update(lastCaption_.adjusted(-4, -2, 4, 2));
  captionVisible_ = true;
  shownCaption_ = CaptionText;
  update(CaptionRect(shownCaption_).adjusted(-4, -2, 4, 2));
}

void TDorixscreen::PumpMessages(uint32_t maxWaitMs) {
  // A timer bounds the wait for the next message.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.start(static_cast<int>(maxWaitMs));
  // WaitForMoreEvents blocks until some event arrives, and the timer's timeout is such an event,
  // so the wait lasts at most maxWaitMs.
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TDorixscreen::WakeMainThread() {
  // May be called from a worker. The queued call runs the lambda later on the control's own
  // thread, and engine_ is null once the destructor has reset it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (engine_) engine_->ServeWorkers();
      },
      Qt::QueuedConnection);
}

void TDorixscreen::BeforeNewFrame(const Bitmap& picture, Bitmap& screen) {
  // Each frame hook forwards to its handler only when one is set.
  if (OnBeforeNewFrame) OnBeforeNewFrame(this, picture, screen);
}

void TDorixscreen::AfterNewFrame(const Bitmap& picture, Bitmap& screen) {
  if (OnAfterNewFrame) OnAfterNewFrame(this, picture, screen);
}

void TDorixscreen::CustomDraw(const Bitmap& picture, Bitmap& screen) {
  if (OnCustomDraw) OnCustomDraw(this, picture, screen);
}

void TDorixscreen::ProgressChanged() {
  Notify(OnProgress);
}

void TDorixscreen::Completed() {
  Notify(OnComplete);
}

void TDorixscreen::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  Notify(OnMouseEnter);
}

void TDorixscreen::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  Notify(OnMouseLeave);
}

void TDorixscreen::mousePressEvent(QMouseEvent* event) {
  // Marks a press that began on this control, so the release can count as a click.
  pressed_ = true;
  if (OnMouseDown) OnMouseDown(this, event);
}

void TDorixscreen::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(this, event);
}

void TDorixscreen::mouseReleaseEvent(QMouseEvent* event) {
  // rect() and the event position are both logical and local to the widget, so a release outside
  // the control after a press is not a click.
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (OnMouseUp) OnMouseUp(this, event);
  if (click) Notify(OnClick);
}

void TDorixscreen::mouseDoubleClickEvent(QMouseEvent* event) {
  // pressed_ is set so the release that follows a double click also raises OnClick. OnDblClick
  // fires before OnMouseDown.
  pressed_ = true;
  Notify(OnDblClick);
  if (OnMouseDown) OnMouseDown(this, event);
}

}  // namespace dorix
