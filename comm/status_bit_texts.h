// The instrument's status word as text: its fourteen named bits in the order their texts are
// listed, by string-table id (the translated texts).
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct StatusBitText {
  std::uint32_t mask;
  std::uint32_t textId;
};

// The instrument's status bits in the order their texts are listed.
extern const std::array<StatusBitText, 14> kStatusBitTexts;

// The texts of every bit set in `status`, in table order, joined by "\r\n"; empty for none.
std::string FormatStatusBits(std::uint32_t status);
