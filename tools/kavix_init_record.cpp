/*
 * Builds the Kavix record from run points, reads its fields back, and wraps it in a checksummed
 * file. Fields are read from and written to the raw record bytes at fixed offsets, so the same
 * bytes serve as the record and as the file's body. Flows are stored as 16-bit shares of the full
 * scale, which makes them meaningful only together with that value. Saving goes through
 * EncodeKavixFile and loading through DecodeKavixFile, which must agree on the layout.
 */
#include "tools/kavix_init_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <boost/crc.hpp>

#include "platform/byte_codec.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr std::uint32_t kMagic = 0x4B56582B;  // "+XVK" in file order
constexpr std::uint32_t kFileFormatVersion = 1;
constexpr std::size_t kRecordOffset = 12;
// The checksum covers everything before this offset, header included.
constexpr std::size_t kChecksumOffset = 364;

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  boost::crc_32_type crc;
  crc.process_bytes(bytes.data(), bytes.size());
  return crc.checksum();
}

}  // namespace

KavixInitRecord::KavixInitRecord(std::span<const std::uint8_t> bytes) {
  // Longer input is cut to the record size; shorter input fills only the front.
  std::copy_n(bytes.begin(), std::min(bytes.size(), bytes_.size()), bytes_.begin());
}

// The full scale is 1.1 times the last kept point's flow, and each flow becomes a share of 65535.
// Flows of 100 and 200 give a full scale of 220 and stored values of 29788 and 59577, the
// fractions being cut off. Points past kKavixMaxPoints are ignored, also for the full scale.
KavixInitRecord KavixInitRecord::FromPoints(std::span<const KavixRunPoint> points, double oleDate) {
  KavixInitRecord record;
  const std::size_t count = std::min(points.size(), kKavixMaxPoints);
  platform::WriteLe16(record.bytes_, kavix_cfg::kFlags, kKavixEnabled);
  platform::WriteLeFloat(record.bytes_, kavix_cfg::kLastRun, static_cast<float>(oleDate));
  platform::WriteLe16(record.bytes_, kavix_cfg::kPointCount, static_cast<std::uint16_t>(count));
  // The lines below index the first and last point, so an empty run ends here with the enabled
  // flag, the date and a count of 0.
  if (count == 0) return record;
  platform::WriteLe16(record.bytes_, kavix_cfg::kFirstOutputCode, points[0].outputCode);
  const double fullScale = points[count - 1].meanFlow * 1.1;
  platform::WriteLeFloat(record.bytes_, kavix_cfg::kFullScale, static_cast<float>(fullScale));
  for (std::size_t i = 0; i < count; ++i) {
    // A full scale of 0 or less would make the division meaningless, so the shares become 0.
    double relative = fullScale > 0 ? points[i].meanFlow / fullScale * 65535.0 : 0.0;
    // A falling run can hold an earlier point above 1.1 x the last one: hold it at the top.
    relative = std::clamp(relative, 0.0, 65535.0);
    platform::WriteLe16(record.bytes_, kavix_cfg::kRelativeFlows + 2 * i,
                        static_cast<std::uint16_t>(relative));
  }
  return record;
}

std::uint16_t KavixInitRecord::Flags() const {
  return platform::ReadLe16(bytes_, kavix_cfg::kFlags);
}

// Changes only the enable bit and keeps the other flags.
void KavixInitRecord::SetEnabled(bool enabled) {
  const std::uint16_t flags = Flags();
  platform::WriteLe16(
      bytes_, kavix_cfg::kFlags,
      static_cast<std::uint16_t>(enabled ? flags | kKavixEnabled : flags & ~kKavixEnabled));
}

float KavixInitRecord::OleDate() const {
  return platform::ReadLeFloat(bytes_, kavix_cfg::kLastRun);
}

std::size_t KavixInitRecord::PointCount() const {
  // The stored count can come from a file, so it is capped before callers use it as a loop bound.
  return std::min<std::size_t>(platform::ReadLe16(bytes_, kavix_cfg::kPointCount), kKavixMaxPoints);
}

std::uint16_t KavixInitRecord::FirstOutputCode() const {
  return platform::ReadLe16(bytes_, kavix_cfg::kFirstOutputCode);
}

float KavixInitRecord::FullScale() const {
  return platform::ReadLeFloat(bytes_, kavix_cfg::kFullScale);
}

std::uint16_t KavixInitRecord::RelativeFlow(std::size_t point) const {
  if (point >= kKavixMaxPoints) return 0;
  return platform::ReadLe16(bytes_, kavix_cfg::kRelativeFlows + 2 * point);
}

// Reverses the scaling of FromPoints, less the cut-off fraction: 29788 at a full scale of 220
// gives about 99.998. A point out of range gives 0.
float KavixInitRecord::Flow(std::size_t point) const {
  return static_cast<float>(RelativeFlow(point) / 65535.0 * FullScale());
}

std::array<std::uint8_t, kKavixFileBytes> EncodeKavixFile(const KavixInitRecord& record) {
  std::array<std::uint8_t, kKavixFileBytes> file{};
  platform::WriteLe32(file, 0, kMagic);
  platform::WriteLe32(file, 4, kFileFormatVersion);
  platform::WriteLe32(file, 8, kKavixRecordBytes);
  std::copy(record.bytes().begin(), record.bytes().end(), file.begin() + kRecordOffset);
  // Written last, since it is computed over the header and record already in place.
  platform::WriteLe32(file, kChecksumOffset,
                      Crc32(std::span<const std::uint8_t>(file.data(), kChecksumOffset)));
  return file;
}

std::optional<KavixInitRecord> DecodeKavixFile(std::span<const std::uint8_t> file) {
  // The exact size is checked first, so the fixed offsets below lie inside the data.
  if (file.size() != kKavixFileBytes) return std::nullopt;
  if (platform::ReadLe32(file, 0) != kMagic || platform::ReadLe32(file, 4) != kFileFormatVersion ||
      platform::ReadLe32(file, 8) != kKavixRecordBytes)
    return std::nullopt;
  if (platform::ReadLe32(file, kChecksumOffset) != Crc32(file.first(kChecksumOffset)))
    return std::nullopt;
  return KavixInitRecord(file.subspan(kRecordOffset, kKavixRecordBytes));
}

std::string KavixPointsCsv(std::span<const KavixRunPoint> points) {
  std::string text = "DAC,Q\n";
  for (const KavixRunPoint& point : points)
    text +=
        std::to_string(point.outputCode) + "," + platform::FormatFixed(point.meanFlow, 0) + "\n";
  return text;
}

std::string KavixPidConfigurationCsv(const KavixInitRecord& record) {
  std::ostringstream out;
  // The classic locale keeps a point as the decimal sign and adds no digit grouping, which would
  // clash with the commas between fields.
  out.imbue(std::locale::classic());
  // Point 0 shares its line with the full scale and output code, so the loop starts at 1; this
  // line is written even for a record without points.
  out << record.Flow(0) << "," << record.FullScale() << "," << record.FirstOutputCode() << "\n";
  for (std::size_t i = 1; i < record.PointCount(); ++i) out << record.Flow(i) << "\n";
  return out.str();
}

std::string SaveKavixFile(const std::string& path, const KavixInitRecord& record) {
  // A failed write keeps the file that was there.
  platform::AtomicFileWriter file(path);
  if (file.Open() != ERROR_SUCCESS) return kKavixCreateError;
  const auto bytes = EncodeKavixFile(record);
  // Commit runs only after a complete write, and an empty string means success.
  if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) return kKavixWriteError;
  return {};
}

std::optional<KavixInitRecord> LoadKavixFile(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = kKavixOpenError;
    return std::nullopt;
  }
  // One byte more than a file holds tells a longer file from a good one.
  std::array<std::uint8_t, kKavixFileBytes + 1> bytes{};
  const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
  // The error state has to be taken before fclose ends the stream.
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  // A short file is reported as a read error, while one that is too long passes here and fails the
  // size check in DecodeKavixFile as invalid.
  if (readError || read < kKavixFileBytes) {
    error = kKavixReadError;
    return std::nullopt;
  }
  std::optional<KavixInitRecord> record =
      DecodeKavixFile(std::span<const std::uint8_t>(bytes.data(), read));
  if (!record) error = kKavixInvalidError;
  return record;
}
