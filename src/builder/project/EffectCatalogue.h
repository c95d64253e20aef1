#pragma once

// The builder's effect tree: twelve categories holding 127 effects in a fixed order, and
// the catalogue file "DorixSaver.001" that gives each effect its style number.
//
// The tree's shape (captions and order) is this one table; the numbers live only in the
// catalogue file, an INI file with one section per category caption and one key per
// effect caption (both matched ignoring case). A missing file or entry gives 59.

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace dorix {
class IniFile;
}

namespace dorix::builder {

struct EffectCategory {
  std::string_view Caption;
  std::span<const std::string_view> Effects;  // captions, in tree order
};

// The twelve categories in tree order.
std::span<const EffectCategory> EffectCategories();
// 127: the number of effects of all categories together.
int EffectCount();

// The style number an effect gets when the catalogue has no entry for it.
inline constexpr int kMissingEffectNumber = 59;
// The catalogue's file name beside the program.
inline constexpr std::string_view kCatalogueFileName = "DorixSaver.001";

// Reader of a catalogue file. The file is opened once and kept; reads go through the
// settings' INI store, so a file changed on disk is read afresh.
class EffectCatalogue {
 public:
  // The catalogue at path; a missing file reads as empty.
  explicit EffectCatalogue(const std::string& path);
  // The catalogue beside the program: kCatalogueFileName in exeDir (a folder ending in '/'),
  // found ignoring case.
  static EffectCatalogue BesideProgram(const std::string& exeDir);
  ~EffectCatalogue();
  EffectCatalogue(EffectCatalogue&&) noexcept;
  EffectCatalogue& operator=(EffectCatalogue&&) noexcept;

  // The integer under [category] effect=..., or kMissingEffectNumber when the file, the
  // section or the key is missing or the value is not an integer.
  int Number(std::string_view category, std::string_view effect) const;

  const std::string& FileName() const;

 private:
  std::unique_ptr<IniFile> ini_;
};

}  // namespace dorix::builder
