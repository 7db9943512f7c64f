/*
 * Loads and saves five display check boxes and a dwell time in the output section. InitControls
 * gives the spin its range and then fills the controls. ExchangeData serves both directions,
 * working on local copies of the flag word and the dwell time that a save writes back.
 */
#include "plugins/fixed/ui/config_page_display.h"

#include <QGroupBox>

namespace {

constexpr int kDwellTime = 2016;
constexpr int kFirstItem = 1022;  // 1022 to 1026: bits 0 to 4 of the display flags
constexpr const char* kItems[] = {"Flow:", "Net", "Positive", "Negative", "Signal Strength:"};
constexpr std::uint16_t kShortestDwell = 2;
constexpr std::uint16_t kLongestDwell = 30;
constexpr std::uint16_t kDefaultDwell = 5;

}  // namespace

CQuorinConfigPageDisplay::CQuorinConfigPageDisplay(IQuorinHmiData* dataSet, QWidget* parent)
    : CFixedPage(dataSet, parent, ParseFailure::kMessage, ApplyRule::kNothing) {
  QGroupBox* items = AddGroup(0, "Display");
  for (int i = 0; i < 5; ++i) AddCheck(kFirstItem + i, kItems[i], items);
  AddEdit(kDwellTime, "Display Dwell Time:", "sec", EditSpin::kWithSpin);
}

void CQuorinConfigPageDisplay::InitControls() {
  Spins().AddSpinInt(kDwellTime, kShortestDwell, kLongestDwell, 1);
  ExchangeData(DdxDirection::kToControls, kAllControls);
}

bool CQuorinConfigPageDisplay::ExchangeData(DdxDirection direction, int control) {
  const bool save = direction == DdxDirection::kFromControls;
  SectionView output = AccessSection<CSysOutputSection>(Data(), SectionAccess::kCreate);
  std::uint16_t dwell = output.U16(output_config::kDisplayDwellTime);
  // A stored dwell time outside 2 to 30 is replaced by 5 in the section itself, on a load too: a
  // stored 0 shows as 5. Otherwise the edit would show a value that its own range check refuses.
  if (dwell < kShortestDwell || dwell > kLongestDwell) {
    dwell = kDefaultDwell;
    output.SetU16(output_config::kDisplayDwellTime, dwell);
  }
  std::uint16_t flags = output.U16(output_config::kDisplayFlags);
  for (int i = 0; i < 5; ++i) {
    if (Includes(control, kFirstItem + i) &&
        !DdxCheckFlag<std::uint16_t>(kFirstItem + i, flags, static_cast<std::uint16_t>(1u << i),
                                     direction))
      return false;
  }
  // Written after the loop, so a check box that fails leaves the stored flags as they were.
  if (save) output.SetU16(output_config::kDisplayFlags, flags);
  if (Includes(control, kDwellTime)) {
    int seconds = dwell;
    if (!DdxInt<int>(kDwellTime, seconds, direction, kShortestDwell, kLongestDwell)) return false;
    if (save) output.SetU16(output_config::kDisplayDwellTime, static_cast<std::uint16_t>(seconds));
  }
  return true;
}
