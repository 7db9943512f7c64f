// Writes the instrument's latest run data into any window by control id: the run-data
// strips, and every other window that uses these ids (the diagnostics pages). A control
// the window does not have is skipped, and a control whose text would not change is left
// alone, so unchanged values do not flicker. Values come from the stored files of the
// instrument data object; without one, or without a readable file, nothing changes.
// User-interface thread.
#pragma once

#include <QWidget>
#include <cstdint>
#include <span>

class ControlIndex;

enum RunDataControlId : int {
  // File 0, run-time data.
  kIdFlowRate = 1103,
  kIdTotal = 1107,
  kIdVelocity = 1113,
  kIdFilteredDeltaT = 1114,
  kIdDeltaT = 1121,
  kIdSignalStrength = 1129,
  kIdTravelTime = 1134,
  kIdSoundSpeed = 1171,
  // Fluid properties, from the input registers 11 to 14.
  kIdSpecificGravity = 1108,
  kIdTemperature = 1109,
  kIdDielectric = 1110,
  kIdViscosity = 1111,
  // File 1, extended run data.
  kIdCalcsPerSecond = 1176,
  kIdOperationTime = 1144,
  kIdSnellAngle = 1173,
  kIdCoarseSignalStrength = 2319,
  kIdFineSignalStrength = 1155,
  kIdCoarseDeltaT = 1143,
  kIdFilterCoefficient = 1132,
  kIdAutoZero = 1138,
  kIdAuxInput = 1135,
  kIdReynoldsNumber = 1148,
  kIdReynoldsCoefficient = 1175,
  kIdCoarseGain = 1182,
  kIdFineGain = 1165,
  // The LEDs of the digital outputs 0 and 1.
  kIdDigitalOutputLed0 = 21211,
  kIdDigitalOutputLed1 = 21212,
};

// Firmware dates (year * 65536 + month-day) after which the instrument reports the fluid
// properties, and its gains in quarter steps.
constexpr std::uint32_t kFluidPropertiesFirmware = 2009u << 16 | 300u;
constexpr std::uint32_t kQuarterGainFirmware = 2008u << 16 | 1000u;

// File 0 into 1113, 1103, 1107, 1114, 1121, 1134, 1171, 1129; and, when the window has
// 1108 and the firmware is later than 2009.0300, the fluid properties into 1108-1111.
void ShowRunData(QWidget* window);
// File 1 into 1176, 1144, 1173, 2319, 1155, 1143, 1132, 1138, 1135, 1148, 1175, 1182, 1165.
void ShowRunDataExtended(QWidget* window);
// File 7 and the digital-output state bits into the LEDs 21211 and 21212 (an output whose
// function code is 0 is unused and its LED keeps its text).
void UpdateDigitalOutputLeds(QWidget* window);
// The same three into the controls of an index made once, for a window whose controls
// stay as they are (finding them walks every widget of the window).
void ShowRunData(const ControlIndex& controls);
void ShowRunDataExtended(const ControlIndex& controls);
void UpdateDigitalOutputLeds(const ControlIndex& controls);

// Every label or edit of the dialog whose control id lies between 0 and 0xFFFF (both
// excluded) and is not in `leaveAlone` gets a bold font and an empty text: the value
// fields, which start empty until the first values arrive. Captions carry no id.
void SetValueFieldsBold(QWidget* dialog, std::span<const int> leaveAlone = {});
