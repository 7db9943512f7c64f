// The points of a flow-rate calibration and the linearization table record (instrument
// file 11) built from them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comm/flash_file_record.h"

// One calibration point: delta T measured by the instrument (ns), the flow rate measured by
// the reference (in the selected unit) and the travel time at the time (us).
struct CalibrationPoint {
  float deltaT = 0;
  float flowRate = 0;
  float travelTime = 0;
};

// Points whose delta T lie closer than this to the first of a run are merged.
constexpr float kMergeDeltaT = 0.02f;
// A changed travel time beyond this share asks the operator to start over.
constexpr float kTravelTimeTolerance = 0.02f;
// The most points a file 11 record holds (8192 payload bytes).
constexpr std::size_t kMaxStoredPoints = 1014;

class FlowRateCalibration {
 public:
  const std::vector<CalibrationPoint>& Points() const { return points_; }
  std::vector<CalibrationPoint>& Points() { return points_; }
  float ReferenceTravelTime() const { return referenceTravelTime_; }
  void Clear() { points_.clear(); }

  // True when a point taken at `travelTime` should make the operator start over.
  bool TravelTimeChanged(float travelTime) const;
  // Takes the run data's travel time as the reference (the first point, or a start over).
  void SetReferenceTravelTime(float travelTime) { referenceTravelTime_ = travelTime; }

  // Adds a measured point with the reference travel time: a negative delta T turns both
  // values round; the points stay sorted by delta T.
  void AddPoint(float deltaT, float flowRate);

  // The points and unit of a file 11 payload (bounded by what the payload holds); the unit
  // row is the table row whose name matches the stored one without case, else 0. False
  // for a payload without a point.
  bool Load(std::span<const std::uint8_t> payload, std::size_t& unitRow);

 private:
  std::vector<CalibrationPoint> points_;
  float referenceTravelTime_ = 0;
};

// The points as stored: sorted (stable), close points merged, the origin added before a
// first point above 0. Exposed for the record and its tests.
std::vector<CalibrationPoint> StoredCalibrationPoints(std::vector<CalibrationPoint> points);

// The sealed file 11 record of the points in unit row `unitRow`, or an empty-payload
// record without points. IdException 18300 when the points do not fit a record.
FlashFileRecordPtr BuildLinearizationRecord(std::span<const CalibrationPoint> points,
                                            std::size_t unitRow);

// The calibration file text: header, first point with its travel time, then the others.
std::string FormatCalibrationCsv(std::span<const CalibrationPoint> points);
// Points read from a calibration file text (ConfigFileError "Invalid Linearization
// table" for a damaged one); each point gets the file's travel time.
std::vector<CalibrationPoint> ParseCalibrationCsv(std::string_view text);
