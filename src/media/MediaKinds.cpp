/*
 * Holds the table of media kinds, one row per lower-case extension, and answers every question
 * about it by walking the rows in order. That means row order fixes the order of the extensions,
 * the dialog filters and the caption names. MediaKindOf finds a file's row within one class.
 * MediaDialogFilters groups neighbouring rows that share a description and uses Patterns to spell
 * each group as "*.a *.b".
 */
#include "media/MediaKinds.h"

#include "base/FileName.h"

namespace dorix {

namespace {

using enum MediaClass;
using enum MediaHandler;
using enum Flattening;

// clang-format off
constexpr MediaKind kKinds[] = {
  // extension description            caption   class    handler  box    flattening
  {".gif",    "GIF Image",           "GIF",    Picture, Gif,     true,  Opaque},
  {".jpg",    "JPEG Image File",     "JPG",    Picture, Jpeg,    true,  Opaque},
  {".jpeg",   "JPEG Image File",     nullptr,  Picture, Jpeg,    true,  Opaque},
  {".bmp",    "Bitmaps",             "BMP",    Picture, Bmp,     true,  Opaque},
  {".wmf",    "Metafiles",           "WMF",    Picture, Wmf,     true,  AfterLoading},
  {".emf",    "Enhanced Metafiles",  "EMF",    Picture, Emf,     true,  AfterLoading},
  {".ico",    "Icons",               nullptr,  Picture, Icon,    false, AfterLoading},
  {".png",    "PNG Image",           "PNG",    Picture, Png,     true,  WhileDecoding},
  {".webp",   "WebP Image",          "WebP",   Picture, WebP,    true,  WhileDecoding},
  {".heic",   "HEIF Image",          "HEIC",   Picture, Heif,    true,  WhileDecoding},
  {".heif",   "HEIF Image",          nullptr,  Picture, Heif,    true,  WhileDecoding},
  {".avif",   "AVIF Image",          "AVIF",   Picture, Heif,    true,  WhileDecoding},
  {".mp3",    "Mp3 Files",           "MP3",    Music,   Mpeg,    false, Opaque},
  {".wav",    "Wave Files",          "WAV",    Music,   Wave,    false, Opaque},
  {".mid",    "MIDI Files",          "MIDI",   Music,   Midi,    false, Opaque},
};
// clang-format on

std::string Patterns(const std::vector<const MediaKind*>& kinds) {
  // For example, rows ".jpg" and ".jpeg" give "*.jpg *.jpeg"; an empty list gives an empty string.
  std::string patterns;
  for (const MediaKind* kind : kinds)
    patterns += (patterns.empty() ? "*" : " *") + std::string(kind->extension);
  return patterns;
}

}  // namespace

std::span<const MediaKind> MediaKinds() {
  // The span views the static array, so row pointers handed out by these functions stay valid for
  // the whole run.
  return kKinds;
}

const MediaKind* MediaKindOf(const std::string& path, MediaClass mediaClass) {
  // Lowering the extension lets "PHOTO.JPG" match the lower-case ".jpg" row. The class must match
  // too, so ".mp3" asked for as a Picture gives null.
  const std::string ext = LowerAscii(FileExtension(path));
  for (const MediaKind& kind : kKinds)
    if (kind.mediaClass == mediaClass && ext == kind.extension) return &kind;
  return nullptr;
}

std::vector<std::string> MediaExtensions(MediaClass mediaClass) {
  std::vector<std::string> extensions;
  for (const MediaKind& kind : kKinds)
    if (kind.mediaClass == mediaClass) extensions.emplace_back(kind.extension);
  return extensions;
}

std::vector<std::string> MediaDialogFilters(MediaClass mediaClass) {
  std::vector<const MediaKind*> all;
  std::vector<std::vector<const MediaKind*>> groups;
  for (const MediaKind& kind : kKinds) {
    if (kind.mediaClass != mediaClass) continue;
    all.push_back(&kind);
    // The descriptions are compared as strings rather than as pointers. Only adjacent rows merge:
    // ".jpg" and ".jpeg" form one group, and ".heic" and ".heif" form another, while ".avif"
    // stands alone.
    if (groups.empty() || std::string(groups.back().front()->description) != kind.description)
      groups.emplace_back();
    groups.back().push_back(&kind);
  }
  // Any class other than Picture is named as music.
  const char* allName = mediaClass == Picture ? "All Pictures" : "All Music";
  std::vector<std::string> filters{std::string(allName) + " (" + Patterns(all) + ")"};
  for (const auto& group : groups)
    filters.push_back(std::string(group.front()->description) + " (" + Patterns(group) + ")");
  return filters;
}

std::string MediaCaptionNames(MediaClass mediaClass) {
  std::string names;
  for (const MediaKind& kind : kKinds)
    if (kind.mediaClass == mediaClass && kind.captionName)
      names += (names.empty() ? "" : ", ") + std::string(kind.captionName);
  return names;
}

}  // namespace dorix
