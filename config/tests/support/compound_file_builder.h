// Compound files as other compliant writers lay them out, written byte by byte from the
// format's rules so that the reader is tested on files that our own writer never makes:
// version 4 with 4096-byte sectors, free sectors in the middle, unused directory entries,
// names in another case. Every stream of less than 4096 bytes goes into the mini stream,
// the rest into regular sectors; the directory is a balanced binary tree of black nodes.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct BuilderStream {
  std::string name;  // ASCII
  std::vector<std::uint8_t> bytes;
};

struct BuilderLayout {
  unsigned sectorShift = 9;    // 9: version 3 (512-byte sectors); 12: version 4 (4096)
  unsigned freeSectors = 0;    // free sectors between the FAT and the directory
  unsigned unusedEntries = 0;  // unused directory entries between the root and the streams
  bool lowerCaseNames = false;
};

class CompoundFileBuilder {
 public:
  static std::string Build(std::vector<BuilderStream> streams, const BuilderLayout& layout) {
    return CompoundFileBuilder(std::move(streams), layout).Image();
  }

 private:
  static constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD;
  static constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
  static constexpr std::size_t kMiniSector = 64, kCutoff = 4096, kEntry = 128;

  CompoundFileBuilder(std::vector<BuilderStream> streams, const BuilderLayout& layout)
      : streams_(std::move(streams)),
        layout_(layout),
        sector_(std::size_t{1} << layout.sectorShift) {
    for (auto& s : streams_)
      if (layout_.lowerCaseNames)
        for (char& c : s.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The directory's order: shorter names first, then upper-cased code units.
    std::sort(streams_.begin(), streams_.end(), [](const BuilderStream& a, const BuilderStream& b) {
      if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
      return Upper(a.name) < Upper(b.name);
    });
  }

  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static std::size_t Units(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit;
  }
  static void Put16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
  }
  static void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, static_cast<std::uint16_t>(v));
    Put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
  }

  // Index of the directory entry of stream i.
  std::uint32_t EntryOf(std::size_t i) const {
    return static_cast<std::uint32_t>(1 + layout_.unusedEntries + i);
  }
  // The balanced tree over streams [lo, hi): its root's entry, children linked in `left_`
  // and `right_`.
  std::uint32_t Tree(std::size_t lo, std::size_t hi) {
    if (lo >= hi) return kNoStream;
    const std::size_t mid = lo + (hi - lo) / 2;
    left_[mid] = Tree(lo, mid);
    right_[mid] = Tree(mid + 1, hi);
    return EntryOf(mid);
  }

  std::string Image() {
    const std::size_t n = streams_.size();
    left_.assign(n, kNoStream);
    right_.assign(n, kNoStream);
    const std::uint32_t treeRoot = Tree(0, n);

    // Mini stream: consecutive runs of 64-byte mini sectors.
    std::vector<std::uint32_t> start(n, kEnd);
    std::vector<std::uint32_t> miniFat;
    std::vector<std::uint8_t> mini;
    for (std::size_t i = 0; i < n; ++i) {
      const auto& bytes = streams_[i].bytes;
      if (bytes.size() >= kCutoff || bytes.empty()) continue;
      const std::size_t count = Units(bytes.size(), kMiniSector);
      start[i] = static_cast<std::uint32_t>(miniFat.size());
      for (std::size_t k = 0; k < count; ++k)
        miniFat.push_back(k + 1 < count ? static_cast<std::uint32_t>(miniFat.size() + 1) : kEnd);
      mini.insert(mini.end(), bytes.begin(), bytes.end());
      mini.resize(miniFat.size() * kMiniSector, 0);
    }

    // Sector plan: FAT, free, directory, mini FAT, mini stream, large streams.
    const std::size_t entries = 1 + layout_.unusedEntries + n;
    const std::size_t dirSectors = Units(entries * kEntry, sector_);
    const std::size_t miniFatSectors = Units(miniFat.size() * 4, sector_);
    const std::size_t miniSectors = Units(mini.size(), sector_);
    std::size_t bigSectors = 0;
    for (const auto& s : streams_)
      if (s.bytes.size() >= kCutoff) bigSectors += Units(s.bytes.size(), sector_);
    const std::size_t rest =
        layout_.freeSectors + dirSectors + miniFatSectors + miniSectors + bigSectors;
    std::size_t fatSectors = 1;
    while (fatSectors * (sector_ / 4) < fatSectors + rest) ++fatSectors;

    std::vector<std::uint32_t> fat(fatSectors * (sector_ / 4), kFree);
    std::uint32_t next = 0;
    for (std::size_t k = 0; k < fatSectors; ++k) fat[next++] = kFatSect;
    next += layout_.freeSectors;
    auto chain = [&](std::size_t count) {
      if (count == 0) return kEnd;
      const std::uint32_t first = next;
      for (std::size_t k = 0; k < count; ++k, ++next) fat[next] = k + 1 < count ? next + 1 : kEnd;
      return first;
    };
    const std::uint32_t dirStart = chain(dirSectors);
    const std::uint32_t miniFatStart = chain(miniFatSectors);
    const std::uint32_t miniStart = chain(miniSectors);
    for (std::size_t i = 0; i < n; ++i)
      if (streams_[i].bytes.size() >= kCutoff)
        start[i] = chain(Units(streams_[i].bytes.size(), sector_));

    const std::size_t headerBytes = std::max<std::size_t>(512, sector_);
    std::string file(headerBytes + next * sector_, '\0');
    auto at = [&](std::uint32_t s) { return headerBytes + std::size_t{s} * sector_; };

    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), kSignature, 8);
    Put16(file, 0x18, 0x3E);
    Put16(file, 0x1A, layout_.sectorShift == 12 ? 4 : 3);
    Put16(file, 0x1C, 0xFFFE);
    Put16(file, 0x1E, static_cast<std::uint16_t>(layout_.sectorShift));
    Put16(file, 0x20, 6);
    Put32(file, 0x28, layout_.sectorShift == 12 ? static_cast<std::uint32_t>(dirSectors) : 0);
    Put32(file, 0x2C, static_cast<std::uint32_t>(fatSectors));
    Put32(file, 0x30, dirStart);
    Put32(file, 0x38, kCutoff);
    Put32(file, 0x3C, miniFatStart);
    Put32(file, 0x40, static_cast<std::uint32_t>(miniFatSectors));
    Put32(file, 0x44, kEnd);
    for (std::size_t k = 0; k < 109; ++k)
      Put32(file, 0x4C + 4 * k, k < fatSectors ? static_cast<std::uint32_t>(k) : kFree);

    for (std::size_t k = 0; k < fat.size(); ++k) Put32(file, at(0) + 4 * k, fat[k]);
    // Both runs are contiguous, so entry k lies k units past the run's first sector.
    for (std::size_t k = 0; k < miniFat.size(); ++k)
      Put32(file, at(miniFatStart) + 4 * k, miniFat[k]);
    if (!mini.empty()) std::memcpy(&file[at(miniStart)], mini.data(), mini.size());
    for (std::size_t i = 0; i < n; ++i)
      if (streams_[i].bytes.size() >= kCutoff)
        std::memcpy(&file[at(start[i])], streams_[i].bytes.data(), streams_[i].bytes.size());

    auto entry = [&](std::size_t index) { return at(dirStart) + index * kEntry; };
    WriteEntry(file, entry(0), "Root Entry", 5, kNoStream, kNoStream, treeRoot,
               mini.empty() ? kEnd : miniStart, mini.size());
    for (std::size_t k = 1; k < dirSectors * sector_ / kEntry; ++k)
      for (std::size_t link : {0x44, 0x48, 0x4C}) Put32(file, entry(k) + link, kNoStream);
    for (std::size_t i = 0; i < n; ++i)
      WriteEntry(file, entry(EntryOf(i)), streams_[i].name, 2, left_[i], right_[i], kNoStream,
                 start[i], streams_[i].bytes.size());
    return file;
  }

  static void WriteEntry(std::string& file, std::size_t at, const std::string& name,
                         std::uint8_t type, std::uint32_t left, std::uint32_t right,
                         std::uint32_t child, std::uint32_t start, std::size_t size) {
    for (std::size_t k = 0; k < name.size(); ++k)
      Put16(file, at + 2 * k, static_cast<unsigned char>(name[k]));
    Put16(file, at + 0x40, static_cast<std::uint16_t>((name.size() + 1) * 2));
    file[at + 0x42] = static_cast<char>(type);
    file[at + 0x43] = 1;  // black
    Put32(file, at + 0x44, left);
    Put32(file, at + 0x48, right);
    Put32(file, at + 0x4C, child);
    Put32(file, at + 0x74, start);
    Put32(file, at + 0x78, static_cast<std::uint32_t>(size));
  }

  std::vector<BuilderStream> streams_;
  BuilderLayout layout_;
  std::size_t sector_;
  std::vector<std::uint32_t> left_, right_;
};
