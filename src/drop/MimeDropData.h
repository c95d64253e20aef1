#pragma once

// The drag data of a desktop drag (MIME types and their bytes) answered as the
// clipboard formats the drop target asks for:
//   FileName, CF_HDROP       the file: URLs of text/uri-list, as local paths
//   UniformResourceLocator   text/x-moz-url, else the first other URL of text/uri-list
//   HTML Format              text/html, wrapped in the format's header; its SourceURL
//                            is the page address a browser gives as text/x-moz-url-priv
//   CF_TEXT                  text/plain
//   CF_DIB                   the bytes of the first image/* type
//   FileGroupDescriptor, Netscape Bookmark   custom types of these very names
// A file manager's drag (text/uri-list of file: URLs, often with text/plain) thus
// offers FileName and CF_HDROP.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drop/DropFormats.h"

namespace dorix {

class MimeSource {
 public:
  virtual ~MimeSource() = default;
  virtual std::vector<std::string> Formats() const = 0;
  // The bytes of one type; nothing when the drag does not hold it. Texts (text/plain,
  // text/html, text/x-moz-url, text/x-moz-url-priv) come as UTF-8.
  virtual std::optional<std::string> Data(const std::string& mimeType) const = 0;
};

class MimeDataObject : public DropDataObject {
 public:
  explicit MimeDataObject(std::unique_ptr<const MimeSource> source);

  bool Offers(ClipFormat format) const override;
  std::optional<std::string> GetData(ClipFormat format) const override;

 private:
  struct UriList {
    std::vector<std::string> Files;   // local paths of the file: URLs
    std::vector<std::string> Others;  // every other URL
  };
  // Read once: DragOver asks on every mouse move.
  const UriList& Uris() const;
  std::optional<std::string> FindFormat(const std::string& mimeType) const;
  std::optional<std::string> FirstImageFormat() const;

  std::unique_ptr<const MimeSource> source_;
  std::vector<std::string> formats_;
  mutable std::optional<UriList> uris_;
};

}  // namespace dorix
