/*
 * Answers the drop target's clipboard-format questions from a drag's MIME types. Types are read
 * once at construction and matched on their lower-cased bare form. text/uri-list is parsed once
 * into local file paths and other URLs, and Offers and GetData both reuse that split. GetData
 * checks Offers first, so each branch can dereference the lookup it relies on.
 */
#include "drop/MimeDropData.h"

#include "base/FileName.h"

namespace dorix {

namespace {

const std::string kUriList = "text/uri-list";
const std::string kMozURL = "text/x-moz-url";
const std::string kMozSourceURL = "text/x-moz-url-priv";
const std::string kHtml = "text/html";
const std::string kPlainText = "text/plain";

// A type without its parameters ("text/plain;charset=utf-8" is text/plain), lower-cased.
std::string BareType(const std::string& mimeType) {
  // Example: "Text/HTML ; charset=utf-8" is cut to "Text/HTML ", trimmed of trailing blanks to
  // "Text/HTML" and lowered to "text/html". An all-blank type becomes empty.
  std::string bare = mimeType.substr(0, mimeType.find(';'));
  const size_t last = bare.find_last_not_of(" \t");
  bare.erase(last == std::string::npos ? 0 : last + 1);
  return LowerAscii(bare);
}

std::string FirstLine(const std::string& text) {
  const std::vector<std::string> lines = SplitLines(DeliveredText(text));
  return lines.empty() ? std::string() : lines.front();
}

}  // namespace

MimeDataObject::MimeDataObject(std::unique_ptr<const MimeSource> source)
    : source_(std::move(source)), formats_(source_ ? source_->Formats() : std::vector<std::string>()) {}

std::optional<std::string> MimeDataObject::FindFormat(const std::string& mimeType) const {
  const std::string wanted = LowerAscii(mimeType);
  for (const std::string& f : formats_) {
    if (BareType(f) == wanted) return f;
  }
  return std::nullopt;
}

std::optional<std::string> MimeDataObject::FirstImageFormat() const {
  for (const std::string& f : formats_) {
    if (BareType(f).starts_with("image/")) return f;
  }
  return std::nullopt;
}

const MimeDataObject::UriList& MimeDataObject::Uris() const {
  if (uris_) return *uris_;
  // Emplaced before reading, so a drag without a usable uri-list caches an empty result and is not
  // read again on the next DragOver.
  uris_.emplace();
  const std::optional<std::string> format = FindFormat(kUriList);
  const std::optional<std::string> text = format ? source_->Data(*format) : std::nullopt;
  if (!text) return *uris_;
  for (std::string& url : UriListEntries(DeliveredText(*text))) {
    // Whatever converts to a local path counts as a file; any URL it does not convert stays in
    // Others.
    if (std::optional<std::string> path = LocalPathFromFileURL(url)) {
      uris_->Files.push_back(std::move(*path));
    } else {
      uris_->Others.push_back(std::move(url));
    }
  }
  return *uris_;
}

bool MimeDataObject::Offers(ClipFormat format) const {
  switch (format) {
    case ClipFormat::UniformResourceLocator:
      // A URL is offered from text/x-moz-url or from a uri-list entry that is not a file. A pure
      // file drag without x-moz-url therefore does not offer it.
      return FindFormat(kMozURL) || !Uris().Others.empty();
    case ClipFormat::FileGroupDescriptor:
    case ClipFormat::NetscapeBookmark:
      return FindFormat(DropFormatRule(format).Name).has_value();
    case ClipFormat::FileName:
    case ClipFormat::HDrop:
      return !Uris().Files.empty();
    case ClipFormat::HTMLFormat:
      return FindFormat(kHtml).has_value();
    case ClipFormat::Text:
      return FindFormat(kPlainText).has_value();
    case ClipFormat::Dib:
      return FirstImageFormat().has_value();
  }
  return false;
}

std::optional<std::string> MimeDataObject::GetData(ClipFormat format) const {
  if (!Offers(format)) return std::nullopt;
  switch (format) {
    case ClipFormat::UniformResourceLocator:
      if (const std::optional<std::string> moz = FindFormat(kMozURL)) {
        // When the x-moz-url data cannot be read, the first non-file URI is used instead, if there
        // is one.
        if (const std::optional<std::string> text = source_->Data(*moz)) return FirstLine(*text);
      }
      if (Uris().Others.empty()) return std::nullopt;
      return Uris().Others.front();
    case ClipFormat::FileGroupDescriptor:
    case ClipFormat::NetscapeBookmark:
      return source_->Data(*FindFormat(DropFormatRule(format).Name));
    case ClipFormat::FileName:
      // Only the first path; HDrop carries them all.
      return Uris().Files.front();
    case ClipFormat::HDrop:
      return MakeHDrop(Uris().Files);
    case ClipFormat::HTMLFormat: {
      const std::optional<std::string> html = source_->Data(*FindFormat(kHtml));
      if (!html) return std::nullopt;
      std::string sourceURL;
      if (const std::optional<std::string> priv = FindFormat(kMozSourceURL)) {
        // A missing or unreadable source address leaves SourceURL empty rather than failing the
        // HTML block.
        sourceURL = FirstLine(source_->Data(*priv).value_or(std::string()));
      }
      return MakeHtmlFormatBlock(DeliveredText(*html), sourceURL);
    }
    case ClipFormat::Text:
      return source_->Data(*FindFormat(kPlainText));
    case ClipFormat::Dib:
      return source_->Data(*FirstImageFormat());
  }
  return std::nullopt;
}

}  // namespace dorix
