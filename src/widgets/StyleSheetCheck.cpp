/*
 * Screens a skin file before use: IsUtf8 checks the bytes as UTF-8 sequences, then
 * IsUsableStyleSheet scans once, skipping comments and quoted strings so braces inside them are
 * not counted, while tracking brace depth and top-level blocks.
 */
#include "widgets/StyleSheetCheck.h"

#include <cstdint>

namespace dorix::widgets {

namespace {

bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<uint8_t>(text[i]);
    size_t extra = 0;
    uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // The whole sequence must fit: a lead byte wanting three continuation bytes with two left
    // fails.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<uint8_t>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin by length catches overlong forms, such as a two-byte form of a value below 0x80.
    if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

bool IsUsableStyleSheet(std::string_view text) {
  if (text.find('\0') != std::string_view::npos || !IsUtf8(text)) return false;
  int depth = 0;
  int rules = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t close = text.find("*/", i + 2);
      if (close == std::string_view::npos) return false;
      // i lands on the closing '/', and the loop's ++i steps past it.
      i = close + 1;
    } else if (c == '"' || c == '\'') {
      const size_t close = text.find(c, i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == '{') {
      // Only a block opened at depth 0 counts as a rule: "a{b{}}" counts one.
      if (++depth == 1) ++rules;
    } else if (c == '}') {
      if (--depth < 0) return false;
    }
  }
  // Text of comments alone, or with a brace left open, fails.
  return depth == 0 && rules > 0;
}

}  // namespace dorix::widgets
