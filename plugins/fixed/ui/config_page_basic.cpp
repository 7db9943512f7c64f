/*
 * Runs the basic setup page, where units, transducer, pipe and fluid are chosen, and keeps the
 * user data section in step with what is shown. Choosing a transducer or fluid stores its id,
 * looks up its record in the property database and shows the figures found. Choosing a unit system
 * converts the numbers on screen and stores them with their new unit. The row functions take the
 * page and section as arguments and hold no state, so the section is the link between the handlers
 * and ExchangeData.
 */
#include "plugins/fixed/ui/config_page_basic.h"

#include <QComboBox>
#include <QGroupBox>
#include <charconv>

#include "platform/text.h"
#include "plugins/fixed/engineering_units.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/property_database.h"
#include "plugins/fixed/ui/fixed_combos.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "toolkit/ui/dialog_number_text.h"

namespace {

using namespace setup_record;

using namespace setup_controls;

constexpr int kUnits = 2185;

// The stored value is the index in the units list, where Metric is 1. Other values count as
// English.
bool Metric(const SectionView& setup) { return setup.U16(kUnitSystem) == 1; }
std::uint32_t LengthUnit(const SectionView& setup) {
  return Metric(setup) ? unit_code::kMillimetres : unit_code::kInches;
}
std::uint32_t VelocityUnit(const SectionView& setup) {
  return Metric(setup) ? unit_code::kMetresPerSecond : unit_code::kFeetPerSecond;
}

void ShowFixed(QWidget* page, int id, double value, int decimals) {
  if (QWidget* control = FindControl(page, id))
    SetWindowText(control, QString::fromStdString(platform::FormatFixed(value, decimals)));
}

void Enable(QWidget* page, std::initializer_list<int> ids, bool enable) {
  for (int id : ids) EnableControl(FindControl(page, id), enable);
}

// The whole text as one number (at most 40 characters, nothing after it).
std::optional<float> ReadWholeNumber(const QWidget* page, int id) {
  // A missing control, empty or overlong text and text that is no number give the same empty
  // result, which the caller takes as "leave this value alone".
  const QWidget* control = FindControl(page, id);
  if (!control) return std::nullopt;
  const std::string text = WindowText(control).toStdString();
  if (text.empty() || text.size() > 40) return std::nullopt;
  const std::optional<double> number = ParseWindowDouble(text);
  if (!number) return std::nullopt;
  return static_cast<float>(*number);
}

}  // namespace

// Makes the section and the dependent rows follow the selected transducer. The type and the mount
// are stored at once; spacing and diameter are just shown, and reach the section with the next
// unit conversion or save.
void ShowTransducerChoice(CFixedPage& page, CPropertyDatabase& database, SectionView& setup) {
  auto type = static_cast<std::int32_t>(setup.U32(kTransducerTypeId));
  page.DdxComboItemData<std::int32_t>(kTransducer, type, DdxDirection::kFromControls, 0);
  setup.SetU32(kTransducerTypeId, static_cast<std::uint32_t>(type));
  // Type 1 is the one whose mount, spacing and diameter the operator enters by hand. For other
  // types they are locked.
  Enable(&page, {kMount, kSpacing, kDiameter}, type == 1);
  CfgDb::CXdcrFixedPropertiesAccessor record;
  // Without a database record the rows keep what they show, though the new type has already been
  // stored.
  if (!database.FindFixedTransducer(type, record)) return;
  std::uint8_t mount = static_cast<std::uint8_t>(record.TransducerMount);
  setup.SetU8(kMountTraverses, mount);
  page.DdxComboItemData<std::uint8_t>(kMount, mount, DdxDirection::kToControls);
  const std::uint32_t unit = LengthUnit(setup);
  // The database figures are in inches, so a spacing of 2 appears as 2.000 in English units and as
  // 50.800 in metric ones.
  ShowFixed(
      &page, kSpacing,
      ConvertTo({unit_code::kInches, static_cast<float>(record.TransducerSpacing)}, unit).value, 3);
  ShowFixed(&page, kDiameter,
            ConvertTo({unit_code::kInches, static_cast<float>(record.TransducerPipeDiameter)}, unit)
                .value,
            3);
}

// Works like ShowTransducerChoice, with fluid 1 as the one entered by hand. Sound speed is
// converted from feet per second, so 4900 appears as 1493.5 in metric units. Viscosity and gravity
// read the same in both systems. None of the three figures is stored here.
void ShowFluidChoice(CFixedPage& page, CPropertyDatabase& database, SectionView& setup) {
  std::uint16_t fluid = setup.U16(kFluidTypeId);
  page.DdxComboItemData<std::uint16_t>(kFluid, fluid, DdxDirection::kFromControls, 0);
  setup.SetU16(kFluidTypeId, fluid);
  Enable(&page, {kSoundSpeed, kViscosity, kGravity}, fluid == 1);
  CfgDb::CFluidPropertiesAccessor record;
  if (!database.FindFluid(fluid, record)) return;
  ShowFixed(&page, kSoundSpeed,
            ConvertTo({unit_code::kFeetPerSecond, static_cast<float>(record.FluidSoundSpeed)},
                      VelocityUnit(setup))
                .value,
            1);
  ShowFixed(&page, kViscosity, record.FluidAbsViscosity, 2);
  ShowFixed(&page, kGravity, record.FluidSpecGravity, 3);
}

// Call this after the new unit system is stored but while the values still carry their old unit
// codes. The typed number is read in the old unit: 2 with a code for inches becomes 50.8 with a
// code for millimetres, and 50.800 is shown.
void ConvertShownUnitValues(CFixedPage& page, SectionView& setup) {
  struct Shown {
    int id;
    std::size_t at;
    int decimals;
  };
  for (const Shown& shown :
       {Shown{kSpacing, kTransducerSpacing, 3}, Shown{kDiameter, kInsideDiameter, 3},
        Shown{kSoundSpeed, kFluidSoundSpeed, 1}}) {
    // The number comes from the screen rather than the section, so typing not yet saved is
    // converted too. Unreadable text is skipped, and the stored value keeps its old unit.
    const std::optional<float> typed = ReadWholeNumber(&page, shown.id);
    if (!typed) continue;
    UnitValue value = setup.Unit(shown.at);
    value.value = *typed;
    // A kind other than length is converted as a velocity, so a field of a third kind cannot
    // simply be added to the table.
    const bool length = (value.code & unit_code::kKindMask) == unit_code::kLengthKind;
    value = ConvertTo(value, length ? LengthUnit(setup) : VelocityUnit(setup));
    setup.SetUnit(shown.at, value);
    ShowFixed(&page, shown.id, value.value, shown.decimals);
  }
}

// The rows are exchanged in order and the first refusal ends the call, with the rows before it
// already stored.
bool ExchangeTransducerRows(CFixedPage& page, SectionView& setup, int control,
                            DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  if (CFixedPage::Includes(control, kTransducer)) {
    auto type = static_cast<std::int32_t>(setup.U32(kTransducerTypeId));
    if (!page.DdxComboItemData<std::int32_t>(kTransducer, type, direction, 0)) return false;
    if (save) setup.SetU32(kTransducerTypeId, static_cast<std::uint32_t>(type));
  }
  if (CFixedPage::Includes(control, kMount)) {
    std::uint8_t mount = setup.U8(kMountTraverses);
    if (!page.DdxComboItemData<std::uint8_t>(kMount, mount, direction, 0)) return false;
    if (save) setup.SetU8(kMountTraverses, mount);
  }
  if (CFixedPage::Includes(control, kSpacing) &&
      !page.DdxUnitValue(setup, kTransducerSpacing, kSpacing, 3, direction))
    return false;
  if (CFixedPage::Includes(control, kDiameter) &&
      !page.DdxUnitValue(setup, kInsideDiameter, kDiameter, 3, direction))
    return false;
  return true;
}

bool ExchangeFluidRows(CFixedPage& page, SectionView& setup, int control, DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  if (CFixedPage::Includes(control, kFluid)) {
    std::uint16_t fluid = setup.U16(kFluidTypeId);
    if (!page.DdxComboItemData<std::uint16_t>(kFluid, fluid, direction, 0)) return false;
    if (save) setup.SetU16(kFluidTypeId, fluid);
  }
  if (CFixedPage::Includes(control, kSoundSpeed) &&
      !page.DdxUnitValue(setup, kFluidSoundSpeed, kSoundSpeed, 1, direction))
    return false;
  if (CFixedPage::Includes(control, kViscosity) &&
      !page.DdxUnitValue(setup, kFluidViscosity, kViscosity, 2, direction))
    return false;
  // Gravity has no unit code. It is kept as a plain double and therefore does not go through
  // DdxUnitValue.
  if (CFixedPage::Includes(control, kGravity)) {
    double gravity = setup.F64(kSpecificGravity);
    if (!page.DdxPositive(kGravity, gravity, 3, direction)) return false;
    if (save) setup.SetF64(kSpecificGravity, gravity);
  }
  return true;
}

CQuorinConfigPageBasic::CQuorinConfigPageBasic(IQuorinHmiData* dataSet, QWidget* parent)
    : CFixedPage(dataSet, parent, ParseFailure::kBeep, ApplyRule::kSave),
      database_(ProcessPropertyDatabase()) {
  AddCombo(kUnits, "Units:");
  QGroupBox* transducer = AddGroup(0, "Transducer");
  AddCombo(kTransducer, "Type:", transducer);
  AddCombo(kMount, "Mount:", transducer);
  AddEdit(kSpacing, "Spacing:", "!d", EditSpin::kNoSpin, transducer);
  QGroupBox* pipe = AddGroup(0, "Pipe");
  AddEdit(kDiameter, "Inside Diameter:", "!d", EditSpin::kNoSpin, pipe);
  QGroupBox* fluid = AddGroup(0, "Fluid");
  AddCombo(kFluid, "Type:", fluid);
  AddEdit(kSoundSpeed, "SoundSpeed:", "!v", EditSpin::kNoSpin, fluid);
  AddEdit(kViscosity, "Abs. Viscosity:", "cp", EditSpin::kNoSpin, fluid);
  AddEdit(kGravity, "Spec. Gravity:", {}, EditSpin::kNoSpin, fluid);
  // The text that ExchangeData brings up through FailWithMessage when no fluid was chosen.
  RegisterMessage(kFluid, LoadText(fixed_text::kSelectFluid));
}

// The order matters. The database is loaded before the lists made from it, and the lists are
// filled before the exchange selects in them. The change handlers then read those selections, with
// units last so that the figures just shown are stored in the chosen system.
void CQuorinConfigPageBasic::InitControls() {
  database_.EnsureLoaded();
  FillTransducerCombo(FindControlAs<QComboBox>(this, kTransducer), database_);
  FillMountCombo(FindControlAs<QComboBox>(this, kMount));
  FillFluidCombo(FindControlAs<QComboBox>(this, kFluid), database_);
  auto* units = FindControlAs<QComboBox>(this, kUnits);
  // The order is the stored code: English 0, Metric 1, as Metric() expects.
  units->addItems({"English", "Metric"});
  ExchangeData(DdxDirection::kToControls, kAllControls);
  OnTransducerChange();
  OnFluidChange();
  OnUnitsChange();
  // Connected last because Qt also sends currentIndexChanged for changes made by code. Earlier,
  // filling a list would run the handlers and store selections from half-prepared controls.
  connect(units, &QComboBox::currentIndexChanged, this, [this] { OnUnitsChange(); });
  connect(FindControlAs<QComboBox>(this, kTransducer), &QComboBox::currentIndexChanged, this,
          [this] { OnTransducerChange(); });
  connect(FindControlAs<QComboBox>(this, kFluid), &QComboBox::currentIndexChanged, this,
          [this] { OnFluidChange(); });
}

bool CQuorinConfigPageBasic::ExchangeData(DdxDirection direction, int control) {
  const bool save = direction == DdxDirection::kFromControls;
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  if (Includes(control, kUnits)) {
    // Held as a signed number because an empty selection comes back as -1.
    std::int32_t units = setup.U16(kUnitSystem);
    if (!DdxComboIndex(kUnits, units, direction)) return false;
    // No selection keeps the stored system rather than storing -1.
    if (save && units >= 0) setup.SetU16(kUnitSystem, static_cast<std::uint16_t>(units));
  }
  if (!ExchangeTransducerRows(*this, setup, control, direction)) return false;
  // Applies to a full save, and runs before the fluid rows so that the message comes ahead of
  // their own checks. Showing the page or exchanging one control is allowed without a fluid.
  if (save && control == kAllControls && Includes(control, kFluid)) {
    // A fluid never chosen leaves its edits disabled and empty: say what is missing
    // rather than beep at a control the operator cannot reach.
    std::uint16_t fluid = setup.U16(kFluidTypeId);
    if (!DdxComboItemData<std::uint16_t>(kFluid, fluid, DdxDirection::kFromControls, 0))
      return false;
    if (fluid == 0) return FailWithMessage(kFluid);
  }
  return ExchangeFluidRows(*this, setup, control, direction);
}

void CQuorinConfigPageBasic::OnTransducerChange() {
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  ShowTransducerChoice(*this, database_, setup);
}

void CQuorinConfigPageBasic::OnFluidChange() {
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  ShowFluidChoice(*this, database_, setup);
}

// The new system is stored first, because the conversion reads its target unit from the section.
// The labels come last, once the values carry their new units.
void CQuorinConfigPageBasic::OnUnitsChange() {
  ExchangeData(DdxDirection::kFromControls, kUnits);
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  ConvertShownUnitValues(*this, setup);
  RefreshUnitLabels();
}
