/*
 * Holds the built-in list of transition effects grouped by category, and reads each effect's
 * number from a catalogue settings file. The name arrays are constexpr with static storage, so the
 * spans in kCategories and the span that EffectCategories returns stay valid for the whole run. An
 * effect is known by its category and name together, since names such as "Left" occur in several
 * categories; Number looks up the effect as a key in the category's section. BesideProgram chooses
 * the file, and the catalogue owns its IniFile through a unique pointer.
 */
#include "builder/project/EffectCatalogue.h"

#include <array>
#include <numeric>

#include "platform/IniFile.h"
#include "platform/Module.h"

namespace dorix::builder {

namespace {

using namespace std::string_view_literals;

// Order within each array is the order EffectCategories hands the effects out in.
constexpr std::array kArcWiping = {"Left"sv,      "Right"sv,    "Up"sv,         "Down"sv,
                                   "TopLeft"sv,   "TopRight"sv, "BottomLeft"sv, "BottomRight"sv,
                                   "Round Out"sv, "Round In"sv};
constexpr std::array kRegularWiping = {"Left"sv,         "Right"sv,         "Up"sv,           "Down"sv,
                                       "Stretch Left"sv, "Stretch Right"sv, "Scroll Right"sv, "Scroll Left"sv,
                                       "Scroll Down"sv,  "Scroll Up"sv};
constexpr std::array kCrossWiping = {"UpLeft"sv,    "UpRight"sv, "DownLeft"sv, "DownRight"sv,
                                     "LeftRight"sv, "UpDown"sv,  "WindMill"sv};
constexpr std::array kSlideWiping = {"Stretch Left"sv, "Stretch Right"sv, "Extend Left"sv, "Extend Right"sv,
                                     "Stretch Up"sv,   "Stretch Down"sv,  "Extend Up"sv,   "Extend Down"sv};
constexpr std::array kRandomWave = {"Left"sv,          "Right"sv,         "Up"sv,         "Down"sv,
                                    "UpLeft"sv,        "UpRight"sv,       "DownLeft"sv,   "DownRight"sv,
                                    "LeftRightUp"sv,   "LeftRightDown"sv, "UpDownLeft"sv, "UpDownRight"sv,
                                    "LeftRight Out"sv, "LeftRight In"sv,  "UpDown Out"sv, "UpDown In"sv,
                                    "Cross Out"sv,     "Rectangle In"sv};
constexpr std::array kBoxLine = {"UpLeft"sv,           "UpRight"sv,
                                 "DownLeft"sv,         "DownRight"sv,
                                 "UpLeft Flex"sv,      "UpRight Flex"sv,
                                 "DownLeft Flex"sv,    "DownRight Flex"sv,
                                 "LeftRightUp Flex"sv, "LeftRightDown Flex"sv,
                                 "UpDownLeft Flex"sv,  "UpDownRight Flex"sv,
                                 "Cross Flex"sv,       "Alternation"sv};
constexpr std::array kSplashShow = {"Left"sv, "Right"sv, "Up"sv, "Down"sv};
constexpr std::array kSwarmShow = {"Left"sv, "Right"sv, "Up"sv, "Down"sv};
constexpr std::array kBlindShow = {"Left Line"sv, "Right Line"sv,     "Up Line"sv,   "Down Line"sv,
                                   "Left Flex"sv, "Right Flex"sv,     "Down Flex"sv, "Up Flex"sv,
                                   "UpDown"sv,    "LeftRight Cross"sv};
constexpr std::array kExpandShow = {"LeftRight Out"sv,
                                    "LeftRight In"sv,
                                    "UpDown Out"sv,
                                    "UpDown In"sv,
                                    "Extend Four Sides Out"sv,
                                    "Extend Four Sides In"sv,
                                    "LeftRight Cover In"sv,
                                    "UpDown Cover In"sv,
                                    "Corners Cross In"sv,
                                    "Oblong Cross In"sv,
                                    "Stretch Cross In"sv,
                                    "Stretch LeftRight Out"sv,
                                    "Stretch LeftRight In"sv,
                                    "Stretch Four Sides Out"sv,
                                    "Stretch Four Sides In"sv,
                                    "Stretch Up"sv,
                                    "Stretch Down"sv,
                                    "Stretch TopLeft"sv,
                                    "Stretch TopRight"sv,
                                    "Stretch BottomLeft"sv,
                                    "Stretch BottomRight"sv,
                                    "Stretch UpDown In"sv,
                                    "Stretch UpDown Out"sv};
constexpr std::array kCornerSlide = {
    "TopLeft"sv,         "TopRight"sv,         "BottomLeft"sv,         "BottomRight"sv,
    "Stretch TopLeft"sv, "Stretch TopRight"sv, "Stretch BottomLeft"sv, "Stretch BottomRight"sv,
    "Extend TopLeft"sv,  "Extend TopRight"sv,  "Extend BottomLeft"sv,  "Extend BottomRight"sv,
    "Shrink TopLeft"sv,  "Shrink TopRight"sv,  "Shrink BottomLeft"sv,  "Shrink BottomRight"sv};
constexpr std::array kMiscellaneous = {"Triangle"sv, "Flash"sv, "Dissolve"sv};

// The categories keep this order in the span that EffectCategories returns.
const std::array<EffectCategory, 12> kCategories = {{
    {"Arc Wiping", kArcWiping},
    {"Regular Wiping", kRegularWiping},
    {"Cross Wiping", kCrossWiping},
    {"Slide Wiping", kSlideWiping},
    {"Random Wave", kRandomWave},
    {"Box Line", kBoxLine},
    {"Splash Show", kSplashShow},
    {"Swarm Show", kSwarmShow},
    {"Blind Show", kBlindShow},
    {"Expand Show", kExpandShow},
    {"Corner Slide", kCornerSlide},
    {"Miscellaneous", kMiscellaneous},
}};

}  // namespace

// The span views kCategories itself; nothing is copied.
std::span<const EffectCategory> EffectCategories() {
  return kCategories;
}

int EffectCount() {
  // Sums the category sizes: 10 + 10 + 7 + 8 + 18 + 14 + 4 + 4 + 10 + 23 + 16 + 3 = 127.
  return std::accumulate(kCategories.begin(), kCategories.end(), 0, [](int n, const EffectCategory& c) {
    return n + static_cast<int>(c.Effects.size());
  });
}

EffectCatalogue::EffectCatalogue(const std::string& path) : ini_(std::make_unique<IniFile>(path)) {}

EffectCatalogue EffectCatalogue::BesideProgram(const std::string& exeDir) {
  // The file is looked for in exeDir, ignoring case. When none is found, the default name is
  // joined straight onto exeDir with no separator added, so exeDir must already end with one.
  const std::string found = platform::FindFileIgnoringCase(exeDir, std::string(kCatalogueFileName));
  return EffectCatalogue(found.empty() ? exeDir + std::string(kCatalogueFileName) : found);
}

EffectCatalogue::~EffectCatalogue() = default;
// A moved-from catalogue has no IniFile, so Number and FileName must not be called on it.
EffectCatalogue::EffectCatalogue(EffectCatalogue&&) noexcept = default;
EffectCatalogue& EffectCatalogue::operator=(EffectCatalogue&&) noexcept = default;

int EffectCatalogue::Number(std::string_view category, std::string_view effect) const {
  // kMissingEffectNumber is passed as the default, for a category or effect that the file does not
  // list.
  return ini_->ReadInteger(std::string(category), std::string(effect), kMissingEffectNumber);
}

const std::string& EffectCatalogue::FileName() const {
  return ini_->FileName();
}

}  // namespace dorix::builder
