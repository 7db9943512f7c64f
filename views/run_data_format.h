// How the run-data displays write the instrument's values: numbers whose decimals follow
// their size, totals in the instrument's total unit, operating times, and the states of the
// digital outputs. The run-data logger and the diagnostics pages share these texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The decimals (0 to 4) for a value of this size. Each key keeps a reference magnitude
// that moves towards the value by 5 % a call, so that a value hovering at a threshold does
// not change its number of decimals on every update; unrelated keys do not disturb each
// other. Safe from any thread.
int AutoDecimals(double value, std::string_view key);

// The value in fixed notation with AutoDecimals(value, key) decimals; a given unit follows
// after one blank.
std::string FormatAutoDecimals(std::string_view key, double value,
                               std::optional<std::string_view> unit = std::nullopt);

// A flow rate with the key "Dflt" and the instrument's flow unit ("???" while unknown).
std::string FormatFlowRate(double value);

// A total in the instrument's total unit: a unit text "gal{2}" means the instrument counts
// hundredths, so 12345 reads "123.45" and the unit "gal". Without a "{n}" (or with "{" at
// its start) the total is written as a whole number and the unit text as it is.
// Whether a total is followed by its unit.
enum class TotalUnit : bool { kOmitted = false, kAppended = true };
std::string FormatTotal(std::int32_t total, TotalUnit withUnit);
std::string FormatTotalInUnit(std::int32_t total, std::string_view unitText, TotalUnit withUnit);

// "1D 1:01:01" once a whole day has passed, else "0:59:59".
std::string FormatOperatingTime(std::uint32_t seconds);

// A digital output's mode word: bits 0-13 the function code, bit 14 inverse polarity.
constexpr std::uint16_t kDigitalOutputFunctionMask = 0x3FFF;
constexpr std::uint16_t kDigitalOutputInverse = 0x4000;

// The condition a function code stands for, with its limits ("Flow Rate Less than 5.00");
// empty for a code without one.
std::string DigitalOutputConditionText(int functionCode, double firstLimit, double secondLimit);

// The text an output's LED shows: its state ("1;" active, "0;" not), the condition and the
// polarity, e.g. "1;Flow Rate Less than 5.00(Polarity: Inverse)".
std::string DigitalOutputLedText(bool active, std::uint16_t mode, double firstLimit,
                                 double secondLimit);
