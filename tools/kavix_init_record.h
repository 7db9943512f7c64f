// The Kavix initialization record: the measured relation between the flow controller's
// output code and the flow it produces, downloaded as instrument file 18 (version 1), kept
// in ".kavixini" files and exported as comma-separated text.
//
// Record (288 bytes, little-endian):
//   0 u16 flags (bit 0 Kavix enabled)   4 f32 time of the run (OLE automation date)
//   24 u16 point count N (at most 128)  26 u16 first output code   28 f32 full scale
//   32 N x u16 relative flows: point i belongs to output code first + 32 i
// File (368 bytes): u32 magic "+XVK", u32 version 1, u32 record size 288, the record,
// 64 reserved bytes, u32 CRC-32 of the 364 bytes before it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comm/instrument_files.h"

constexpr int kKavixFileId = kKavixCfgFile.id;
constexpr int kKavixFileVersion = kKavixCfgFile.version;
constexpr std::size_t kKavixRecordBytes = kKavixCfgFile.bytes;
constexpr std::size_t kKavixFileBytes = 368;
constexpr std::size_t kKavixMaxPoints = kavix_cfg::kMaxPoints;
constexpr std::uint16_t kKavixCodeStep = 32;
constexpr std::uint16_t kKavixEnabled = 0x0001;

struct KavixRunPoint {
  std::uint16_t outputCode = 0;
  double meanFlow = 0;
  bool operator==(const KavixRunPoint&) const = default;
};

class KavixInitRecord {
 public:
  using Bytes = std::array<std::uint8_t, kKavixRecordBytes>;

  KavixInitRecord() = default;  // all zero
  // The record as it stands: fewer bytes are zero-filled, more are dropped. A point count
  // above 128 is read as 128 (the record holds no more).
  explicit KavixInitRecord(std::span<const std::uint8_t> bytes);

  // From measured points, in the order measured (at most the first 128 are kept); enabled,
  // stamped with `oleDate`. The full scale is 1.1 times the last point's flow; a relative
  // flow above full scale is held at 65535 rather than wrapping.
  static KavixInitRecord FromPoints(std::span<const KavixRunPoint> points, double oleDate);

  const Bytes& bytes() const { return bytes_; }
  std::uint16_t Flags() const;
  bool Enabled() const { return (Flags() & kKavixEnabled) != 0; }
  void SetEnabled(bool enabled);
  float OleDate() const;
  std::size_t PointCount() const;  // at most 128
  std::uint16_t FirstOutputCode() const;
  float FullScale() const;
  std::uint16_t RelativeFlow(std::size_t point) const;
  // Relative flow / 65535 x full scale.
  float Flow(std::size_t point) const;

  bool operator==(const KavixInitRecord&) const = default;

 private:
  Bytes bytes_{};
};

// The 368 bytes of a ".kavixini" file holding `record`.
std::array<std::uint8_t, kKavixFileBytes> EncodeKavixFile(const KavixInitRecord& record);
// The record of a ".kavixini" file; nothing for another size, magic, version, record size
// or checksum.
std::optional<KavixInitRecord> DecodeKavixFile(std::span<const std::uint8_t> file);

// The points as text: "DAC,Q", then "code,flow" per point with the flow to whole units.
std::string KavixPointsCsv(std::span<const KavixRunPoint> points);
// A record as the PID configuration text: "flow0,fullscale,firstcode", then one line per
// further point with its flow.
std::string KavixPidConfigurationCsv(const KavixInitRecord& record);

// File errors, the texts the operator sees.
inline constexpr const char* kKavixCreateError = "Unable to create file";
inline constexpr const char* kKavixWriteError = "Unable to write data to file";
inline constexpr const char* kKavixOpenError = "Unable to open file";
inline constexpr const char* kKavixReadError = "Unable to read data from file";
inline constexpr const char* kKavixInvalidError = "Invalid data in the file";

// Writes the file (always overwriting); the error text, or empty on success.
std::string SaveKavixFile(const std::string& path, const KavixInitRecord& record);
// Reads a file; the record, or the error text in `error`.
std::optional<KavixInitRecord> LoadKavixFile(const std::string& path, std::string& error);
