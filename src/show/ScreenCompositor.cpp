/*
 * Composes what the display shows: FillBackground paints the colour and then any background
 * picture, and ComposeRows lays the frame and then the caption over one area of a plane whose row
 * 0 is display row `top`. Compose passes top 0 for a display-sized plane, while Snapshot works
 * through 64-row bands of a small buffer and scales each band into oldImage. FrameSized caches
 * picRect_ from the frame size, the centring flag and the display size, so Resize and SetPlacement
 * recompute it once a frame size is known. ShowCaption and HideCaption keep caption_ and
 * captionArea_, which StampCaption reads during composing.
 */
#include "show/ScreenCompositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/DisplayConvert.h"
#include "effects/SurfaceGeometry.h"
#include "show/CaptionPlacement.h"

namespace dorix {

namespace {

// Rounds to the nearest integer: Scaled(1920, 1 / 1.5) gives 1280.
int Scaled(double units, double scale) {
  return static_cast<int>(std::lround(units * scale));
}

}  // namespace

void ScreenCompositor::Resize(int width, int height, double scale) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // A scale of zero or less becomes 1.0, so the divisions by scale_ in ShowCaption stay finite.
  scale_ = scale > 0 ? scale : 1.0;
  if (frameWidth_ > 0) FrameSized(frameWidth_, frameHeight_);
}

void ScreenCompositor::SetBackgroundPicture(const ConstPixelPlane* picture, BackgroundMode mode) {
  // An empty or zero-sized picture is stored as a plane with no data, so FillBackground skips it.
  background_ = picture && picture->width > 0 && picture->height > 0 ? *picture : ConstPixelPlane{};
  backgroundMode_ = mode;
}

void ScreenCompositor::SetPlacement(bool stretch, bool stretchFine, bool center) {
  stretch_ = stretch;
  stretchFine_ = stretchFine;
  // Only centring feeds picRect_; the stretch flags are read each time a place is worked out.
  if (center_ != center) {
    center_ = center;
    if (frameWidth_ > 0) FrameSized(frameWidth_, frameHeight_);
  }
}

void ScreenCompositor::FrameSized(int width, int height) {
  frameWidth_ = width;
  frameHeight_ = height;
  picRect_ = PictureRect(width, height, center_, width_, height_);
}

Rect ScreenCompositor::PlaceOf(int width, int height) const {
  if (width <= 0 || height <= 0) return {};
  if (!stretch_) return PictureRect(width, height, center_, width_, height_);
  // With stretchFine, the unstretched rect is fitted into the display; otherwise the frame covers
  // the whole display.
  return stretchFine_ ? FitRect(PictureRect(width, height, center_, width_, height_), Whole()) : Whole();
}

Rect ScreenCompositor::FramePlace(const Bitmap& frame) const {
  return PlaceOf(frame.Width(), frame.Height());
}

Rect ScreenCompositor::AreaOnDisplay(const Rect& frameArea) const {
  return PictureAreaInControl(frameArea, stretch_, stretchFine_, center_, picRect_, width_, height_);
}

void ScreenCompositor::FillBackground(const PixelPlane& plane, int top, const Rect& area) {
  const uint32_t c = color_;
  // Bits 16..23 of color_ become byte 0 (blue in the display's B, G, R, 0xff layout), and alpha is
  // always 0xff.
  const uint8_t px[4] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                         0xff};
  uint32_t word;
  // memcpy fixes the bytes in memory order whatever the machine's endianness.
  std::memcpy(&word, px, 4);
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(plane.Row(y - top));
    std::fill(row + area.left, row + area.right, word);
  }
  if (!background_.data || backgroundMode_ == bmNone) return;
  const int bw = background_.width, bh = background_.height;
  const Rect whole{0, 0, bw, bh};
  const Rect clip = area.offset(0, -top);
  // Each copy is clipped to area, so only its own pixels are touched.
  auto place = [&](int x, int y) { copier_.Copy(plane, whole.offset(x, y - top), background_, whole, clip); };
  switch (backgroundMode_) {
    case bmTiled:
      // Tiling starts at the tile edge at or before the area: with area.top 150 and bh 64 it
      // starts at 128.
      for (int y = area.top / bh * bh; y < area.bottom; y += bh)
        for (int x = area.left / bw * bw; x < area.right; x += bw) place(x, y);
      break;
    case bmStretched:
      copier_.Copy(plane, Whole().offset(0, -top), background_, whole, clip);
      break;
    case bmCentered:
      // A picture larger than the display gets a negative offset; the clip keeps writes inside the
      // area.
      place((width_ - bw) / 2, (height_ - bh) / 2);
      break;
    case bmNone:
      break;
  }
}

void ScreenCompositor::ComposeRows(const PixelPlane& plane, int top, const Rect& requested,
                                   const Bitmap& frame, const Rect& place, Caption caption) {
  const Rect area = Intersect(requested, Whole());
  if (area.isEmpty()) return;
  // The frame is opaque: the background only shows where it does not reach.
  if (place.isEmpty() || Intersect(place, area) != area) FillBackground(plane, top, area);
  if (!place.isEmpty()) {
    if (!stretch_) {
      // The part is in frame coordinates: with place.left 100, place.top 50 and area {0,0,300,200}
      // it starts at (0,0) and lands at x 100, plane row 50 - top.
      const Rect part = Intersect(area, place).offset(-place.left, -place.top);
      ConvertToDisplay(PlaneOf(frame), part, plane, part.left + place.left, part.top + place.top - top);
    } else {
      // The whole frame is scaled into place, and only the pixels inside the area are written.
      copier_.Copy(plane, place.offset(0, -top), PlaneOf(frame), {0, 0, frame.Width(), frame.Height()},
                   area.offset(0, -top));
    }
  }
  if (caption == Caption::With) StampCaption(plane, top, area);
}

void ScreenCompositor::Compose(const PixelPlane& display, const Rect& area, const Bitmap& frame,
                               Caption caption) {
  ComposeRows(display, 0, area, frame, FramePlace(frame), caption);
}

void ScreenCompositor::Snapshot(const Bitmap& frame, Bitmap& oldImage) {
  // Where the old frame is now, and where the new picture will be.
  const Rect from = FramePlace(frame);
  const Rect to = FramePlace(oldImage);
  // From here on picRect_ describes a frame of oldImage's size, which the next transition draws.
  FrameSized(oldImage.Width(), oldImage.Height());
  // Pixels of oldImage outside the display get the plain colour, not the background picture.
  oldImage.Fill(color_);
  const Rect rows = Intersect(to, Whole());
  if (rows.isEmpty()) return;
  constexpr int kBandRows = 64;
  const size_t stride = static_cast<size_t>(width_) * 4;
  // The buffer is kept between calls and holds kBandRows rows of width_ pixels each.
  band_.resize(stride * kBandRows);
  for (int top = rows.top; top < rows.bottom; top += kBandRows) {
    const int height = std::min(kBandRows, rows.bottom - top);
    const PixelPlane band{band_.data(), width_, height, stride, 4};
    ComposeRows(band, top, {0, top, width_, top + height}, frame, from, Caption::Without);
    // Only the rows of oldImage whose source lies in the band are written.
    const ConstPixelPlane composed{band_.data(), width_, height, stride, 4};
    copier_.Copy(PlaneOf(oldImage), {0, 0, oldImage.Width(), oldImage.Height()}, composed,
                 to.offset(0, -top));
  }
}

Rect ScreenCompositor::ShowCaption(std::shared_ptr<const CaptionStamp> stamp, const CaptionLayout& layout,
                                   int imageHeight) {
  if (!stamp || stamp->pixels.empty()) return HideCaption();
  // Placement works in window units, so the display size and image height are divided by the
  // scale; the stamp's text box is already in those units.
  const CaptionPoint at = PlaceCaption(layout.position, layout.fixedX, layout.fixedY,
                                       Scaled(width_, 1 / scale_), Scaled(height_, 1 / scale_),
                                       stamp->textWidth, stamp->textHeight, Scaled(imageHeight, 1 / scale_));
  // Back to device pixels at the stamp's top-left: at.x 100, padX 2 and scale 1.5 give 147.
  const int left = Scaled(at.x - stamp->padX, scale_), top = Scaled(at.y - stamp->padY, scale_);
  const Rect area{left, top, left + stamp->width, top + stamp->height};
  // Nothing changes when the same stamp stays at the same place.
  if (stamp == caption_ && area == captionArea_) return {};
  // The union covers both the old place, to erase, and the new one, to draw; it is clipped to the
  // display.
  const Rect changed = Intersect(Union(captionArea_, area), Whole());
  caption_ = std::move(stamp);
  captionArea_ = area;
  return changed;
}

Rect ScreenCompositor::HideCaption() {
  const Rect was = Intersect(captionArea_, Whole());
  caption_.reset();
  captionArea_ = {};
  return was;
}

void ScreenCompositor::StampCaption(const PixelPlane& plane, int top, const Rect& within) const {
  if (!caption_) return;
  const Rect at = captionArea_;
  const Rect area = Intersect(at, within);
  if (area.isEmpty()) return;
  const CaptionStamp& stamp = *caption_;
  for (int y = area.top; y < area.bottom; ++y) {
    const uint32_t* src = stamp.pixels.data() + static_cast<size_t>(y - at.top) * stamp.width;
    uint8_t* dst = plane.Row(y - top);
    for (int x = area.left; x < area.right; ++x) {
      const uint32_t s = src[x - at.left];
      // The stamp is premultiplied, so each channel is src + dst * (255 - a) / 255, rounded: with
      // a 128 and dst 200 the kept part is (200 * 127 + 127) / 255 = 100.
      const uint32_t a = s >> 24;
      if (a == 0) continue;
      uint8_t* d = dst + static_cast<size_t>(x) * 4;
      const uint32_t keep = 255 - a;
      // The stamp's low byte (blue) goes to d[0]. The display's alpha byte d[3] is left as it is.
      d[0] = static_cast<uint8_t>((s & 0xff) + (d[0] * keep + 127) / 255);
      d[1] = static_cast<uint8_t>(((s >> 8) & 0xff) + (d[1] * keep + 127) / 255);
      d[2] = static_cast<uint8_t>(((s >> 16) & 0xff) + (d[2] * keep + 127) / 255);
    }
  }
}

}  // namespace dorix
