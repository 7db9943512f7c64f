#include "util/hex_file.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/paths.h"

namespace {

// Record types.
constexpr std::uint8_t kHexData = 0x00;
constexpr std::uint8_t kHexEndOfFile = 0x01;
constexpr std::uint8_t kHexExtendedSegment = 0x02;
constexpr std::uint8_t kHexStartSegment = 0x03;
constexpr std::uint8_t kHexExtendedLinear = 0x04;
constexpr std::uint8_t kHexStartLinear = 0x05;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the bytes of one record line, keeping the running sum.
class RecordReader {
 public:
  explicit RecordReader(std::string_view line) : line_(line) {}

  std::optional<std::uint8_t> Byte() {
    if (line_.size() - position_ < 2) return std::nullopt;
    int high = HexDigit(line_[position_]);
    int low = HexDigit(line_[position_ + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    position_ += 2;
    auto value = static_cast<std::uint8_t>(high * 16 + low);
    sum_ = static_cast<std::uint8_t>(sum_ + value);
    return value;
  }
  void SkipMark() { position_ = line_.empty() ? 0 : 1; }
  bool AtEnd() const { return position_ == line_.size(); }
  std::uint8_t Sum() const { return sum_; }

 private:
  std::string_view line_;
  std::size_t position_ = 0;
  std::uint8_t sum_ = 0;
};

enum class RecordResult { kGood, kBad };

// One line: its data record (if any) goes to `segments`; `upper` follows the address records.
RecordResult ReadRecord(std::string_view line, std::uint32_t& upper,
                        std::vector<HexSegment>& segments) {
  RecordReader reader(line);
  reader.SkipMark();  // normally ':'; not checked
  auto count = reader.Byte();
  auto high = reader.Byte();
  auto low = reader.Byte();
  auto type = reader.Byte();
  if (!count || !high || !low || !type) return RecordResult::kBad;
  const std::uint32_t address = (std::uint32_t{*high} << 8) | *low;
  HexSegment segment;
  switch (*type) {
    case kHexData:
      segment.start = address + upper;
      for (int i = 0; i < *count; ++i) {
        auto byte = reader.Byte();
        if (!byte) return RecordResult::kBad;
        segment.bytes.push_back(*byte);
      }
      break;
    case kHexEndOfFile: break;
    case kHexExtendedSegment:
    case kHexExtendedLinear: {
      auto v1 = reader.Byte();
      auto v2 = reader.Byte();
      if (!v1 || !v2) return RecordResult::kBad;
      const std::uint32_t value = (std::uint32_t{*v1} << 8) | *v2;
      upper = *type == kHexExtendedSegment ? value * 16 : value * 65536;
      break;
    }
    case kHexStartSegment:
    case kHexStartLinear:
      return RecordResult::kGood;  // start addresses mean nothing to a memory image
    default: return RecordResult::kBad;
  }
  if (!reader.Byte() || reader.Sum() != 0 || !reader.AtEnd()) return RecordResult::kBad;
  if (!segment.bytes.empty()) segments.push_back(std::move(segment));
  return RecordResult::kGood;
}

}  // namespace

void CHexFile::SortAndMerge(std::vector<HexSegment>& segments) {
  std::stable_sort(segments.begin(), segments.end(),
                   [](const HexSegment& a, const HexSegment& b) { return a.start < b.start; });
  std::vector<HexSegment> merged;
  merged.reserve(segments.size());
  for (HexSegment& segment : segments) {
    if (!merged.empty()) {
      HexSegment& last = merged.back();
      if (last.bytes.size() < kMergeLimit &&
          std::uint64_t{last.start} + last.bytes.size() == std::uint64_t{segment.start}) {
        last.bytes.insert(last.bytes.end(), segment.bytes.begin(), segment.bytes.end());
        continue;
      }
    }
    merged.push_back(std::move(segment));
  }
  segments = std::move(merged);
}

HRESULT CHexFile::Read(const std::filesystem::path& name) {
  segments_.clear();
  std::ifstream file(name, std::ios::binary);
  if (!file) return E_FAIL;
  std::vector<HexSegment> read;
  std::uint32_t upper = 0;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLineLength) break;
    if (ReadRecord(line, upper, read) == RecordResult::kBad) return E_FAIL;
  }
  if (file.bad()) return E_FAIL;
  SortAndMerge(read);
  segments_ = std::move(read);
  return segments_.empty() ? E_FAIL : S_OK;
}

HRESULT CHexFile::Write(const std::filesystem::path& name) {
  SortAndMerge(segments_);
  if (segments_.empty()) return S_FALSE;
  const platform::IntelHexWriter writer(
      {.recordBytes = kBytesPerRecord, .swapBytePairs = true, .lineEnd = "\r\n"});
  // Through the atomic writer: a failed write, flush or rename is an error, never success.
  return platform::WriteFileAtomically(name, writer.Format(segments_)) ? S_OK : E_FAIL;
}
