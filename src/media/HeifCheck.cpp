#include "media/HeifCheck.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "media/Decoders.h"

namespace dorix {

namespace {

// Coded pictures are padded to whole blocks (HEVC's coding units, AV1's superblocks),
// so a stream may declare a little more than the image it makes.
constexpr int64_t kBlockPadding = 256;

constexpr uint32_t Fourcc(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
         uint8_t(t[3]);
}

// A bounded view of bytes; every read past its end yields zeros and marks it bad.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Good() const { return good_; }
  size_t Left() const { return good_ ? size_ - at_ : 0; }
  const uint8_t* Here() const { return data_ + at_; }
  uint64_t Read(int bytes) {
    if (bytes < 0 || static_cast<size_t>(bytes) > Left()) {
      good_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | data_[at_++];
    return v;
  }
  void Skip(size_t bytes) {
    if (bytes > Left())
      good_ = false;
    else
      at_ += bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool good_ = true;
};

// Bits of a header, most significant first.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Good() const { return good_; }
  uint64_t Bits(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
      if (bit_ >= size_ * 8) {
        good_ = false;
        return 0;
      }
      v = v << 1 | ((data_[bit_ / 8] >> (7 - bit_ % 8)) & 1);
      ++bit_;
    }
    return v;
  }
  // Exp-Golomb, as HEVC writes unsigned values.
  uint64_t Ue() {
    int zeros = 0;
    while (good_ && Bits(1) == 0)
      if (++zeros > 32) good_ = false;
    return good_ ? (uint64_t{1} << zeros) - 1 + Bits(zeros) : 0;
  }
  // AV1's uvlc.
  uint64_t Uvlc() { return Ue(); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t bit_ = 0;
  bool good_ = true;
};

struct Box {
  uint32_t type = 0;
  const uint8_t* body = nullptr;
  size_t size = 0;
};

// The boxes directly inside [data, data + size).
std::vector<Box> Children(const uint8_t* data, size_t size) {
  std::vector<Box> boxes;
  Reader r(data, size);
  while (r.Left() >= 8) {
    const uint8_t* start = r.Here();
    const size_t left = r.Left();
    uint64_t length = r.Read(4);
    const auto type = static_cast<uint32_t>(r.Read(4));
    size_t header = 8;
    if (length == 1) {
      length = r.Read(8);
      header = 16;
    } else if (length == 0) {
      length = left;
    }
    if (!r.Good() || length < header || length > left) break;
    boxes.push_back({type, start + header, static_cast<size_t>(length - header)});
    r.Skip(static_cast<size_t>(length - header));
  }
  return boxes;
}

const Box* Find(const std::vector<Box>& boxes, uint32_t type) {
  for (const Box& b : boxes)
    if (b.type == type) return &b;
  return nullptr;
}

struct Extent {
  int method = 0;  // 0: offsets in the file; 1: in the idat box
  uint64_t offset = 0, length = 0;
};

struct Item {
  uint32_t type = 0;
  std::vector<Extent> extents;
  std::vector<int> properties;        // indices into ipco, from 1
  std::vector<uint32_t> tiles;        // dimg: the images a grid or overlay is made of
  std::vector<uint32_t> auxiliaries;  // auxl: the images that are this one's alpha (or depth)
};

using Items = std::map<uint32_t, Item>;

// The primary item's id, or 0 when the file names none.
uint32_t ReadPrimary(const Box& pitm) {
  Reader r(pitm.body, pitm.size);
  const auto version = r.Read(1);
  r.Skip(3);
  const auto id = static_cast<uint32_t>(r.Read(version == 0 ? 2 : 4));
  return r.Good() ? id : 0;
}

// The references the decoder follows from the primary image: its tiles, and the
// auxiliary images (alpha) that point at it.
void ReadReferences(const Box& iref, Items& items) {
  Reader r(iref.body, iref.size);
  const auto version = r.Read(1);
  r.Skip(3);
  if (!r.Good()) return;
  const int idBytes = version == 0 ? 2 : 4;
  for (const Box& reference : Children(r.Here(), r.Left())) {
    const bool tiles = reference.type == Fourcc("dimg"), auxiliary = reference.type == Fourcc("auxl");
    if (!tiles && !auxiliary) continue;
    Reader e(reference.body, reference.size);
    const auto from = static_cast<uint32_t>(e.Read(idBytes));
    const auto count = e.Read(2);
    for (uint64_t i = 0; i < count && e.Good(); ++i) {
      const auto to = static_cast<uint32_t>(e.Read(idBytes));
      if (!e.Good()) break;
      if (tiles)
        items[from].tiles.push_back(to);
      else
        items[to].auxiliaries.push_back(from);
    }
  }
}

// The items decoded to show the primary image: itself, what it is made of, and the
// auxiliary images of those; every other item (thumbnails, other pictures of a
// burst) is never decoded.
std::set<uint32_t> DrawnItems(uint32_t primary, const Items& items) {
  std::set<uint32_t> drawn;
  std::vector<uint32_t> next{primary};
  while (!next.empty()) {
    const uint32_t id = next.back();
    next.pop_back();
    if (!drawn.insert(id).second) continue;
    const auto it = items.find(id);
    if (it == items.end()) continue;
    next.insert(next.end(), it->second.tiles.begin(), it->second.tiles.end());
    next.insert(next.end(), it->second.auxiliaries.begin(), it->second.auxiliaries.end());
  }
  return drawn;
}

void ReadItemInfos(const Box& iinf, Items& items) {
  Reader r(iinf.body, iinf.size);
  const auto version = r.Read(1);
  r.Skip(3);
  r.Skip(version == 0 ? 2 : 4);
  if (!r.Good()) return;
  for (const Box& infe : Children(r.Here(), r.Left())) {
    if (infe.type != Fourcc("infe")) continue;
    Reader e(infe.body, infe.size);
    const auto v = e.Read(1);
    e.Skip(3);
    if (v < 2) continue;
    const auto id = static_cast<uint32_t>(e.Read(v == 2 ? 2 : 4));
    e.Skip(2);
    const auto type = static_cast<uint32_t>(e.Read(4));
    if (e.Good()) items[id].type = type;
  }
}

void ReadLocations(const Box& iloc, Items& items) {
  Reader r(iloc.body, iloc.size);
  const auto version = r.Read(1);
  r.Skip(3);
  const auto sizes = r.Read(2);
  const int offsetSize = int(sizes >> 12 & 15), lengthSize = int(sizes >> 8 & 15),
            baseSize = int(sizes >> 4 & 15), indexSize = version >= 1 ? int(sizes & 15) : 0;
  const auto count = r.Read(version < 2 ? 2 : 4);
  for (uint64_t i = 0; i < count && r.Good(); ++i) {
    const auto id = static_cast<uint32_t>(r.Read(version < 2 ? 2 : 4));
    const int method = version >= 1 ? int(r.Read(2) & 15) : 0;
    r.Skip(2);  // data reference
    const uint64_t base = r.Read(baseSize);
    const auto extents = r.Read(2);
    for (uint64_t k = 0; k < extents && r.Good(); ++k) {
      r.Read(indexSize);
      const uint64_t offset = r.Read(offsetSize), length = r.Read(lengthSize);
      if (r.Good()) items[id].extents.push_back({method, base + offset, length});
    }
  }
}

void ReadAssociations(const Box& ipma, Items& items) {
  Reader r(ipma.body, ipma.size);
  const auto version = r.Read(1);
  const auto flags = r.Read(3);
  const auto count = r.Read(4);
  for (uint64_t i = 0; i < count && r.Good(); ++i) {
    const auto id = static_cast<uint32_t>(r.Read(version < 1 ? 2 : 4));
    const auto associations = r.Read(1);
    for (uint64_t k = 0; k < associations && r.Good(); ++k) {
      const int index = (flags & 1) ? int(r.Read(2) & 0x7fff) : int(r.Read(1) & 0x7f);
      if (r.Good()) items[id].properties.push_back(index);
    }
  }
}

// Where an extent's bytes lie: the file itself, or the idat box; null for what neither
// holds.
struct Store {
  const uint8_t* base = nullptr;
  size_t size = 0;
};

Store StoreOf(const Extent& e, const uint8_t* file, size_t fileSize, const Box* idat) {
  if (e.method == 0) return {file, fileSize};
  if (e.method == 1 && idat) return {idat->body, idat->size};
  return {};
}

// The bytes an extent declares; a length of 0 means to the end of its store. An extent
// that does not lie within its store declares more than the file holds.
uint64_t DeclaredLength(const Extent& e, Store store, size_t fileSize) {
  if (!store.base || e.offset > store.size) return uint64_t{fileSize} + 1;
  return e.length ? e.length : store.size - e.offset;
}

// Whether every item's data together fits in the file. Each extent may name the whole
// file, and an item may have many: libheif puts them together for every image it
// decodes and every metadata item it reads while it opens the file, so a small file of
// many such items would cost hours and gigabytes. Data that is really there takes its
// bytes of the file once.
bool DataFitsFile(const Items& items, const uint8_t* file, size_t fileSize, const Box* idat) {
  uint64_t total = 0;
  for (const auto& [id, item] : items)
    for (const Extent& e : item.extents) {
      total += std::min<uint64_t>(DeclaredLength(e, StoreOf(e, file, fileSize, idat), fileSize),
                                  uint64_t{fileSize} + 1);
      if (total > fileSize) return false;
    }
  return true;
}

// An item's data, its extents put together; nothing when they do not lie within the
// file or the idat box they point into.
std::optional<std::vector<uint8_t>> ItemData(const Item& item, const uint8_t* file, size_t fileSize,
                                             const Box* idat) {
  std::vector<uint8_t> bytes;
  for (const Extent& e : item.extents) {
    const Store store = StoreOf(e, file, fileSize, idat);
    const uint64_t length = DeclaredLength(e, store, fileSize);
    if (!store.base || e.offset > store.size || length > store.size - e.offset) return std::nullopt;
    bytes.insert(bytes.end(), store.base + e.offset, store.base + e.offset + length);
  }
  return bytes;
}

// An HEVC NAL unit without its emulation prevention bytes, as far as a header reaches.
std::vector<uint8_t> Unescaped(const uint8_t* nal, size_t size) {
  std::vector<uint8_t> rbsp;
  const size_t end = std::min<size_t>(size, 512);
  for (size_t i = 0; i < end; ++i) {
    if (i >= 2 && nal[i] == 3 && nal[i - 1] == 0 && nal[i - 2] == 0) continue;
    rbsp.push_back(nal[i]);
  }
  return rbsp;
}

struct Size {
  int64_t width = 0, height = 0;
};

// The picture size of an HEVC sequence parameter set NAL unit (its two header bytes
// first).
std::optional<Size> SpsSize(const uint8_t* nal, size_t size) {
  if (size < 3 || ((nal[0] >> 1) & 0x3f) != 33) return std::nullopt;
  const std::vector<uint8_t> rbsp = Unescaped(nal + 2, size - 2);
  BitReader b(rbsp.data(), rbsp.size());
  b.Bits(4);  // video parameter set
  const int subLayers = int(b.Bits(3));
  b.Bits(1);
  b.Bits(96);  // the general profile, tier and level
  bool profile[8] = {}, level[8] = {};
  for (int i = 0; i < subLayers; ++i) profile[i] = b.Bits(1), level[i] = b.Bits(1);
  if (subLayers > 0)
    for (int i = subLayers; i < 8; ++i) b.Bits(2);
  for (int i = 0; i < subLayers; ++i) b.Bits((profile[i] ? 88 : 0) + (level[i] ? 8 : 0));
  b.Ue();                      // its own id
  if (b.Ue() == 3) b.Bits(1);  // chroma format; separate colour planes
  const Size s{int64_t(b.Ue()), int64_t(b.Ue())};
  if (!b.Good()) return std::nullopt;
  return s;
}

// Every sequence parameter set of an hvcC box and of the item's length-prefixed NAL
// units.
std::vector<Size> HevcSizes(const Box* hvcC, const std::vector<uint8_t>& data) {
  std::vector<Size> sizes;
  int lengthSize = 4;
  if (hvcC && hvcC->size >= 23) {
    lengthSize = (hvcC->body[21] & 3) + 1;
    Reader r(hvcC->body + 22, hvcC->size - 22);
    const auto arrays = r.Read(1);
    for (uint64_t a = 0; a < arrays && r.Good(); ++a) {
      r.Read(1);
      const auto nalus = r.Read(2);
      for (uint64_t n = 0; n < nalus && r.Good(); ++n) {
        const auto length = static_cast<size_t>(r.Read(2));
        if (length > r.Left()) break;
        if (auto s = SpsSize(r.Here(), length)) sizes.push_back(*s);
        r.Skip(length);
      }
    }
  }
  Reader r(data.data(), data.size());
  while (r.Left() > static_cast<size_t>(lengthSize)) {
    const auto length = static_cast<size_t>(r.Read(lengthSize));
    if (!r.Good() || length > r.Left()) break;
    if (auto s = SpsSize(r.Here(), length)) sizes.push_back(*s);
    r.Skip(length);
  }
  return sizes;
}

uint64_t Leb128(Reader& r) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) {
    const auto byte = r.Read(1);
    v |= (byte & 0x7f) << (7 * i);
    if (!(byte & 0x80)) break;
  }
  return v;
}

// The largest frame an AV1 sequence header OBU's payload allows.
std::optional<Size> SequenceHeaderSize(const uint8_t* payload, size_t size) {
  BitReader b(payload, size);
  b.Bits(3);  // profile
  b.Bits(1);  // still picture
  if (b.Bits(1)) {
    b.Bits(5);  // reduced header: one level
  } else {
    bool decoderModel = false;
    int delayBits = 0;
    if (b.Bits(1)) {  // timing info
      b.Bits(64);
      if (b.Bits(1)) b.Uvlc();
      decoderModel = b.Bits(1);
      if (decoderModel) {
        delayBits = int(b.Bits(5)) + 1;
        b.Bits(32 + 5 + 5);
      }
    }
    const bool displayDelay = b.Bits(1);
    const int points = int(b.Bits(5)) + 1;
    for (int i = 0; i < points && b.Good(); ++i) {
      b.Bits(12);
      if (b.Bits(5) > 7) b.Bits(1);
      if (decoderModel && b.Bits(1)) b.Bits(2 * delayBits + 1);
      if (displayDelay && b.Bits(1)) b.Bits(4);
    }
  }
  const int widthBits = int(b.Bits(4)) + 1, heightBits = int(b.Bits(4)) + 1;
  const Size s{int64_t(b.Bits(widthBits)) + 1, int64_t(b.Bits(heightBits)) + 1};
  if (!b.Good()) return std::nullopt;
  return s;
}

// Every sequence header among OBUs written one after another, each with its size.
void ObuSizes(const uint8_t* data, size_t size, std::vector<Size>& sizes) {
  Reader r(data, size);
  while (r.Left() > 0) {
    const auto header = r.Read(1);
    if (header & 4) r.Read(1);  // extension
    const uint64_t length = (header & 2) ? Leb128(r) : r.Left();
    if (!r.Good() || length > r.Left()) break;
    if ((header >> 3 & 15) == 1)
      if (auto s = SequenceHeaderSize(r.Here(), static_cast<size_t>(length))) sizes.push_back(*s);
    r.Skip(static_cast<size_t>(length));
  }
}

std::vector<Size> Av1Sizes(const Box* av1C, const std::vector<uint8_t>& data) {
  std::vector<Size> sizes;
  if (av1C && av1C->size > 4) ObuSizes(av1C->body + 4, av1C->size - 4, sizes);
  ObuSizes(data.data(), data.size(), sizes);
  return sizes;
}

bool WithinLimit(Size s) {
  return s.width > 0 && s.height > 0 && s.width <= kMaxPicturePixels && s.height <= kMaxPicturePixels &&
         s.width * s.height <= kMaxPicturePixels;
}

std::string TooLarge(Size s) {
  return "a picture in the file declares " + std::to_string(s.width) + " x " + std::to_string(s.height) +
         " pixels";
}

// The output size a grid or overlay item's data declares.
std::optional<Size> DerivedSize(uint32_t type, const std::vector<uint8_t>& data) {
  Reader r(data.data(), data.size());
  r.Read(1);  // version
  const bool wide = r.Read(1) & 1;
  if (type == Fourcc("grid"))
    r.Skip(2);
  else
    r.Skip(8);  // the overlay's fill colour
  const Size s{int64_t(r.Read(wide ? 4 : 2)), int64_t(r.Read(wide ? 4 : 2))};
  if (!r.Good()) return std::nullopt;
  return s;
}

}  // namespace

std::string CheckHeifCodedSizes(const uint8_t* file, size_t size) {
  const std::vector<Box> top = Children(file, size);
  const Box* meta = Find(top, Fourcc("meta"));
  if (!meta || meta->size < 4) return {};
  const std::vector<Box> inMeta = Children(meta->body + 4, meta->size - 4);
  Items items;
  if (const Box* iinf = Find(inMeta, Fourcc("iinf"))) ReadItemInfos(*iinf, items);
  if (const Box* iloc = Find(inMeta, Fourcc("iloc"))) ReadLocations(*iloc, items);
  if (const Box* iref = Find(inMeta, Fourcc("iref"))) ReadReferences(*iref, items);
  const Box* pitm = Find(inMeta, Fourcc("pitm"));
  const uint32_t primary = pitm ? ReadPrimary(*pitm) : 0;
  const Box* idat = Find(inMeta, Fourcc("idat"));
  if (!DataFitsFile(items, file, size, idat)) return "the items declare more data than the file holds";
  // Without a primary image libheif shows nothing and says so.
  if (primary == 0) return {};
  const std::set<uint32_t> drawn = DrawnItems(primary, items);
  std::vector<Box> properties;
  if (const Box* iprp = Find(inMeta, Fourcc("iprp"))) {
    const std::vector<Box> inIprp = Children(iprp->body, iprp->size);
    if (const Box* ipco = Find(inIprp, Fourcc("ipco"))) properties = Children(ipco->body, ipco->size);
    for (const Box& b : inIprp)
      if (b.type == Fourcc("ipma")) ReadAssociations(b, items);
  }

  for (const uint32_t id : drawn) {
    const auto found = items.find(id);
    if (found == items.end()) continue;
    const Item& item = found->second;
    const Box *ispe = nullptr, *hvcC = nullptr, *av1C = nullptr;
    for (int index : item.properties) {
      if (index < 1 || static_cast<size_t>(index) > properties.size()) continue;
      const Box& p = properties[static_cast<size_t>(index) - 1];
      if (p.type == Fourcc("ispe")) ispe = &p;
      if (p.type == Fourcc("hvcC")) hvcC = &p;
      if (p.type == Fourcc("av1C")) av1C = &p;
    }
    std::optional<Size> extent;
    if (ispe && ispe->size >= 12) {
      Reader r(ispe->body + 4, 8);
      extent = Size{int64_t(r.Read(4)), int64_t(r.Read(4))};
      CheckPictureSize(extent->width, extent->height);
    }
    const bool hevc = item.type == Fourcc("hvc1"), av1 = item.type == Fourcc("av01");
    const bool derived = item.type == Fourcc("grid") || item.type == Fourcc("iovl");
    if (!hevc && !av1 && !derived) continue;
    // libheif reads such data regardless (past the end of idat, into what follows).
    const std::optional<std::vector<uint8_t>> bytes = ItemData(item, file, size, idat);
    if (!bytes) return "a picture's data lies outside the file";
    const std::vector<uint8_t>& data = *bytes;
    if (derived) {
      const auto s = DerivedSize(item.type, data);
      if (!s) continue;
      if (!WithinLimit(*s)) return TooLarge(*s);
      // The picture a grid or overlay makes is the size its ispe says (libheif writes
      // the ispe of a turned grid turned as well).
      const bool same = extent && s->width == extent->width && s->height == extent->height;
      const bool turned = extent && s->width == extent->height && s->height == extent->width;
      if (extent && !same && !turned)
        return "a grid of " + std::to_string(s->width) + " x " + std::to_string(s->height) +
               " makes an image of " + std::to_string(extent->width) + " x " + std::to_string(extent->height);
      continue;
    }
    for (const Size& coded : hevc ? HevcSizes(hvcC, data) : Av1Sizes(av1C, data)) {
      if (!WithinLimit(coded)) return TooLarge(coded);
      if (extent &&
          (coded.width > extent->width + kBlockPadding || coded.height > extent->height + kBlockPadding))
        return "the coded picture (" + std::to_string(coded.width) + " x " + std::to_string(coded.height) +
               ") is larger than the image it makes (" + std::to_string(extent->width) + " x " +
               std::to_string(extent->height) + ")";
    }
  }
  return {};
}

}  // namespace dorix
