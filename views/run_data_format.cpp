#include "views/run_data_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>

#include "comm/target_data_mgr.h"
#include "comm/target_data_texts.h"
#include "toolkit/ui/format_string.h"
#include "views/table_text.h"
#include "views/view_text_ids.h"

namespace {

// The reference magnitude of each key. Entries are never removed.
struct DecimalPlaces {
  std::mutex mutex;
  std::map<std::string, double, std::less<>> references;
};

DecimalPlaces& DecimalPlacesTable() {
  // Never destroyed: a display may still format while statics go away at exit.
  static DecimalPlaces& table = *new DecimalPlaces();
  return table;
}

// More than this many decimals of a total unit cannot be meant; a bound for the text.
constexpr int kMaxTotalDecimals = 9;

struct ConditionText {
  int functionCode;
  std::uint32_t textId;
};

constexpr ConditionText kConditionTexts[] = {
    {11, 18222},   // "Signal Strength Less than %.1f"
    {21, 18087},   // "Flow Rate Less than %.2f"
    {22, 18086},   // "Flow Rate Greater than %.2f"
    {25, 18229},   // "Sound Speed between %.0f and %.0f"
    {31, 18261},   // "Total less than %.2f"
    {32, 18260},   // "Total greater than %.2f"
    {35, 18262},   // "Total pulse"
    {41, 18151},   // "PID efficiency less than %.0f"
    {42, 18150},   // "PID efficiency greater than %.0f"
    {101, 18126},  // "Max flow greater than %.2f"
    {102, 18137},  // "Noise greater than %.0f"
};

}  // namespace

int AutoDecimals(double value, std::string_view key) {
  const double m = std::fabs(value);
  double factor = 0.95;
  {
    DecimalPlaces& table = DecimalPlacesTable();
    std::lock_guard lock(table.mutex);
    auto it = table.references.find(key);
    if (it == table.references.end()) it = table.references.emplace(std::string(key), m).first;
    if (it->second < m) factor = 1.05;
    it->second = m * factor;
  }
  if (m < factor) return 4;
  if (m < 10 * factor) return 3;
  if (m < 100 * factor) return 3;
  if (m < 1000 * factor) return 2;
  if (m < 10000 * factor) return 1;
  return 0;
}

std::string FormatAutoDecimals(std::string_view key, double value,
                               std::optional<std::string_view> unit) {
  std::string text = FormatString("%.*f", AutoDecimals(value, key), value);
  if (unit) {
    text += ' ';
    text += *unit;
  }
  return text;
}

std::string FormatFlowRate(double value) {
  CTargetDataMgr* data = GetTargetDataMgr();
  const std::string unit = data ? data->GetFlowUnitText() : std::string(kTextUnknown);
  return FormatAutoDecimals("Dflt", value, unit);
}

std::string FormatTotal(std::int32_t total, TotalUnit withUnit) {
  CTargetDataMgr* data = GetTargetDataMgr();
  const std::string unit = data ? data->GetTotalUnitText() : std::string(kTextUnknown);
  return FormatTotalInUnit(total, unit, withUnit);
}

std::string FormatTotalInUnit(std::int32_t total, std::string_view unitText, TotalUnit withUnit) {
  std::string text;
  std::string_view unit = unitText;
  const std::size_t brace = unitText.find('{');
  if (brace == std::string_view::npos || brace == 0) {
    text = FormatString("%d", total);
  } else {
    int decimals = 0;
    const std::string_view digits = unitText.substr(brace + 1);
    std::from_chars(digits.data(), digits.data() + digits.size(), decimals);
    decimals = std::clamp(decimals, 0, kMaxTotalDecimals);
    unit = unitText.substr(0, brace);
    double value = total;
    for (int i = 0; i < decimals; ++i) value /= 10;
    text = FormatString("%.*f", decimals, value);
  }
  if (withUnit == TotalUnit::kAppended) {
    text += ' ';
    text += unit;
  }
  return text;
}

std::string FormatOperatingTime(std::uint32_t seconds) {
  const std::uint32_t days = seconds / 86400u;
  const std::uint32_t minutes = seconds / 60u % 60u;
  const std::uint32_t secs = seconds % 60u;
  if (days > 0) return FormatString("%uD %u:%02u:%02u", days, seconds / 3600u % 24u, minutes, secs);
  return FormatString("%u:%02u:%02u", seconds / 3600u, minutes, secs);
}

std::string DigitalOutputConditionText(int functionCode, double firstLimit, double secondLimit) {
  for (const ConditionText& condition : kConditionTexts) {
    if (condition.functionCode != functionCode) continue;
    return FormatString(CheckedTableFormat(condition.textId).c_str(), firstLimit, secondLimit);
  }
  return {};
}

std::string DigitalOutputLedText(bool active, std::uint16_t mode, double firstLimit,
                                 double secondLimit) {
  std::string text = active ? "1;" : "0;";
  text += DigitalOutputConditionText(mode & kDigitalOutputFunctionMask, firstLimit, secondLimit);
  const std::string polarity =
      TableText((mode & kDigitalOutputInverse) ? kTextPolarityInverse : kTextPolarityNormal);
  text += FormatString(CheckedTableFormat(kTextPolarity).c_str(), polarity.c_str());
  return text;
}
