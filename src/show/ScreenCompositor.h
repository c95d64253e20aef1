#pragma once

// The screen of a show as it reaches the display, free of any window: the background
// colour (and a background picture where a surface has one), the transition's frame
// placed as the show places it (at the top-left or centred, stretched over the screen
// or fitted into it), and the caption laid over both. The saver's surface composes its
// back buffer with it and the video export its frames, so the two cannot differ.
//
// The display is a 32-bit plane (B, G, R, 0xff) of the compositor's size in device
// pixels; the caller owns it and asks for an area to be brought up to date. Every
// pixel of a composed area is written, so composing any area again is always right.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Bitmap.h"
#include "base/Geometry.h"
#include "effects/PixelPlane.h"
#include "effects/StretchCopy.h"

namespace dorix {

enum BackgroundMode : uint8_t { bmNone, bmTiled, bmStretched, bmCentered };

// A caption drawn on transparency, ready to lay over the display.
struct CaptionStamp {
  int width = 0;  // pixels
  int height = 0;
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, row by row
  // Pixels per unit of the window's own measures below (the screen's scale factor).
  double scale = 1.0;
  // The text's own box (advance width x line height) starts at (padX, padY) in the
  // stamp; placement works on that box, the pad holds overhangs. In the window's units.
  int padX = 0;
  int padY = 0;
  int textWidth = 0;
  int textHeight = 0;
};

// Where the caption goes (the caption positions 0..5 and the fixed point, in the
// window's own units).
struct CaptionLayout {
  int position = 0;
  int fixedX = 0;
  int fixedY = 0;
  bool operator==(const CaptionLayout&) const = default;
};

class ScreenCompositor {
 public:
  // The display's size in device pixels, and how many of them make one unit of the
  // window (captions are placed in those units).
  void Resize(int width, int height, double scale = 1.0);
  int Width() const { return width_; }
  int Height() const { return height_; }
  double Scale() const { return scale_; }
  Rect Whole() const { return {0, 0, width_, height_}; }

  uint32_t Color() const { return color_; }
  void SetColor(uint32_t colorBGR) { color_ = colorBGR; }
  // A 32-bit picture drawn over the colour by mode; the caller keeps its pixels alive
  // (nullptr: none).
  void SetBackgroundPicture(const ConstPixelPlane* picture, BackgroundMode mode);
  void SetPlacement(bool stretch, bool stretchFine, bool center);
  bool Stretch() const { return stretch_; }

  // The frame's size changed (a transition starts on a picture of another size):
  // where it sits unstretched is worked out again.
  void FrameSized(int width, int height);
  // Where the frame sits when it is not stretched; centred ones may start off screen.
  Rect PicRect() const { return picRect_; }
  // Where frame is drawn on the display; empty for an empty frame.
  Rect FramePlace(const Bitmap& frame) const;
  // Where a frame of width x height is drawn.
  Rect PlaceOf(int width, int height) const;
  // An area of the frame as it lands on the display (what a frame's change repaints).
  Rect AreaOnDisplay(const Rect& frameArea) const;

  enum class Caption { With, Without };
  // Brings area of display up to date from frame: background where the frame does
  // not reach, the frame, and (With) the caption on top.
  void Compose(const PixelPlane& display, const Rect& area, const Bitmap& frame,
               Caption caption = Caption::With);
  // What the display shows of frame (without the caption) where a frame of oldImage's
  // size is placed, scaled to that size, into oldImage: the start of a transition from
  // frame to a picture of that size. Background where the display ends. Composed a band
  // of rows at a time, so no display-sized buffer is needed; afterwards the compositor
  // places frames of oldImage's size.
  void Snapshot(const Bitmap& frame, Bitmap& oldImage);

  // Puts stamp up at layout, for a picture whose image is imageHeight device pixels
  // high. Returns the area to compose again (where a caption was and where it goes);
  // empty when the same stamp stays where it was.
  Rect ShowCaption(std::shared_ptr<const CaptionStamp> stamp, const CaptionLayout& layout, int imageHeight);
  // Takes the caption down; the area it covered, to compose again.
  Rect HideCaption();
  bool CaptionShown() const { return static_cast<bool>(caption_); }
  // Where the caption is on the display (empty when none is up).
  Rect CaptionArea() const { return captionArea_; }

 private:
  // Each writes area (display coordinates) into plane, whose row r is the display's row
  // r + top: the whole display, or a band of its rows.
  void ComposeRows(const PixelPlane& plane, int top, const Rect& area, const Bitmap& frame, const Rect& place,
                   Caption caption);
  void FillBackground(const PixelPlane& plane, int top, const Rect& area);
  void StampCaption(const PixelPlane& plane, int top, const Rect& area) const;

  int width_ = 0;
  int height_ = 0;
  double scale_ = 1.0;
  uint32_t color_ = 0;
  ConstPixelPlane background_;  // no data: none
  BackgroundMode backgroundMode_ = bmNone;
  bool stretch_ = false;
  bool stretchFine_ = false;
  bool center_ = false;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  Rect picRect_;
  StretchCopier copier_;
  std::vector<uint8_t> band_;  // a few display rows, for Snapshot

  std::shared_ptr<const CaptionStamp> caption_;
  Rect captionArea_;
};

}  // namespace dorix
