/*
 * Fuzzes drag and drop: the input is cut into typed blocks served by a MimeSource and wrapped in a
 * MimeDataObject. A target is taken through enter, over and drop in that order, and then each
 * rule's format is fetched and fed to the parsing helpers.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drop/DropTarget.h"
#include "drop/MimeDropData.h"

// Any bytes as the data of a desktop drag, answered and dropped on a target with
// every event assigned: no crash, no read past a block, no hang.
namespace {

const char* const kTypes[] = {"text/uri-list", "text/x-moz-url", "text/x-moz-url-priv", "text/html",
                              "text/plain",    "image/png",      "FileGroupDescriptor", "Netscape Bookmark"};

class BytesSource : public dorix::MimeSource {
 public:
  // Records of one type byte, a two-byte length and that many bytes.
  BytesSource(const uint8_t* data, size_t size) {
    size_t at = 0;
    // Fewer than three leftover bytes cannot form a header and are ignored.
    while (at + 3 <= size) {
      // Any byte picks a type, modulo the table's eight entries.
      const std::string type = kTypes[data[at] % std::size(kTypes)];
      // Little-endian: bytes 0x05 0x01 give 261.
      size_t length = data[at + 1] | data[at + 2] << 8;
      at += 3;
      // A length running past the end is cut to the bytes left; at never exceeds size here, so
      // size - at cannot wrap.
      if (length > size - at) length = size - at;
      parts_.emplace_back(type, std::string(reinterpret_cast<const char*>(data + at), length));
      at += length;
    }
  }
  std::vector<std::string> Formats() const override {
    std::vector<std::string> formats;
    for (const auto& part : parts_) formats.push_back(part.first);
    return formats;
  }
  std::optional<std::string> Data(const std::string& mimeType) const override {
    for (const auto& part : parts_) {
      // With repeated types, the first block wins.
      if (part.first == mimeType) return part.second;
    }
    return std::nullopt;
  }

 private:
  std::vector<std::pair<std::string, std::string>> parts_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dorix;
  size_t seen = 0;
  DropEvents events;
  events.OnDropFiles = [&](DragDropTarget*, const std::vector<std::string>& names) { seen += names.size(); };
  DragDropTarget target(events);
  auto object = std::make_shared<MimeDataObject>(std::make_unique<BytesSource>(data, size));
  DropEffect effect = deCopy | deMove | deLink;
  target.DragEnter(object);
  target.DragOver(effect);
  target.Drop();
  for (const ClipFormatRule& rule : DropFormatRules()) {
    if (std::optional<std::string> block = object->GetData(rule.Format)) {
      seen += DeliveredText(*block).size() + FileGroupDescriptorName(*block).size() +
              HtmlSourceURL(SplitLines(*block)).size() + HDropNames(*block).size();
    }
  }
  // Counts from every helper feed the return value, so their results count as used.
  return seen == SIZE_MAX;
}
