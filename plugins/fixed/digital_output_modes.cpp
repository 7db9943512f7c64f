/*
 * Builds the table of output modes once and filters it for a particular program and firmware. The
 * filtered list holds pointers into that one static table, so they stay valid for the rest of the
 * run.
 */
#include "plugins/fixed/digital_output_modes.h"

#include "plugins/fixed/fixed_strings.h"

namespace {

// The texts of this module's own table, before any translation is bound.
const char* Own(std::uint32_t id) {
  // An unknown id gives an empty text instead of null. Operand labels keep this pointer while the
  // mode label copies the text.
  const auto text = FindFixedString(id);
  return text ? text->data() : "";
}

}  // namespace

const std::array<DigitalOutputMode, kDigitalOutputModeCount>& DigitalOutputModes() {
  using namespace fixed_text;
  static const std::array<DigitalOutputMode, kDigitalOutputModeCount> modes = {{
      {Own(kNone), 0, Own(kOperandThan), Own(kOperandHysteresis), 0},
      {Own(kFlowLess), 21, nullptr, nullptr, 0},
      {Own(kFlowGreater), 22, nullptr, nullptr, 0},
      {Own(kTotalLess), 31, nullptr, nullptr, 0},
      {Own(kTotalGreater), 32, nullptr, nullptr, 0},
      {Own(kSigStrengthLess), 11, nullptr, nullptr, 0},
      {Own(kPidLess), 41, nullptr, nullptr, 0},
      {Own(kPidGreater), 42, nullptr, nullptr, 0},
      {Own(kPosTotalPulse), 35, nullptr, nullptr, 0},
      {Own(kSoundSpeedBetween), 25, "", Own(kOperandAnd), 0x07D704BD},
      {Own(kMaxFlowRateGreater), 101, nullptr, nullptr, 0},
      {Own(kNoiseLevelGreater), 102, nullptr, nullptr, 0},
  }};
  return modes;
}

std::vector<const DigitalOutputMode*> OfferedDigitalOutputModes(std::uint32_t hiddenFeatures,
                                                                std::uint32_t firmware) {
  // Only the low half counts: 0x00010000 still gives 10 rows, 0x00000001 gives 12.
  const std::size_t rows =
      (hiddenFeatures & 0xFFFF) != 0 ? kDigitalOutputModeCount : kOrdinaryDigitalOutputModes;
  std::vector<const DigitalOutputMode*> offered;
  for (std::size_t i = 0; i < rows; ++i) {
    const DigitalOutputMode& mode = DigitalOutputModes()[i];
    // With the year in the upper half, a plain integer comparison orders versions by time.
    if (mode.minimumVersion == 0 || firmware >= mode.minimumVersion) offered.push_back(&mode);
  }
  return offered;
}
