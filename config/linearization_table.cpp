#include "config/linearization_table.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <locale>
#include <optional>
#include <sstream>

#include "config/config_file_error.h"
#include "platform/byte_codec.h"
#include "platform/text.h"

namespace {

constexpr std::string_view kTwoColumnHeader = "DeltaT,FlowRate";
constexpr std::string_view kThreeColumnHeader = "DeltaT,FlowRate,TravelT";
constexpr std::size_t kPointCountOffset = linear_table::kPointCount;
constexpr std::size_t kTravelTimeOffset = linear_table::kTravelTime;
constexpr std::size_t kUnitFactorOffset = linear_table::kUnitFactor;
constexpr std::size_t kPointBytes = linear_table::kPointBytes;

[[noreturn]] void InvalidTable() { throw ConfigFileError("Invalid Linearization table"); }

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads one point line the way scanf(" %f %c %f") does, in the classic locale.
class LineScanner {
 public:
  explicit LineScanner(std::string_view line) : rest_(line) {}

  template <typename T>
  std::optional<T> Number() {
    SkipBlanks();
    std::string_view body = rest_;
    // from_chars takes a '-' but no '+'; "+-1" is no number.
    if (!body.empty() && body.front() == '+') {
      body.remove_prefix(1);
      if (!body.empty() && body.front() == '-') return std::nullopt;
    }
    T value{};
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
    rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
    return value;
  }

  // One character that is not a blank. A digit, sign or point is refused: it would be
  // the start of the next number ("1.5 20" is no delta T of 1.5 and a flow rate of 0).
  bool Separator() {
    SkipBlanks();
    if (rest_.empty()) return false;
    const char c = rest_.front();
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') return false;
    rest_.remove_prefix(1);
    return true;
  }

 private:
  void SkipBlanks() {
    while (!rest_.empty() && IsBlank(rest_.front())) rest_.remove_prefix(1);
  }

  std::string_view rest_;
};

// The next line of `text` without its line end ("\n" or "\r\n"); false at the end.
bool NextLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  const std::size_t end = text.find('\n');
  line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

bool IsBlankLine(std::string_view line) {
  for (char c : line) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

}  // namespace

LinearizationTable ParseLinearizationCsv(std::string_view text) {
  std::string_view line;
  if (!NextLine(text, line)) InvalidTable();
  bool travelTimeExpected = false;
  if (platform::EqualsNoCase(line, kThreeColumnHeader)) {
    travelTimeExpected = true;
  } else if (!platform::EqualsNoCase(line, kTwoColumnHeader)) {
    InvalidTable();
  }

  LinearizationTable table;
  while (NextLine(text, line)) {
    if (IsBlankLine(line)) continue;
    LineScanner scanner(line);
    const std::optional<float> deltaT = scanner.Number<float>();
    if (!deltaT || !scanner.Separator()) InvalidTable();
    const std::optional<float> flowRate = scanner.Number<float>();
    if (!flowRate) InvalidTable();
    if (travelTimeExpected && table.points.empty()) {
      if (!scanner.Separator()) InvalidTable();
      const std::optional<double> travelTime = scanner.Number<double>();
      if (!travelTime || !std::isfinite(static_cast<float>(*travelTime))) InvalidTable();
      table.travelTime = static_cast<float>(*travelTime);
    }
    table.points.push_back({*deltaT, *flowRate});
    if (table.points.size() > kLinearTableMaxPoints) InvalidTable();
  }
  if (table.points.size() < kLinearTableMinPoints) InvalidTable();
  return table;
}

FlashFileRecordPtr BuildLinearizationRecord(const LinearizationTable& table) {
  const std::size_t count = table.points.size();
  FlashFileRecordPtr record = CreateFileRecord(
      kLinearTableFileId, kLinearTablePointsOffset + kPointBytes * count, kLinearTableVersion);
  const std::span<std::uint8_t> payload(FileRecordPayload(record.get()),
                                        FileRecordPayloadBytes(record.get()));
  const std::size_t nameBytes = std::min(table.unitName.size(), kLinearTableUnitNameBytes - 1);
  std::copy_n(table.unitName.begin(), nameBytes, payload.begin());
  platform::WriteLe16(payload, kPointCountOffset, static_cast<std::uint16_t>(count));
  platform::WriteLeFloat(payload, kUnitFactorOffset, table.unitFactor);
  platform::WriteLeFloat(payload, kTravelTimeOffset, table.travelTime);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kLinearTablePointsOffset + kPointBytes * i;
    platform::WriteLeFloat(payload, at + linear_table::kPointDeltaT, table.points[i].deltaT);
    platform::WriteLeFloat(payload, at + linear_table::kPointFlowRate, table.points[i].flowRate);
  }
  SealFileRecord(record.get());
  return record;
}

std::string FormatLinearizationCsv(const LinearizationTable& table) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << kThreeColumnHeader << '\n';
  for (std::size_t i = 0; i < table.points.size(); ++i) {
    out << table.points[i].deltaT << ',' << table.points[i].flowRate;
    if (i == 0) out << ',' << table.travelTime;
    out << '\n';
  }
  return out.str();
}

std::optional<LinearizationTable> ReadLinearizationPayload(std::span<const std::uint8_t> payload) {
  if (payload.size() < kLinearTablePointsOffset) return std::nullopt;
  LinearizationTable table;
  const auto* name = reinterpret_cast<const char*>(payload.data());
  table.unitName.assign(name, strnlen(name, kLinearTableUnitNameBytes));
  table.travelTime = platform::ReadLeFloat(payload, kTravelTimeOffset);
  table.unitFactor = platform::ReadLeFloat(payload, kUnitFactorOffset);
  const std::size_t held = (payload.size() - kLinearTablePointsOffset) / kPointBytes;
  const std::size_t count =
      std::min<std::size_t>(platform::ReadLe16(payload, kPointCountOffset), held);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kLinearTablePointsOffset + kPointBytes * i;
    table.points.push_back({platform::ReadLeFloat(payload, at + linear_table::kPointDeltaT),
                            platform::ReadLeFloat(payload, at + linear_table::kPointFlowRate)});
  }
  return table;
}
