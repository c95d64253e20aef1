#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/Bitmap.h"
#include "base/CaptionPosition.h"
#include "base/Geometry.h"
#include "base/Random.h"
#include "effects/EffectEngine.h"
#include "effects/EffectHost.h"
#include "effects/PicturePreparation.h"
#include "effects/ThreadPriority.h"
#include "media/Picture.h"
#include "show/ScreenCompositor.h"

namespace dorix {

enum SurfaceAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
// 0 is an instant change, 1..127 the transitions; larger numbers show the old picture.
using ShowStyle = uint8_t;

struct CaptionStyle {
  QFont Font;
  QColor Color{Qt::black};
};

// The effect surface: shows a picture on its background and brings the next one in
// with one of the transition styles, frame by frame, on a worker thread or on the
// calling thread. The frames themselves are made by EffectEngine and composed with
// the background and the caption by ScreenCompositor; this control keeps the pictures,
// paints its back buffer, and turns the engine's requests into repaints of just the
// changed rectangle.
class EffectSurface : public QWidget, private EffectHost {
  Q_OBJECT

 public:
  using NotifyEvent = std::function<void(EffectSurface* sender)>;
  using MouseEvent = std::function<void(EffectSurface* sender, QMouseEvent* event)>;

  explicit EffectSurface(QWidget* parent = nullptr);
  ~EffectSurface() override;

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  BackgroundMode BgMode() const { return bgMode_; }
  void SetBgMode(BackgroundMode value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  uint16_t Delay() const { return engine_->Delay(); }
  void SetDelay(uint16_t value) { engine_->SetDelay(value); }
  bool Manual() const { return engine_->Manual(); }
  void SetManual(bool value) { engine_->SetManual(value); }
  const PictureHolder& Picture() const { return picture_; }
  void SetPicture(const PictureHolder* value);  // nullptr clears
  bool Reverse() const { return engine_->Reverse(); }
  void SetReverse(bool value) { engine_->SetReverse(value); }
  uint16_t Step() const { return engine_->Step(); }
  void SetStep(int value) { engine_->SetStep(value); }  // kept within 1..100
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool StretchFine() const { return stretchFine_; }
  void SetStretchFine(bool value);
  ShowStyle Style() const { return static_cast<ShowStyle>(engine_->Style()); }
  void SetStyle(int value) { engine_->SetStyle(static_cast<ShowStyle>(value)); }
  bool Threaded() const { return engine_->Threaded(); }
  void SetThreaded(bool value) { engine_->SetThreaded(value); }
  AnimationPriority ThreadPriority() const { return engine_->ThreadPriority(); }
  // The background colour, 0x00BBGGRR.
  uint32_t Color() const { return color_; }
  void SetColor(uint32_t value);
  SurfaceAlign Align() const { return align_; }
  // Where the composed screen's pieces go (device pixels).
  const ScreenCompositor& Compositor() const { return compositor_; }
  void SetAlign(SurfaceAlign value);

  NotifyEvent OnChange, OnProgress, OnComplete;
  MouseEvent OnMouseDown, OnMouseMove, OnMouseUp;

  int Progress() const { return engine_->Progress(); }
  bool Running() const { return engine_->Running(); }
  const Bitmap& Screen() const { return engine_->Screen(); }
  const Bitmap* OldImage() const { return engine_->OldImage(); }
  const Bitmap* NewImage() const { return engine_->NewImage(); }
  // The bytes of a back buffer of the control's own: none while it paints straight
  // into its window's buffer.
  size_t OwnBufferBytes() const { return paintBuffer_.sizeInBytes(); }
  // In device pixels, as Screen is.
  Rect PicRect() const { return compositor_.PicRect(); }
  Rect ImageRect() const { return imageRect_; }
  const PictureHolder* LoadedCopy() const { return preparer_.LoadedCopy(); }
  bool HasWorker() const { return engine_->HasWorker(); }

  // Written directly by the slide-show driver.
  bool PrepareLoaded = true;
  bool ShrinkToFit = false;
  bool PadToClient = false;
  std::string CaptionText;  // UTF-8
  CaptionStyle CaptionFont;
  CaptionAnchor CaptionPosition = cpOff;
  int32_t CaptionX = 0;
  int32_t CaptionY = 0;

  // Loads, flattens, shrinks and borders a picture file into Picture; never throws.
  // False when the file could not be decoded (Picture stays as it was).
  bool LoadPictureFile(const std::string& fileName);
  // The two halves of LoadPictureFile, so a show can decode the next picture ahead on
  // another thread: the box decoding may shrink into (read on the main thread), the
  // decoding itself (any thread; throws PictureError), and the preparation of what was
  // decoded (main thread; never throws).
  FitBox DecodeBox() const;
  static PictureHolder DecodePictureFile(const std::string& fileName, FitBox box, uint32_t background);
  void LoadDecodedPicture(PictureHolder loaded, const std::string& fileName);
  // From what the control shows to Picture, with the current style and timing.
  void StartTransition();
  void StopTransition();
  void ClearScreen();
  void SetProgress(int value) { engine_->SetProgress(value); }
  // The show's generator for the random styles (the control has its own until then).
  void UseRandom(Random* random) { engine_->UseRandom(random); }
  // Repaints the whole control; the caption the last frame put up stays.
  void Repaint();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // EffectHost
  bool Painting() const override { return painting_; }
  bool Destroying() const override { return destroying_; }
  void InvalidateArea(const Rect& area) override;
  void RepaintNow() override;
  void DrawCaption() override;
  void PumpMessages(uint32_t maxWaitMs) override;
  void WakeMainThread() override;
  uint32_t BackgroundColor() const override { return color_; }
  void ProgressChanged() override;
  void Completed() override;

  void Notify(const NotifyEvent& event);
  // After picture_ changed: the control sized to it, OnChange raised.
  void PictureChanged();
  void SizeToPicture();
  void ApplyAlign();
  // The surface works in device pixels (pictures fit, frames and the back buffer at the
  // screen's real resolution) while the widget keeps its logical geometry.
  qreal Dpr() const;
  QSize DeviceSize() const;
  QRect DeviceRect() const;
  QRect ToLogical(const QRect& device) const;  // rounded outwards
  QRect ToDevice(const QRect& logical) const;  // rounded outwards, within the control
  // Composes region straight into the window's buffer; false when that buffer cannot
  // be written to directly.
  bool PaintIntoTheWindow(const QRegion& region);
  void PaintThroughTheBuffer(const QRegion& region);
  // The back buffer (only for PaintThroughTheBuffer) at the control's device size; true
  // when the buffer is new (and must be composed whole).
  bool SizeBuffer();
  // The compositor at the control's device size and the frame's place worked out for
  // the present Screen.
  void SyncGeometry();
  // How a loaded picture is framed for the way the control shows it.
  PictureFrame Frame() const;
  void ComposeBuffer(const QRect& area);
  void PlacementChanged();
  void BackgroundChanged();
  bool CaptionShown() const;
  // Puts up what CaptionText, CaptionFont and the caption fields now say (or takes
  // the caption down); the part of the control to repaint for it.
  QRegion UpdateCaption();
  void Prepare(Bitmap& oldImage, Bitmap& newImage);

  std::unique_ptr<EffectEngine> engine_;
  PictureHolder picture_;
  PicturePreparer preparer_;
  BackgroundMode bgMode_ = bmTiled;
  bool autoSize_ = true;
  bool center_ = false;
  bool stretch_ = false;
  bool stretchFine_ = false;
  uint32_t color_ = 0;
  SurfaceAlign align_ = alNone;
  Rect imageRect_;

  QImage paintBuffer_;  // only where the window's buffer cannot be written to
  ScreenCompositor compositor_;
  QRegion pendingUpdate_;
  // The caption's stamp and what it was drawn from, so an unchanged caption is not
  // drawn again.
  std::shared_ptr<const CaptionStamp> captionStamp_;
  QString captionKey_;
  bool painting_ = false;
  bool destroying_ = false;
};

}  // namespace dorix
