/*
 * Turns unit information, a status word and the Kavix payload into the texts and colours of the
 * status displays. The functions keep no state between calls and take their wording from the
 * translated strings. A status word goes through ClassifyStatusWord first; the resulting state
 * then picks both the text id and the colour, so the two agree.
 */
#include "app/unit_status_text.h"

#include <bit>
#include <cstring>
#include <ctime>
#include <optional>

#include "app/status_text_ids.h"
#include "comm/instrument_files.h"
#include "comm/target_data_texts.h"
#include "config/ole_date.h"
#include "config/unit_serial_text.h"
#include "platform/byte_codec.h"
#include "toolkit/translated_strings.h"

namespace {

// Firmware dated up to this day is too old to work with (year * 65536 + month-day).
constexpr std::uint32_t kOldFirmwareDate = 2005u << 16 | 511u;
// Up to this firmware date BIOS word 0x5204 was the 5.32.01 build.
constexpr std::uint32_t kBios53202Date = 2008u << 16 | 902u;
constexpr std::uint32_t kErrorsFrom = 0x10000;
constexpr std::uint32_t kNotAWarning = 0x100;  // the receive reference waveform is missing
constexpr std::uint16_t kOldestBios = 0x5201;
constexpr std::uint16_t kOldestCompiler = 0x4103;
constexpr std::uint16_t kKavixEnabled = 0x0001;

std::string Text(std::uint32_t id) { return GetTranslatedString(id); }

long long Int(std::uint32_t value) { return static_cast<long long>(value); }

}  // namespace

// The first match wins, so a unit with several problems shows one tag: with the OTP and no-calc
// flags both set, it is the OTP one. The firmware date counts only when none of the three flags is
// set.
std::string UnitProblemTag(const UnitInfo* unit) {
  if (!unit) return Text(kTextTagNoSysId);
  const std::uint16_t flags = unit->Flags();
  if (flags & kUnitFlagOtpCorrupted) return Text(kTextTagOtpCorrupted);
  if (flags & kUnitFlagFirmwareCorrupted) return Text(kTextTagFatalError);
  if (flags & kUnitFlagNoCalc) return Text(kTextTagNoCalc);
  if (unit->FirmwareDate() <= kOldFirmwareDate) return Text(kTextTagOldSoftware);
  return {};
}

// 0x100 alone is masked out and gives OK, 0x101 still has bit 0 and gives a warning, and from
// 0x10000 up the lower bits no longer matter.
OverallState ClassifyStatusWord(std::uint32_t status) {
  if (status >= kErrorsFrom) return OverallState::kErrors;
  if (status & ~kNotAWarning) return OverallState::kWarnings;
  return OverallState::kOk;
}

std::uint32_t OverallStateTextId(OverallState state) {
  switch (state) {
    case OverallState::kErrors: return kTextStatusErrors;
    case OverallState::kWarnings: return kTextStatusWarnings;
    case OverallState::kOk: break;
  }
  return kTextStatusTargetOk;
}

COLORREF OverallStateColour(OverallState state) {
  switch (state) {
    case OverallState::kErrors: return kStatusRed;
    case OverallState::kWarnings: return kStatusYellow;
    case OverallState::kOk: break;
  }
  return kStatusGreen;
}

std::string SerialPaneText(const UnitInfo& unit) {
  return FormatText(Text(kTextSerialPane), {std::string_view(UnitSerialText(unit))});
}

std::string VersionPaneText(const UnitInfo& unit) {
  return FormatText(Text(kTextVersionPane),
                    {Int(unit.FirmwareYear()), Int(unit.FirmwareMonthDay())});
}

std::string ToolVersionText(std::uint16_t word, ToolKind tool, std::uint32_t firmwareDate) {
  const bool bios = tool == ToolKind::kBios;
  // Has to come before the range test below, which would turn 0 into an empty text. A compiler
  // word of 0 thus reads 4.1.03.
  if (word == 0) word = bios ? kOldestBios : kOldestCompiler;
  if (word < 0x1000) return {};
  if (bios && word == 0x5201) return "5.31.02";
  if (bios && word == 0x5204) return firmwareDate < kBios53202Date ? "5.32.01" : "5.32.02";
  // The low byte is printed in decimal: 0x5310 gives 5.3.16.
  return FormatText("%d.%d.%02d", {Int(word >> 12), Int((word >> 8) & 0xF), Int(word & 0xFF)});
}

std::string VersionPaneToolTip(const UnitInfo& unit) {
  const std::string bios =
      ToolVersionText(unit.Word(unit_info::kBiosVersion), ToolKind::kBios, unit.FirmwareDate());
  const std::string compiler = ToolVersionText(unit.Word(unit_info::kCompilerVersion),
                                               ToolKind::kCompiler, unit.FirmwareDate());
  return FormatText(Text(kTextVersionToolTip),
                    {Int(unit.FirmwareYear()), Int(unit.FirmwareMonthDay()), std::string_view(bios),
                     std::string_view(compiler)});
}

// The size test comes first and reaches to the end of the last-run field, so a short or empty
// payload is not read at all and counts as not initialised.
std::string KavixPaneToolTip(std::span<const std::uint8_t> kavixPayload, bool& initialised) {
  // The record starts with its flags word, then the time of the last run as a 32-bit OLE
  // date.
  initialised = kavixPayload.size() >= kavix_cfg::kLastRun + 4 &&
                (platform::ReadLe16(kavixPayload, kavix_cfg::kFlags) & kKavixEnabled) != 0;
  std::string tip = Text(kTextKavixEnabled);
  // Returning here also guards the date read below, because a set flag implies that the size test
  // passed.
  if (!initialised) return tip + Text(kTextKavixNotInitialised);
  tip += Text(kTextKavixLastRun);
  // If the stored value gives no date, the tip ends after the last-run label.
  if (std::optional<std::tm> when =
          TimeFromOleDate(platform::ReadLeFloat(kavixPayload, kavix_cfg::kLastRun))) {
    char stamp[32] = {};
    if (std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M", &*when) > 0) tip += stamp;
  }
  return tip;
}
