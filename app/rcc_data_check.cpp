#include "app/rcc_data_check.h"

#include <cstdint>
#include <span>
#include <vector>

#include "platform/byte_codec.h"

namespace {

// Layout, all numbers big-endian: "qres", format version (1 to 3), tree offset, data
// offset, names offset, and from version 3 the flags of the compression in use. A tree
// node is 14 bytes (22 from version 2): name offset (4), flags (2), then for a directory
// the child count (4) and the index of its first child (4), for a file territory (2),
// language (2) and data offset (4); from version 2 a modification time (8). A name is its
// length in UTF-16 units (2), a hash (4) and the UTF-16 text; a data block its size (4)
// and its bytes.
constexpr std::uint32_t kFlagZlib = 0x01;
constexpr std::uint32_t kFlagDirectory = 0x02;
constexpr std::uint32_t kFlagZstd = 0x04;

class Reader {
 public:
  explicit Reader(std::string_view data)
      : data_(data), bytes_(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()) {}

  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  // 0 past the end; callers check Has(offset, 4) to tell that from a stored 0.
  std::uint32_t U32(std::uint64_t offset) const {
    return platform::ReadBe32(bytes_, static_cast<std::size_t>(offset));
  }
  std::uint16_t U16(std::uint64_t offset) const {
    return platform::ReadBe16(bytes_, static_cast<std::size_t>(offset));
  }
  std::uint8_t Byte(std::uint64_t offset) const {
    return static_cast<std::uint8_t>(data_[static_cast<std::size_t>(offset)]);
  }

 private:
  std::string_view data_;
  std::span<const std::uint8_t> bytes_;
};

// The unpacked size a zstd frame declares in its header; 0 when it declares none.
std::uint64_t ZstdContentSize(const Reader& in, std::uint64_t offset, std::uint64_t size) {
  if (size < 5 || in.U32(offset) != 0x28B52FFDu) return 0;
  const std::uint8_t descriptor = in.Byte(offset + 4);
  const unsigned sizeFlag = descriptor >> 6;
  const bool singleSegment = (descriptor >> 5) & 1;
  static constexpr unsigned kDictionaryBytes[] = {0, 1, 2, 4};
  static constexpr unsigned kSizeBytes[] = {0, 2, 4, 8};
  std::uint64_t position = 5 + (singleSegment ? 0 : 1) + kDictionaryBytes[descriptor & 3];
  unsigned sizeBytes = kSizeBytes[sizeFlag];
  if (sizeFlag == 0 && singleSegment) sizeBytes = 1;
  if (sizeBytes == 0 || position + sizeBytes > size) return 0;
  std::uint64_t value = 0;
  for (unsigned i = sizeBytes; i-- > 0;) value = (value << 8) | in.Byte(offset + position + i);
  return sizeBytes == 2 ? value + 256 : value;
}

bool IsSoundBlock(const Reader& in, std::uint64_t offset, std::uint16_t flags) {
  if (!in.Has(offset, 4)) return false;
  const std::uint64_t size = in.U32(offset);
  if (!in.Has(offset + 4, size)) return false;
  if (flags & kFlagZlib) {
    // qUncompress form: the unpacked size (4 bytes) ahead of the zlib stream.
    return size >= 4 && in.U32(offset + 4) <= kRccMaxUnpackedBytes;
  }
  if (flags & kFlagZstd) {
    const std::uint64_t unpacked = ZstdContentSize(in, offset + 4, size);
    return unpacked > 0 && unpacked <= kRccMaxUnpackedBytes;
  }
  return true;
}

// A name inside the data that is one path part, as Qt's writer makes them: not empty, not
// "." or "..", without '/' or a zero character (such a name would make a folder of its own
// parent for anything that walks the tree).
bool IsSoundName(const Reader& in, std::uint64_t offset) {
  if (!in.Has(offset, 6)) return false;
  const std::uint64_t length = in.U16(offset);
  if (length == 0 || !in.Has(offset + 6, length * 2)) return false;
  bool allDots = true;
  for (std::uint64_t i = 0; i < length; ++i) {
    const std::uint16_t c = in.U16(offset + 6 + i * 2);
    if (c == u'/' || c == 0) return false;
    allDots &= c == u'.';
  }
  return !(allDots && length <= 2);
}

std::uint64_t NodeSize(std::uint32_t version) { return version >= 2 ? 22 : 14; }

}  // namespace

bool IsSoundRccData(std::string_view data) {
  const Reader in(data);
  if (!in.Has(0, 20) || data.substr(0, 4) != "qres") return false;
  const std::uint32_t version = in.U32(4);
  if (version < 1 || version > 3) return false;
  const std::uint64_t tree = in.U32(8);
  const std::uint64_t blocks = in.U32(12);
  const std::uint64_t names = in.U32(16);
  const std::uint64_t headerSize = version >= 3 ? 24 : 20;
  if (version >= 3) {
    if (!in.Has(20, 4) || (in.U32(20) & ~(kFlagZlib | kFlagZstd)) != 0) return false;
  }
  // Qt's writer puts the three parts after the header; one that starts inside the header or
  // past the end is no bundle of Qt's, whatever its nodes seem to say.
  for (const std::uint64_t part : {tree, blocks, names}) {
    if (part < headerSize || part > data.size()) return false;
  }
  // Qt reads the root's child count and first child without looking at its flags, so a
  // root that is not a directory would send it through children that were never checked.
  if (!in.Has(tree, NodeSize(version)) || !(in.U16(tree + 4) & kFlagDirectory)) return false;
  const std::uint64_t nodeSize = NodeSize(version);
  const auto nodeAt = [&](std::uint64_t index) { return tree + index * nodeSize; };

  // From the root (node 0). Qt's own writer puts a directory's children after it and
  // gives every node one parent; anything else (a loop, a shared node) is refused, so the
  // walk ends and checks each node once.
  if (tree > data.size()) return false;
  std::vector<bool> seen(static_cast<std::size_t>((data.size() - tree) / nodeSize) + 1, false);
  std::vector<std::uint64_t> pending{0};
  while (!pending.empty()) {
    const std::uint64_t index = pending.back();
    pending.pop_back();
    const std::uint64_t node = nodeAt(index);
    if (!in.Has(node, nodeSize) || seen[static_cast<std::size_t>(index)]) return false;
    seen[static_cast<std::size_t>(index)] = true;
    const std::uint16_t flags = in.U16(node + 4);
    if (index != 0 && !IsSoundName(in, names + in.U32(node))) return false;
    if (flags & kFlagDirectory) {
      const std::uint64_t count = in.U32(node + 6);
      const std::uint64_t first = in.U32(node + 10);
      if (count == 0) continue;
      if (first <= index || !in.Has(nodeAt(first), count * nodeSize)) return false;
      for (std::uint64_t child = first; child < first + count; ++child) pending.push_back(child);
    } else {
      if ((flags & kFlagZlib) && (flags & kFlagZstd)) return false;
      if (!IsSoundBlock(in, blocks + in.U32(node + 10), flags)) return false;
    }
  }
  return true;
}
