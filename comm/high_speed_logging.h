// High-speed logging: while holding register 117 holds the enable value, the instrument
// streams its raw samples in the history replies, which the program appends to its
// high-speed log. The program writes the enable value when the operator switches the log on
// and 0 when it is switched off or the program closes; the simulator plays the same rule.
#pragma once

#include <cstdint>

namespace quorin {

constexpr std::uint16_t kRegHighSpeedLogging = 117;
// The one value of register 117 the firmware takes as "stream high-speed samples"; any
// other value (0 in particular) ends the stream.
constexpr std::uint16_t kHighSpeedLoggingEnable = 0x4853;  // "HS"
constexpr std::uint16_t kHighSpeedLoggingDisable = 0;

}  // namespace quorin
