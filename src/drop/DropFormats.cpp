/*
 * Holds the table of drop formats in search order, and the byte-level readers and writers for the
 * blocks some formats carry: zero-separated file lists, file group descriptors, HTML Format blocks
 * with their offset header, file: URLs and uri-lists. Every function takes string views and
 * returns new strings or vectors. The only call out to the system is IsLocalHost, which asks
 * gethostname when a file: URL names a host.
 */
#include "drop/DropFormats.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace dorix {

namespace {

// The order is the order of the search: the five registered formats, then the
// three standard ones.
constexpr std::array<ClipFormatRule, 8> kRules{{
    {ClipFormat::UniformResourceLocator, "UniformResourceLocator", deLink, dtURL},
    {ClipFormat::FileGroupDescriptor, "FileGroupDescriptor", deNone, 0},
    {ClipFormat::NetscapeBookmark, "Netscape Bookmark", deLink, dtURL},
    {ClipFormat::FileName, "FileName", deCopy, dtFiles},
    {ClipFormat::HTMLFormat, "HTML Format", deCopy, dtHTML},
    {ClipFormat::Text, "CF_TEXT", deCopy, dtText},
    {ClipFormat::Dib, "CF_DIB", deCopy, dtPicture},
    {ClipFormat::HDrop, "CF_HDROP", deNone, 0},
}};

// A file group descriptor block: a 4-byte count, then descriptors whose fixed
// fields take 72 bytes before a 260-byte file name.
constexpr size_t kDescriptorNameOffset = 4 + 72;
constexpr size_t kDescriptorNameSize = 260;

constexpr std::string_view kSourceURLKey = "SourceURL:";
constexpr size_t kSourceURLLine = 7;

// ASCII only and independent of locale; bytes of UTF-8 sequences pass unchanged.
char LowerChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerChar(text[i]) != LowerChar(prefix[i])) return false;
  }
  return true;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = LowerChar(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsLocalHost(std::string_view host) {
  if (host.empty() || SameIgnoringCase(host, "localhost")) return true;
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return false;
  return SameIgnoringCase(host, name);
}

}  // namespace

std::span<const ClipFormatRule> DropFormatRules() {
  return kRules;
}

const ClipFormatRule& DropFormatRule(ClipFormat format) {
  // The result is dereferenced unchecked, which relies on every ClipFormat having a row in kRules.
  return *std::find_if(kRules.begin(), kRules.end(),
                       [format](const ClipFormatRule& r) { return r.Format == format; });
}

std::string DeliveredText(std::string_view block) {
  // With no zero byte, find gives npos and the whole block is kept.
  return std::string(block.substr(0, block.find('\0')));
}

std::vector<std::string> HDropNames(std::string_view block) {
  std::vector<std::string> names;
  size_t start = 0;
  // For "a\0\0b" the result is "a" and "b": the empty name between the zeros is skipped, and a
  // last name without its zero is still kept.
  while (start < block.size()) {
    size_t end = block.find('\0', start);
    if (end == std::string_view::npos) end = block.size();
    if (end > start) names.emplace_back(block.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::string MakeHDrop(const std::vector<std::string>& paths) {
  std::string block;
  // Each path is followed by one zero and nothing closes the list; an empty list gives an empty
  // string.
  for (const std::string& p : paths) {
    block += p;
    block += '\0';
  }
  return block;
}

std::string FileGroupDescriptorName(std::string_view block) {
  // At least one byte of the name must follow the count and the fixed fields.
  if (block.size() <= kDescriptorNameOffset) return {};
  const auto* b = reinterpret_cast<const unsigned char*>(block.data());
  // The count is little-endian; b[3] is widened first so that shifting it by 24 cannot overflow an
  // int.
  const uint32_t count = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  if (count == 0) return {};
  // The name field is fixed in size: an unterminated name must not run on into
  // the next descriptor.
  const std::string name = DeliveredText(block.substr(kDescriptorNameOffset, kDescriptorNameSize));
  // Only the last extension goes: "photo.tar.gz" gives "photo.tar", a name without a dot is
  // returned whole, and ".profile" gives an empty name.
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one line end, and a lone CR or LF as one each: "a\r\nb\n\nc" gives "a", "b",
    // "" and "c". A final line end adds no empty line.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::string HtmlSourceURL(const std::vector<std::string>& lines) {
  // A block with fewer lines, or another key on that line, names no source: a
  // value read from elsewhere would be a piece of the page, not its address.
  if (lines.size() <= kSourceURLLine) return {};
  const std::string& line = lines[kSourceURLLine];
  if (!StartsWithIgnoringCase(line, kSourceURLKey)) return {};
  // The value is taken as it stands, with no trimming.
  return line.substr(kSourceURLKey.size());
}

std::string MakeHtmlFormatBlock(std::string_view html, std::string_view sourceURL) {
  // Cut at the first CR, LF or zero byte (the view of length 3 includes the zero), so the URL
  // cannot add lines to the header.
  sourceURL = sourceURL.substr(0, sourceURL.find_first_of(std::string_view("\r\n\0", 3)));
  auto header = [&](size_t start, size_t end) {
    char numbers[200];
    std::snprintf(numbers, sizeof numbers,
                  "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
                  "EndFragment:%010zu\r\nStartSelection:%010zu\r\nEndSelection:%010zu\r\n",
                  start, end, start, end, start, end);
    std::string h = numbers;
    if (!sourceURL.empty()) h.append(kSourceURLKey).append(sourceURL).append("\r\n");
    return h;
  };
  // Every offset is written with ten digits, so the header's length does not depend on them.
  const size_t start = header(0, 0).size();
  std::string block = header(start, start + html.size());
  block.append(html);
  return block;
}

std::optional<std::string> LocalPathFromFileURL(std::string_view url) {
  if (!StartsWithIgnoringCase(url, "file:")) return std::nullopt;
  // "file:" is five characters.
  std::string_view rest = url.substr(5);
  // The query and fragment are cut off before decoding, so an escaped "%23" stays part of the
  // name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    const size_t slash = rest.find('/', 2);
    if (slash == std::string_view::npos || !IsLocalHost(rest.substr(2, slash - 2))) return std::nullopt;
    rest = rest.substr(slash);
  }
  std::string path;
  path.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    // Two hex digits must follow the '%': "%20" becomes a space, while a "%2" at the end is copied
    // as it stands.
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  // The decoded path must be absolute; "file:tmp/x" is refused, and "%00" decodes to a zero byte
  // and is refused too.
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::vector<std::string> UriListEntries(std::string_view uriList) {
  std::vector<std::string> entries;
  for (std::string& line : SplitLines(uriList)) {
    const size_t first = line.find_first_not_of(" \t");
    // Blank lines and lines starting with '#' are skipped; spaces and tabs around each entry are
    // trimmed.
    if (first == std::string::npos || line[first] == '#') continue;
    const size_t last = line.find_last_not_of(" \t");
    entries.push_back(line.substr(first, last - first + 1));
  }
  return entries;
}

}  // namespace dorix
