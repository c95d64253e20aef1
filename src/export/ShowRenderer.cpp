#include "export/ShowRenderer.h"

#include <algorithm>
#include <cstring>

#include "effects/CaptionPlacement.h"
#include "effects/DisplayConvert.h"
#include "effects/Stepping.h"
#include "effects/SurfaceGeometry.h"

namespace dorix {

namespace {

Rect Union(const Rect& a, const Rect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// The show's surface centres its picture and never keeps the aspect when stretching.
constexpr bool kCenter = true;
constexpr bool kStretchFine = false;

}  // namespace

ShowRenderer::ShowRenderer(const TSaverSetting& setting, ShowMedia& media, uint64_t seed, int width,
                           int height)
    : setting_(setting),
      media_(media),
      width_(width),
      height_(height),
      random_(seed),
      engine_(static_cast<TEffectHost&>(*this)),
      display_(static_cast<size_t>(width) * height * 4) {
  engine_.UseRandom(&random_);
  engine_.SetStyle(101);
  engine_.SetStep(4);
  engine_.SetDelay(30);
  if (const auto speed = SpeedFor(setting.EffectSpeed)) {
    engine_.SetStep(speed->Step);
    engine_.SetDelay(static_cast<uint16_t>(speed->Delay));
  }
  // The caller steps the transitions.
  engine_.SetThreaded(false);
  engine_.SetManual(true);
  FillBackground({0, 0, width_, height_});
}

ShowRenderer::~ShowRenderer() {
  if (engine_.Running()) engine_.StopTransition();
}

void ShowRenderer::NextPicture() {
  const std::vector<std::string>& list = setting_.PictureList;
  // The show chooses the picture after this one as soon as this one is loaded (it
  // decodes it ahead), so that choice comes before this slide's effect.
  if (nextChosen_) {
    cursor_ = next_;
  } else {
    ChooseNextPicture(list, setting_.RandomImage, cursor_, random_);
  }
  if (FileExists(cursor_.CurrentPicture)) {
    ShownPicture loaded;
    std::string error;
    if (media_.LoadPicture(cursor_.CurrentPicture, loaded, error)) {
      picture_ = std::move(loaded);
      hasPicture_ = true;
    } else {
      // As in the show: the surface keeps the picture it had.
      failures_.push_back(cursor_.CurrentPicture + ": " + error);
    }
    BuildCaption();
  }
  if (!list.empty()) {
    next_ = cursor_;
    ChooseNextPicture(list, setting_.RandomImage, next_, random_);
    nextChosen_ = true;
  }
}

void ShowRenderer::BuildCaption() {
  // Like a full repaint of the surface, a new caption takes the old one away until
  // the next frame draws it.
  captionVisible_ = false;
  Dirty(captionDrawn_);
  captionText_.clear();
  caption_ = {};
  if (!CaptionsShown(setting_, false)) return;
  captionText_ = BuildCaptionText(setting_, cursor_.CurrentPicture);
  if (!captionText_.empty()) caption_ = media_.DrawCaption(captionText_);
}

bool ShowRenderer::BeginSlide() {
  if (setting_.PictureList.empty()) return false;
  NextPicture();
  engine_.SetStyle(ChooseEffect(setting_.EnabledTransitions, random_));
  if (setting_.AllowReverseTransition) engine_.SetReverse(random_(3) == 0);
  if (setting_.ClearOldImage && engine_.ClearScreen()) {
    captionVisible_ = false;
    Dirty({0, 0, width_, height_});
  }
  if (!hasPicture_) return false;
  // What the window shows right now, without its caption, is where the transition
  // starts from.
  Dirty({0, 0, width_, height_});
  ComposeDirty();
  const int w = picture_.image.Width(), h = picture_.image.Height();
  engine_.StartTransition(w, h, [this](Bitmap& oldImage, Bitmap& newImage) { Prepare(oldImage, newImage); });
  return engine_.Running();
}

void ShowRenderer::Prepare(Bitmap& oldImage, Bitmap& newImage) {
  picRect_ = PictureRect(oldImage.Width(), oldImage.Height(), kCenter, width_, height_);
  oldImage.Fill(setting_.BackgroundColor);
  const ConstPixelPlane shown{display_.data(), width_, height_, Stride(), 4};
  copier_.Copy(PlaneOf(oldImage), {0, 0, oldImage.Width(), oldImage.Height()}, shown, ScreenPlace());
  newImage = picture_.image;
}

bool ShowRenderer::Step() {
  if (!engine_.Running()) return true;
  engine_.SetProgress(NextProgress(engine_.Progress(), engine_.Step(), engine_.Reverse()));
  // Effect 0 jumps to the new picture whichever way it runs; its run ends there.
  const bool done =
      RunIsDone(engine_.Progress(), engine_.Reverse()) || (engine_.Style() == 0 && engine_.Progress() == 100);
  if (done) engine_.StopTransition();
  return done;
}

void ShowRenderer::InvalidateArea(const Rect& area) {
  Dirty(PictureAreaInControl(area, setting_.Stretch, kStretchFine, kCenter, picRect_, width_, height_));
}

void ShowRenderer::RepaintNow() {
  if (!captionText_.empty()) captionVisible_ = true;
}

void ShowRenderer::DrawCaption() {
  if (!captionText_.empty()) captionVisible_ = true;
}

Rect ShowRenderer::ScreenPlace() const {
  if (engine_.Screen().IsEmpty()) return {};
  if (!setting_.Stretch) return picRect_;
  return {0, 0, width_, height_};
}

Rect ShowRenderer::CaptionArea() const {
  if (caption_.pixels.empty()) return {};
  const CaptionPoint at =
      PlaceCaption(setting_.CaptionPosition, setting_.CaptionX, setting_.CaptionY, width_, height_,
                   caption_.textWidth, caption_.textHeight, picture_.imageRect.height());
  const int left = at.x - caption_.padX, top = at.y - caption_.padY;
  return {left, top, left + caption_.width, top + caption_.height};
}

void ShowRenderer::Dirty(const Rect& area) {
  dirty_ = Union(dirty_, Intersect(area, {0, 0, width_, height_}));
}

void ShowRenderer::ComposeDirty() {
  if (!dirty_.isEmpty()) ComposeArea(dirty_);
  dirty_ = {};
  captionDrawn_ = {};
}

const uint8_t* ShowRenderer::Frame() {
  // The caption was blended over the picture: put the picture back under it first.
  Dirty(captionDrawn_);
  ComposeDirty();
  if (captionVisible_ && !captionText_.empty()) StampCaption();
  return display_.data();
}

void ShowRenderer::FillBackground(const Rect& area) {
  const uint32_t c = setting_.BackgroundColor;
  const uint8_t px[4] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                         0xff};
  uint32_t word;
  std::memcpy(&word, px, 4);
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(Row(y));
    std::fill(row + area.left, row + area.right, word);
  }
}

void ShowRenderer::ComposeArea(const Rect& requested) {
  const Rect area = Intersect(requested, {0, 0, width_, height_});
  if (area.isEmpty()) return;
  const Rect place = ScreenPlace();
  // The picture is opaque: the background only shows where it does not reach.
  if (place.isEmpty() || Intersect(place, area) != area) FillBackground(area);
  if (place.isEmpty()) return;
  const Bitmap& screen = engine_.Screen();
  const PixelPlane shown{display_.data(), width_, height_, Stride(), 4};
  if (!setting_.Stretch) {
    const Rect part = Intersect(area, place).offset(-place.left, -place.top);
    if (!part.isEmpty())
      ConvertToDisplay(PlaneOf(screen), part, shown, part.left + place.left, part.top + place.top);
  } else {
    copier_.Copy(shown, place, PlaneOf(screen), {0, 0, screen.Width(), screen.Height()}, area);
  }
}

void ShowRenderer::StampCaption() {
  const Rect at = CaptionArea();
  const Rect area = Intersect(at, {0, 0, width_, height_});
  if (area.isEmpty()) return;
  for (int y = area.top; y < area.bottom; ++y) {
    const uint32_t* src = caption_.pixels.data() + static_cast<size_t>(y - at.top) * caption_.width;
    uint8_t* dst = Row(y);
    for (int x = area.left; x < area.right; ++x) {
      const uint32_t s = src[x - at.left];
      const uint32_t a = s >> 24;
      if (a == 0) continue;
      uint8_t* d = dst + static_cast<size_t>(x) * 4;
      const uint32_t keep = 255 - a;
      d[0] = static_cast<uint8_t>((s & 0xff) + (d[0] * keep + 127) / 255);
      d[1] = static_cast<uint8_t>(((s >> 8) & 0xff) + (d[1] * keep + 127) / 255);
      d[2] = static_cast<uint8_t>(((s >> 16) & 0xff) + (d[2] * keep + 127) / 255);
    }
  }
  captionDrawn_ = area;
}

}  // namespace dorix
