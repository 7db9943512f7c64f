/*
 * Keeps the calibration points in memory and converts them to and from the file 11 record and the
 * CSV text. Points in memory stay as measured; sorting, merging and the added origin for the
 * record happen on a copy in StoredCalibrationPoints. Each point carries its own travel time, but
 * the record and the CSV hold a single one, so the record takes the mean and the CSV the first
 * point's.
 */
#include "tools/flow_rate_calibration.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "config/linearization_table.h"
#include "platform/text.h"
#include "toolkit/id_exception.h"
#include "tools/flow_unit_table.h"

namespace {
constexpr std::uint32_t kIdsCreateTableFailed =
    18300;  // "Unexpected error creating linearization table"
}  // namespace

bool FlowRateCalibration::TravelTimeChanged(float travelTime) const {
  // Without points there is nothing to compare with, and the negated test also turns away a NaN
  // travel time before the division.
  if (points_.empty() || !(travelTime > 0)) return false;
  // The share is of the new time: with a reference of 100, a new 102 gives 0.0196 and passes,
  // while 103 gives 0.029 and counts as changed.
  return std::fabs(referenceTravelTime_ - travelTime) / travelTime > kTravelTimeTolerance;
}

void FlowRateCalibration::AddPoint(float deltaT, float flowRate) {
  if (deltaT < 0) {
    deltaT = -deltaT;
    flowRate = -flowRate;
  }
  points_.push_back({deltaT, flowRate, referenceTravelTime_});
  // Points with equal delta T keep the order in which they were added.
  std::stable_sort(
      points_.begin(), points_.end(),
      [](const CalibrationPoint& a, const CalibrationPoint& b) { return a.deltaT < b.deltaT; });
}

bool FlowRateCalibration::Load(std::span<const std::uint8_t> payload, std::size_t& unitRow) {
  const std::optional<LinearizationTable> table = ReadLinearizationPayload(payload);
  // A failed load returns before the points, the reference and unitRow are touched.
  if (!table || table->points.empty()) return false;
  unitRow = 0;
  // The first matching row wins, so a stored "gp" selects row 0 (GPS) and not GPM. An empty name
  // matches no row and leaves 0.
  for (std::size_t row = 0; row < kFlowUnitTable.size(); ++row) {
    const std::string_view name = kFlowUnitTable[row].flowRateUnit;
    // As a combo box's string search: the stored name begins the entry, without case.
    if (!table->unitName.empty() && table->unitName.size() <= name.size() &&
        platform::EqualsNoCase(name.substr(0, table->unitName.size()), table->unitName)) {
      unitRow = row;
      break;
    }
  }
  points_.clear();
  referenceTravelTime_ = table->travelTime;
  for (const LinearizationPoint& p : table->points)
    points_.push_back({p.deltaT, p.flowRate, table->travelTime});
  return true;
}

std::vector<CalibrationPoint> StoredCalibrationPoints(std::vector<CalibrationPoint> points) {
  std::stable_sort(
      points.begin(), points.end(),
      [](const CalibrationPoint& a, const CalibrationPoint& b) { return a.deltaT < b.deltaT; });
  std::vector<CalibrationPoint> merged;
  for (std::size_t i = 0; i < points.size();) {
    CalibrationPoint sum = points[i];
    const float base = points[i].deltaT;
    std::size_t next = i + 1;
    // Each point is compared with the first of its run, not with its neighbour, so a chain of
    // close points can't grow without limit. Delta T of 1.00, 1.015 and 1.03 gives one merged
    // point at 1.0075 and a separate one at 1.03.
    while (next < points.size() && points[next].deltaT - base < kMergeDeltaT) {
      sum.deltaT += points[next].deltaT;
      sum.flowRate += points[next].flowRate;
      sum.travelTime += points[next].travelTime;
      ++next;
    }
    const auto count = static_cast<float>(next - i);
    if (next - i > 1) sum = {sum.deltaT / count, sum.flowRate / count, sum.travelTime / count};
    merged.push_back(sum);
    i = next;
  }
  // The origin borrows the first point's travel time, since BuildLinearizationRecord averages over
  // it too: times of 100 and 110 become 100, 100 and 110, with a mean of 103.3.
  if (!merged.empty() && merged.front().deltaT > 0)
    merged.insert(merged.begin(), CalibrationPoint{0, 0, merged.front().travelTime});
  return merged;
}

FlashFileRecordPtr BuildLinearizationRecord(std::span<const CalibrationPoint> points,
                                            std::size_t unitRow) {
  if (points.empty()) return CreateFileRecord(kLinearTableFileId, 0, kLinearTableVersion);
  const std::vector<CalibrationPoint> stored =
      StoredCalibrationPoints({points.begin(), points.end()});
  // The limit applies after merging and after the origin is added: 1014 points that are all apart
  // and above 0 become 1015 and are refused.
  if (stored.size() > kMaxStoredPoints) throw IdException(kIdsCreateTableFailed);
  LinearizationTable table;
  table.unitName = std::string(kFlowUnitTable.at(unitRow).flowRateUnit);
  table.unitFactor = GetUnitFactor(unitRow);
  float travelSum = 0;
  for (const CalibrationPoint& p : stored) {
    table.points.push_back({p.deltaT, p.flowRate});
    travelSum += p.travelTime;
  }
  table.travelTime = travelSum / static_cast<float>(stored.size());
  FlashFileRecordPtr record;
  // Callers see the same IdException whether the builder throws or returns an invalid record.
  try {
    record = BuildLinearizationRecord(table);
  } catch (const std::invalid_argument&) {
    throw IdException(kIdsCreateTableFailed);
  }
  if (!IsValidFileRecord(record)) throw IdException(kIdsCreateTableFailed);
  return record;
}

std::string FormatCalibrationCsv(std::span<const CalibrationPoint> points) {
  LinearizationTable table;
  for (const CalibrationPoint& p : points) table.points.push_back({p.deltaT, p.flowRate});
  if (!points.empty()) table.travelTime = points.front().travelTime;
  return FormatLinearizationCsv(table);
}

std::vector<CalibrationPoint> ParseCalibrationCsv(std::string_view text) {
  const LinearizationTable table = ParseLinearizationCsv(text);
  std::vector<CalibrationPoint> points;
  for (const LinearizationPoint& p : table.points)
    points.push_back({p.deltaT, p.flowRate, table.travelTime});
  return points;
}
