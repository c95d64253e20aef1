#pragma once

// Every kind of media file the program takes, one row an extension: pictures in the
// order the builder names them, then music. Picture decoders and music players are
// chosen from it; the builder's open-dialog filters, its pages' captions and the drop
// target's lists are made from it. A new kind is a row here and its decoder.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dorix {

enum class MediaClass : uint8_t { Picture, Music };

// What turns a file of the kind into pixels or sound.
enum class MediaHandler : uint8_t {
  // Pictures: the toolkit-free decoders, Qt's icon reader, our metafile players.
  Jpeg,
  Gif,
  Bmp,
  Icon,
  Wmf,
  Emf,
  Png,
  WebP,
  Heif,
  // Music: the MPEG player; the media player's wave and MIDI devices.
  Mpeg,
  Wave,
  Midi,
};

// How a picture's transparent parts meet the background colour.
enum class Flattening : uint8_t {
  Opaque,         // no transparency reaches the show
  AfterLoading,   // drawn onto the colour once loaded (icons, metafiles)
  WhileDecoding,  // each row laid onto the colour the decoder is given, as it comes
};

struct MediaKind {
  const char* extension;  // lower-case, with its dot
  // The open dialog's name for the kind; neighbouring rows of one kind share it and
  // share its filter.
  const char* description;
  // How the page's caption names the kind; null where the caption leaves it out.
  const char* captionName;
  MediaClass mediaClass;
  MediaHandler handler;
  // Pictures: whether the decoder, given a box, hands back the picture already fitted
  // into it (so that a large picture never costs a full-size bitmap).
  bool intoBox;
  Flattening flattening;
};

// Every row, pictures first.
std::span<const MediaKind> MediaKinds();

// The row whose extension is path's (compared ignoring case), of the given class;
// null when there is none.
const MediaKind* MediaKindOf(const std::string& path, MediaClass mediaClass);

// The extensions of a class in the table's order: ".gif", ".jpg", ...
std::vector<std::string> MediaExtensions(MediaClass mediaClass);

// The open dialog's filters: one for every kind of the class ("All Pictures (*.gif
// *.jpg ...)"), then one per description ("JPEG Image File (*.jpg *.jpeg)").
std::vector<std::string> MediaDialogFilters(MediaClass mediaClass);

// The kinds as a page's caption names them: "GIF, JPG, BMP, WMF, EMF".
std::string MediaCaptionNames(MediaClass mediaClass);

}  // namespace dorix
