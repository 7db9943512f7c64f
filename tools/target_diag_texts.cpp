#include "tools/target_diag_texts.h"

#include <cstdio>

#include "comm/instrument_files.h"
#include "comm/status_bit_texts.h"
#include "platform/byte_codec.h"
#include "platform/text.h"
#include "toolkit/translated_strings.h"

namespace {

constexpr std::uint32_t kTextOtpCorrupted = 18144;
constexpr std::uint32_t kTextCalculationsNotRunning = 18036;
constexpr const char* kFatalErrorText = "Unexpected Fatal Error";
constexpr std::uint32_t kExtraFieldsFirmware = 2007u << 16 | 801u;
constexpr std::size_t kExtraFieldsBlockBytes = max_total_block::kBytes;
constexpr std::int64_t kRateSeconds = 5;

}  // namespace

std::vector<std::string> TargetErrorTexts(std::uint32_t status, std::uint16_t unitFlags) {
  std::vector<std::string> texts;
  for (const StatusBitText& bit : kStatusBitTexts)
    if (status & bit.mask) texts.emplace_back(GetTranslatedString(bit.textId));
  if (unitFlags & kUnitFlagOtpCorrupted) texts.emplace_back(GetTranslatedString(kTextOtpCorrupted));
  if (unitFlags & kUnitFlagFirmwareCorrupted) texts.emplace_back(kFatalErrorText);
  if (unitFlags & kUnitFlagNoCalc)
    texts.emplace_back(GetTranslatedString(kTextCalculationsNotRunning));
  return texts;
}

std::string FileLocationText(const FlashFileRecord& record, const UnitInfo* unit) {
  // The unit's sets never overlap, so the order in which they are asked does not matter.
  std::string text = unit ? FileMemoryClassText(FileIdSets(*unit), record.FileId()) : "";
  if (text.empty()) text = "???";
  if (record.IsTemporary()) text += kFileTemporarySuffix;
  return text;
}

std::string FileVersionText(const FlashFileRecord& record) {
  const int expected = FileIdVersion(record.FileId());
  const std::string version = std::to_string(record.Version());
  if (record.Version() == expected) return version;
  return version + " (" + std::to_string(expected) + ")";
}

std::string FreeFlashText(const UnitInfo* unit) {
  // A total of 0 would divide by zero: nothing to say then.
  if (!unit || unit->FlashSizeWords() == 0) return "NA";
  const int total = unit->FlashSizeWords();
  const int free = total - unit->FlashUsedWords();
  return std::to_string(free * 2) + "/" + std::to_string(total * 2) + " (" +
         platform::FormatFixed(free * 100.0 / total, 0) + "%)";
}

TargetFileRow MakeTargetFileRow(const FlashFileRecord& record, const UnitInfo* unit) {
  return {std::to_string(record.FileId()), FileIdName(record.FileId()),
          FileLocationText(record, unit), FileVersionText(record),
          std::to_string(record.LengthWords() * 2)};
}

std::string TargetComPortText(const UnitInfo& unit) {
  return std::string(unit.Flags() & kUnitFlagComB ? "ComB" : "ComA") + " (" + unit.IdentityText() +
         ")";
}

std::string LocalComPortText(const CommStatistics& statistics) {
  return statistics.port >= 1 ? "COM" + std::to_string(statistics.port) : std::string();
}

std::string CommErrorRateText(const CommStatistics& statistics) {
  const double failed =
      static_cast<double>(statistics.timeouts) + statistics.crcErrors + statistics.overflows;
  const double rate = statistics.framesSent == 0 ? 0.0 : failed * 100.0 / statistics.framesSent;
  return platform::FormatFixed(rate, 2) + " %";
}

std::optional<CommRateMeter::Rates> CommRateMeter::Update(const CommStatistics& statistics,
                                                          std::int64_t nowMs) {
  const std::int64_t bytes =
      static_cast<std::int64_t>(statistics.bytesSent) + statistics.bytesReceived;
  if (!startMs_) {
    startMs_ = nowMs;
    requests_ = statistics.framesSent;
    bytes_ = bytes;
    return Rates{};
  }
  const std::int64_t seconds = (nowMs - *startMs_) / 1000;
  if (seconds < kRateSeconds) return std::nullopt;
  Rates rates{
      platform::FormatFixed(
          static_cast<double>(statistics.framesSent - requests_) / static_cast<double>(seconds), 2),
      platform::FormatFixed(static_cast<double>(bytes - bytes_) / static_cast<double>(seconds), 0)};
  startMs_ = nowMs;
  requests_ = statistics.framesSent;
  bytes_ = bytes;
  return rates;
}

ExtraDataFields MakeExtraDataFields(std::uint32_t firmwareDate,
                                    std::span<const std::uint8_t> dataBlock) {
  if (firmwareDate < kExtraFieldsFirmware || dataBlock.size() < kExtraFieldsBlockBytes)
    return {"N/A", "N/A"};
  using namespace max_total_block;
  const auto offset = static_cast<std::int16_t>(platform::ReadLe16(dataBlock, kAdOffset));
  const auto count = static_cast<std::int32_t>(platform::ReadLe32(dataBlock, kIndexCount));
  return {std::to_string(offset),
          platform::FormatFixed(platform::ReadLeFloat(dataBlock, kIndex), 1) + " (" +
              std::to_string(count) + ")"};
}
