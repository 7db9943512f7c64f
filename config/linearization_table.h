// The instrument's linearization table (file id 11): delta-T to flow-rate points, read
// from the CSV file an operator prepares, and the record built from them.
//
// The CSV file: a header line "DeltaT,FlowRate" or "DeltaT,FlowRate,TravelT" (ignoring
// case, nothing else on the line), then one point a line: a number, one separator
// character (any non-blank), a number; blanks before each are skipped and anything after
// the last value is ignored. With the TravelT header the first point line carries a
// further separator and the travel time. 2 to 1000 points; Windows or Unix line ends.
//
// Record payload (76 + 8 n bytes): the flow-rate unit name (16 bytes, NUL-terminated,
// at most 15 characters), 48 zero bytes, u16 n at 64, f32 travel time at 68 (0
// without the column), f32 unit factor at 72 (gallons per second of one unit), then at 76 + 8 i the
// f32 delta T and at 80 + 8 i the f32 flow rate.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/instrument_files.h"

constexpr int kLinearTableFileId = kLinearTableFile.id;
constexpr int kTransmitWaveformFileId = kTransmitWaveformFile.id;
constexpr int kLinearTableVersion = kLinearTableFile.version;
constexpr std::size_t kLinearTableMinPoints = 2;
constexpr std::size_t kLinearTableMaxPoints = 1000;
constexpr std::size_t kLinearTablePointsOffset = linear_table::kPoints;

struct LinearizationPoint {
  float deltaT = 0;
  float flowRate = 0;
};

constexpr std::size_t kLinearTableUnitNameBytes = 16;

struct LinearizationTable {
  std::vector<LinearizationPoint> points;
  float travelTime = 0;
  std::string unitName;  // empty: 16 zero bytes
  float unitFactor = 0;
};

// Parses the file's text. Empty lines (or lines of blanks only) are skipped; a header
// that is neither form, a point line without its two numbers (or, under the TravelT
// header, a first point line without its travel time), a separator that could begin a
// number (digit, sign, point), a value that is not a finite 32-bit float, or fewer than 2
// or more than 1000 points throw ConfigFileError "Invalid Linearization table". Numbers
// use the classic locale.
LinearizationTable ParseLinearizationCsv(std::string_view text);

// The sealed record of file id 11, version 1.
FlashFileRecordPtr BuildLinearizationRecord(const LinearizationTable& table);

// The text of a calibration file: the TravelT header, the first point with the travel
// time, every further point with delta T and flow rate only; numbers in six significant
// digits, classic locale.
std::string FormatLinearizationCsv(const LinearizationTable& table);

// The table a file 11 payload holds: the unit name read within its 16 bytes, at most as
// many points as the payload really carries whatever its count says. Empty for a payload
// shorter than the fixed part.
std::optional<LinearizationTable> ReadLinearizationPayload(std::span<const std::uint8_t> payload);
