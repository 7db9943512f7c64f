// The linearization CSV an operator prepares: a file that parses gives 2 to 1000 finite
// points and a sealed record that holds exactly them; one that does not gives the one
// error the import reports.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_file_error.h"
#include "config/linearization_table.h"
#include "platform/text.h"
#include "support/foreign_locale.h"
#include "support/fuzz_check.h"
#include "tools/flow_rate_calibration.h"

namespace {

float FloatAt(const std::uint8_t* payload, std::size_t offset) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits << 8 | payload[offset + static_cast<std::size_t>(i)];
  return std::bit_cast<float>(bits);
}

bool SameFloat(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The table written back as a CSV file, in the classic locale.
std::string AsCsv(const LinearizationTable& table, bool withTravelTime) {
  std::string text = withTravelTime ? "DeltaT,FlowRate,TravelT\r\n" : "DeltaT,FlowRate\n";
  for (std::size_t i = 0; i < table.points.size(); ++i) {
    text += platform::FormatShortest(table.points[i].deltaT) + ";" +
            platform::FormatShortest(table.points[i].flowRate);
    if (withTravelTime && i == 0) text += "," + platform::FormatShortest(table.travelTime);
    text += withTravelTime ? "\r\n" : "\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseForeignLocale();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LinearizationTable table;
  try {
    table = ParseLinearizationCsv(text);
  } catch (const ConfigFileError& error) {
    FUZZ_CHECK(std::string_view(error.what()) == "Invalid Linearization table");
    return 0;
  }
  const std::size_t n = table.points.size();
  FUZZ_CHECK(n >= kLinearTableMinPoints && n <= kLinearTableMaxPoints);
  FUZZ_CHECK(std::isfinite(table.travelTime));
  for (const LinearizationPoint& point : table.points)
    FUZZ_CHECK(std::isfinite(point.deltaT) && std::isfinite(point.flowRate));

  const FlashFileRecordPtr record = BuildLinearizationRecord(table);
  FUZZ_CHECK(IsValidFileRecord(record.get()));
  FUZZ_CHECK(record->FileId() == kLinearTableFileId && record->Version() == kLinearTableVersion);
  FUZZ_CHECK(FileRecordPayloadBytes(record.get()) == kLinearTablePointsOffset + 8 * n);
  const std::uint8_t* payload = FileRecordPayload(record.get());
  FUZZ_CHECK((payload[64] | payload[65] << 8) == static_cast<int>(n));
  FUZZ_CHECK(SameFloat(FloatAt(payload, 68), table.travelTime));
  for (std::size_t i = 0; i < n; ++i) {
    FUZZ_CHECK(
        SameFloat(FloatAt(payload, kLinearTablePointsOffset + 8 * i), table.points[i].deltaT));
    FUZZ_CHECK(SameFloat(FloatAt(payload, kLinearTablePointsOffset + 8 * i + 4),
                         table.points[i].flowRate));
  }

  // The same file as the flow-rate calibration reads it: its record holds the stored points
  // and loads back into as many points.
  const std::vector<CalibrationPoint> points = ParseCalibrationCsv(text);
  FUZZ_CHECK(points.size() == n);
  const FlashFileRecordPtr calibration = BuildLinearizationRecord(points, 1);
  FUZZ_CHECK(IsValidFileRecord(calibration.get()));
  const std::vector<CalibrationPoint> stored = StoredCalibrationPoints(points);
  FlowRateCalibration loaded;
  std::size_t row = 0;
  FUZZ_CHECK(loaded.Load(
      {FileRecordPayload(calibration.get()), FileRecordPayloadBytes(calibration.get())}, row));
  FUZZ_CHECK(loaded.Points().size() == stored.size() && row == 1);
  const std::vector<CalibrationPoint> reread = ParseCalibrationCsv(FormatCalibrationCsv(points));
  FUZZ_CHECK(reread.size() == n);

  // The same table written out by a program and read back.
  const bool withTravelTime = table.travelTime != 0;
  const LinearizationTable again = ParseLinearizationCsv(AsCsv(table, withTravelTime));
  FUZZ_CHECK(again.points.size() == n &&
             SameFloat(again.travelTime, withTravelTime ? table.travelTime : 0.0f));
  for (std::size_t i = 0; i < n; ++i) {
    FUZZ_CHECK(SameFloat(again.points[i].deltaT, table.points[i].deltaT));
    FUZZ_CHECK(SameFloat(again.points[i].flowRate, table.points[i].flowRate));
  }
  return 0;
}
