#pragma once

// What a drag can carry, as the drop target sees it: the clipboard formats it asks
// for, in the order it asks, the data-object interface that answers, and the small
// readers for the blocks some formats deliver. No toolkit here; a toolkit adapter
// implements DropDataObject over its own drag data.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dorix {

enum class ClipFormat : uint8_t {
  UniformResourceLocator,
  FileGroupDescriptor,
  NetscapeBookmark,
  FileName,
  HTMLFormat,
  Text,   // CF_TEXT
  Dib,    // CF_DIB
  HDrop,  // CF_HDROP
};

// Effects as the drag source and target trade them: the caller passes the set it
// allows, the target answers with the one it would do.
using DropEffect = uint32_t;
inline constexpr DropEffect deNone = 0;
inline constexpr DropEffect deCopy = 1;
inline constexpr DropEffect deMove = 2;
inline constexpr DropEffect deLink = 4;

// The kinds of content a drag was found to hold (a set in one byte).
using DropKinds = uint8_t;
inline constexpr DropKinds dtText = 1;
inline constexpr DropKinds dtPicture = 2;
inline constexpr DropKinds dtURL = 4;
inline constexpr DropKinds dtFiles = 8;
inline constexpr DropKinds dtHTML = 16;

struct ClipFormatRule {
  ClipFormat Format;
  const char* Name;  // the registered name, or the standard format's name
  DropEffect Effect;
  DropKinds Kind;
};

// Every format in the order DragOver asks for it; the first one the drag delivers
// decides its effect and kind (deNone and 0: it is recognised but taken as nothing).
std::span<const ClipFormatRule> DropFormatRules();
const ClipFormatRule& DropFormatRule(ClipFormat format);

// The data of one drag. Offers(F) is true exactly when GetData(F) delivers.
//
// GetData delivers the format's bytes: texts (URL, HTML Format, CF_TEXT, FileName)
// as UTF-8, read up to the first zero byte; FileGroupDescriptor as its raw block;
// CF_DIB as the picture's bytes; CF_HDROP as the full path of every dropped file in
// drop order, each followed by one zero byte. FileName is the path of the first file.
class DropDataObject {
 public:
  virtual ~DropDataObject() = default;
  virtual bool Offers(ClipFormat format) const = 0;
  virtual std::optional<std::string> GetData(ClipFormat format) const = 0;
};

// A delivered text: the bytes up to the first zero byte.
std::string DeliveredText(std::string_view block);

// The names of a CF_HDROP block in order; empty names are skipped.
std::vector<std::string> HDropNames(std::string_view block);
std::string MakeHDrop(const std::vector<std::string>& paths);

// The name of the first descriptor of a FileGroupDescriptor block, without its
// extension; empty when the block holds no descriptor or ends before the name.
std::string FileGroupDescriptorName(std::string_view block);

// An HTML Format block split into lines (CR, LF or CR LF end a line).
std::vector<std::string> SplitLines(std::string_view text);
// The source URL of an HTML Format block: the value of its SourceURL line, which the
// format puts at line 7 (counted from 0); empty when the block has no such line.
std::string HtmlSourceURL(const std::vector<std::string>& lines);
// An HTML Format block around html, with the byte offsets of its header filled in;
// the SourceURL line is written only when sourceURL is not empty.
std::string MakeHtmlFormatBlock(std::string_view html, std::string_view sourceURL);

// The local path a file: URL names, with its percent-escapes decoded byte for byte;
// nothing for any other URL, a file: URL on another host, or one that decodes to a
// name no file can have (relative, or holding a zero byte).
std::optional<std::string> LocalPathFromFileURL(std::string_view url);
// The URLs of a text/uri-list, in order (comment and blank lines left out).
std::vector<std::string> UriListEntries(std::string_view uriList);

}  // namespace dorix
