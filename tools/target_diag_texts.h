// What the target diagnostics pages show, as text: the error list, the flash-file rows and
// free space, the link statistics with their rates, and the extra data-page fields.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/modbus_binary.h"
#include "comm/unit_info.h"

// The errors page: the texts of the set status bits in table order, then from the unit
// flags "OTP Corrupted", "Unexpected Fatal Error" and "Calculations not running".
std::vector<std::string> TargetErrorTexts(std::uint32_t status, std::uint16_t unitFlags);

// The files page.
// "RAM", "EEPROM" or "FLASH" by the unit's file-id sets ("???" without unit information or
// a match), then " (Temp)" for a temporary record.
std::string FileLocationText(const FlashFileRecord& record, const UnitInfo* unit);
// The version, with the expected one in brackets when they differ: "1" or "1 (2)".
std::string FileVersionText(const FlashFileRecord& record);
// "free/total (percent%)" in bytes from the unit's flash word counts; "NA" without unit
// information or with a total of 0.
std::string FreeFlashText(const UnitInfo* unit);

struct TargetFileRow {
  std::string id;
  std::string description;
  std::string location;
  std::string version;
  std::string size;
};
TargetFileRow MakeTargetFileRow(const FlashFileRecord& record, const UnitInfo* unit);

// The Comm Status page.
// "ComA" or "ComB" by the unit flags, then the identity: "ComA (1-0000302A-0000-00)".
std::string TargetComPortText(const UnitInfo& unit);
std::string LocalComPortText(const CommStatistics& statistics);  // "COM3", or empty
// Failed replies per request sent: "4.00 %".
std::string CommErrorRateText(const CommStatistics& statistics);

// The message and byte rates, averaged over whole seconds and shown once at least five
// have passed since the first refresh or the last reset.
class CommRateMeter {
 public:
  struct Rates {
    std::string messagesPerSecond;
    std::string bytesPerSecond;
  };
  // Nothing while the shown rates stay as they are.
  std::optional<Rates> Update(const CommStatistics& statistics, std::int64_t nowMs);
  void Reset() { startMs_.reset(); }

 private:
  std::optional<std::int64_t> startMs_;
  std::int64_t requests_ = 0;
  std::int64_t bytes_ = 0;
};

// The data page's "A/D Offs:" and "n-Index:" fields from the data block of kind 1: the
// signed word at 0, and the float at 8 with the integer at 4; "N/A" for firmware before
// 2007.0801 or a block shorter than 24 bytes.
struct ExtraDataFields {
  std::string adOffset;
  std::string index;
};
ExtraDataFields MakeExtraDataFields(std::uint32_t firmwareDate,
                                    std::span<const std::uint8_t> dataBlock);
