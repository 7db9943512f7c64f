// The payload of instrument file 15 "CalcData": a chain of blocks, each led by its length
// (16-bit, in 16-bit words, the two header words included) and its type (16-bit); a length
// of 0 ends the chain. The block of type 1 holds the PID parameters and the set-point range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "comm/instrument_files.h"

inline constexpr std::uint16_t kCalcDataPidBlockType = calc_data::kPidBlockType;

// The first whole block of `type`; nothing when the chain ends first or a block's length
// runs past the payload (or is shorter than its own header).
std::optional<std::span<const std::uint8_t>> FindCalcDataBlock(
    std::span<const std::uint8_t> payload, std::uint16_t type);

struct SetpointRange {
  float upper = 0;
  float lower = 0;
};

// The set-point range of the type-1 block; nothing without a block that holds both ends.
std::optional<SetpointRange> FindSetpointRange(std::span<const std::uint8_t> payload);
