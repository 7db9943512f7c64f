/*
 * Edits flow settings spread over two sections: the unit codes go to the set-up section; the
 * range, damping, cut-offs and unit names go to the configuration section. ExchangeData works
 * through the controls in a fixed order and, on a save, checks the units and the range before it
 * writes the names. InitControls loads first and connects the unit combos last; from then on a
 * combo change runs OnUnitComboChange, which stores the flow unit and refreshes the labels.
 */
#include "plugins/fixed/ui/config_page_flow.h"

#include <QComboBox>
#include <QLabel>

#include "plugins/fixed/engineering_units.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/ui/fixed_combos.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

constexpr int kFlowUnit0 = 2062;
constexpr int kFlowUnit1 = 2063;
constexpr int kTotalUnit0 = 2070;
constexpr int kTotalUnit1 = 2072;
constexpr int kMinFlow = 2064;
constexpr int kMaxFlow = 2066;
constexpr int kReverse = 1007;
constexpr int kDamping = 2067;
constexpr int kLowFlowCutoff = 2068;
constexpr int kLowSignalCutoff = 2069;
constexpr int kSubstitute = 2071;
constexpr int kLowSignalTimeout = 2073;

// The longest time-out the 16-bit field holds, in seconds.
constexpr double kLongestTimeout = 6553.5;

// Exchanges one float at a byte offset of a section. The section is written after the edit was
// read successfully, so unreadable text leaves the stored number alone.
bool DdxFloatField(CFixedPage& page, SectionView& section, std::size_t at, int id, int decimals,
                   DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  float value = section.F32(at);
  if (!page.DdxFloat(id, value, direction, CZmWinDataExchange::FloatFormat::Fixed(decimals)))
    return false;
  if (save) section.SetF32(at, value);
  return true;
}

}  // namespace

CQuorinConfigPageFlow::CQuorinConfigPageFlow(IQuorinHmiData* dataSet, QWidget* parent)
    : CFixedPage(dataSet, parent, ParseFailure::kMessage, ApplyRule::kNothing) {
  AddComboPair(kFlowUnit0, kFlowUnit1, "Flow Rate Units:", "/");
  AddComboPair(kTotalUnit0, kTotalUnit1, "Totalizer Units:", {});
  AddEdit(kMinFlow, "Min Flow:", "!f");
  AddEdit(kMaxFlow, "Max Flow:", "!f");
  AddCheck(kReverse, "Reverse Flow:");
  AddEdit(kDamping, "Damping:", "s", EditSpin::kWithSpin);
  AddEdit(kLowFlowCutoff, "Low Flow Cutoff:", "!f", EditSpin::kWithSpin);
  AddEdit(kLowSignalCutoff, "Low Signal Cutoff:", "%", EditSpin::kWithSpin);
  AddEdit(kSubstitute, "Substitute Flow:", {}, EditSpin::kWithSpin);
  AddEdit(kLowSignalTimeout, "Low Signal Cutoff Timeout:", "sec", EditSpin::kWithSpin);
  // The substitute flow is not offered for editing; it keeps its value.
  for (QWidget* hidden : {FindControl(this, kSubstitute)}) {
    hidden->hide();
    for (QLabel* label : findChildren<QLabel*>())
      if (label->buddy() == hidden) label->hide();
  }
}

void CQuorinConfigPageFlow::InitControls() {
  Spins().AddSpin(kDamping, 0, 100, 0.1, 1);
  Spins().AddSpin(kLowFlowCutoff, 0, 10, 0.1, 2);
  Spins().AddSpin(kLowSignalCutoff, 0, 60, 0.1, 2);
  Spins().AddSpin(kLowSignalTimeout, 0, 120, 0.1, 1);
  Spins().AddSpinInt(kSubstitute, -10, 10, 1);
  // The spin is created just above, so it is hidden here and not together with its edit in the
  // constructor.
  Spins().ShowSpin(kSubstitute, false);
  ExchangeData(DdxDirection::kToControls, kAllControls);
  OnUnitComboChange();
  // Connected after the load: a combo filled while connected would run the handler, which reads
  // the combos back into the section before the load is done.
  for (QComboBox* combo : findChildren<QComboBox*>())
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { OnUnitComboChange(); });
}

// Asks for the flow unit alone, so half-typed numbers in the edits are neither parsed nor stored.
// The end of ExchangeData still runs and rewrites both unit names from the stored codes. Storing
// comes first so that the labels are refreshed with the new unit in place.
void CQuorinConfigPageFlow::OnUnitComboChange() {
  ExchangeData(DdxDirection::kFromControls, kFlowUnit0);
  RefreshUnitLabels();
}

bool CQuorinConfigPageFlow::ExchangeData(DdxDirection direction, int control) {
  const bool save = direction == DdxDirection::kFromControls;
  // The offsets carry a trailing underscore because the control ids above have the same names: a
  // bare kMinFlow here is control 2064, not a place in the section.
  constexpr std::size_t kMinFlow_ = measurement_config::kMinFlow;
  constexpr std::size_t kMaxFlow_ = measurement_config::kMaxFlow;
  constexpr std::size_t kDamping_ = measurement_config::kDamping;
  constexpr std::size_t kLowFlowCutoff_ = measurement_config::kLowFlowCutoff;
  constexpr std::size_t kLowSignalCutoff_ = measurement_config::kLowSignalCutoff;
  constexpr std::size_t kLowSignalTimeout_ = measurement_config::kLowSignalTimeout;
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  SectionView config = AccessSection<CSysConfigSection>(Data(), SectionAccess::kExisting);
  if (Includes(control, kFlowUnit0)) {
    std::uint32_t code = setup.U32(setup_record::kFlowUnit);
    if (!UnitComboExchange(code, FindControlAs<QComboBox>(this, kFlowUnit0),
                           FindControlAs<QComboBox>(this, kFlowUnit1), direction))
      return false;
    if (save) setup.SetU32(setup_record::kFlowUnit, code);
  }
  if (Includes(control, kTotalUnit0)) {
    std::uint32_t code = setup.U32(setup_record::kTotalizerUnit);
    if (!UnitComboExchange(code, FindControlAs<QComboBox>(this, kTotalUnit0),
                           FindControlAs<QComboBox>(this, kTotalUnit1), direction))
      return false;
    if (save) setup.SetU32(setup_record::kTotalizerUnit, code);
  }
  struct FloatRow {
    int id;
    std::size_t at;
    int decimals;
  };
  for (const FloatRow& row : {FloatRow{kMinFlow, kMinFlow_, 0}, FloatRow{kMaxFlow, kMaxFlow_, 0}}) {
    if (Includes(control, row.id) &&
        !DdxFloatField(*this, config, row.at, row.id, row.decimals, direction))
      return false;
  }
  if (Includes(control, kReverse)) {
    // Reverse flow is bit 0. The whole word is read first so that its other bits survive the save.
    std::uint16_t flags = config.U16(measurement_config::kFlags);
    if (!DdxCheckFlag<std::uint16_t>(kReverse, flags, 1, direction)) return false;
    if (save) config.SetU16(measurement_config::kFlags, flags);
  }
  if (Includes(control, kDamping)) {
    std::uint16_t damping = config.U16(kDamping_);
    if (!DdxTenths(kDamping, damping, direction, 100)) return false;
    if (save) config.SetU16(kDamping_, damping);
  }
  // The substitute flow takes part although its edit is hidden: a load fills the edit and a save
  // reads it back.
  for (const FloatRow& row : {FloatRow{kLowFlowCutoff, kLowFlowCutoff_, 2},
                              FloatRow{kLowSignalCutoff, kLowSignalCutoff_, 2},
                              FloatRow{kSubstitute, measurement_config::kSubstituteFlow, 1}}) {
    if (Includes(control, row.id) &&
        !DdxFloatField(*this, config, row.at, row.id, row.decimals, direction))
      return false;
  }
  if (Includes(control, kLowSignalTimeout)) {
    // Kept in tenths of a second, so the limit of 6553.5 corresponds to 65535, the largest 16-bit
    // value.
    std::uint16_t timeout = config.U16(kLowSignalTimeout_);
    if (!DdxTenths(kLowSignalTimeout, timeout, direction, kLongestTimeout)) return false;
    if (save) config.SetU16(kLowSignalTimeout_, timeout);
  }
  if (!save) return true;
  const std::uint32_t flowUnit = setup.U32(setup_record::kFlowUnit);
  const std::uint32_t totalUnit = setup.U32(setup_record::kTotalizerUnit);
  // Both units must be mass units or neither. This is asked when the whole page is saved, because
  // the combos change one at a time and the pair may disagree in between.
  if (control == kAllControls && IsMassUnit(flowUnit) != IsMassUnit(totalUnit)) {
    RegisterMessage(kFlowUnit0, LoadText(fixed_text::kMassOrVolumetric));
    return FailWithMessage(kFlowUnit0);
  }
  // Written as !(max > min) so that equal limits fail, and a NaN as well, since > is false for it:
  // 0 and 0 are refused, 0 and 10 pass.
  if (Includes(control, kMinFlow) && !(config.F32(kMaxFlow_) > config.F32(kMinFlow_))) {
    RegisterMessage(kMinFlow, LoadText(fixed_text::kMinBelowMaxFlow));
    return FailWithMessage(kMinFlow);
  }
  // The names are text counterparts of the codes and sit in another section. Without this step
  // they would go on naming the former unit after a change.
  config.SetText(measurement_config::kFlowUnitName, measurement_config::kUnitNameBytes,
                 UnitName(flowUnit));
  config.SetText(measurement_config::kTotalizerUnitName, measurement_config::kUnitNameBytes,
                 UnitName(totalUnit));
  return true;
}
