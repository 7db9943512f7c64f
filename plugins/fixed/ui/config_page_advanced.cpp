/*
 * Builds the advanced settings page and moves its values between the controls and four record
 * sections. The constructor creates the widgets under numeric ids, and InitControls then fills the
 * lists, sets the spin ranges and decides from the firmware how the transmit divider is coded.
 * That setup has to come before the first ExchangeData, which selects list entries by their data
 * and reads the divider mode. ExchangeData serves both directions, for one control or for the
 * whole page. Clicks come back into it for the manual check boxes, so storing a flag and enabling
 * its edit share one path.
 */
#include "plugins/fixed/ui/config_page_advanced.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "plugins/fixed/fixed_strings.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"

namespace {

constexpr int kAverageTime = 2073;
constexpr int kDataType = 1006;
constexpr int kCoarseRate = 1020;
constexpr int kFineRate = 1026;
constexpr int kManualRxDelay = 1014;
constexpr int kRxDelay = 1032;
constexpr int kManualGain = 1015;
constexpr int kGain = 1017;
constexpr int kManualDivide = 1016;
constexpr int kFineDivider = 1023;
constexpr int kCoarseDivider = 1027;
constexpr int kFineLabel = 1031;
constexpr int kCoarseLabel = 1033;
constexpr int kNoLinearization = 1025;
constexpr int kNoSoundSpeedCorrection = 1028;
constexpr int kNoAutozero = 1029;
constexpr int kBufferSize = 2052;
constexpr int kPinTimeout = 1022;
constexpr int kFactoryDefaults = 1021;

// One entry of the data type list: the string id of its caption, the value stored in the section,
// and the condition under which InitControls offers it.
struct HistoricalType {
  std::uint32_t text;
  std::uint16_t data;
  enum { kAlways, kFirmware, kOption } shown;
};
// The order here is the order in the list, while the stored value is the data member: the third
// row stores 8, not 2. Rows can be moved freely, but changing a data value changes the meaning of
// configurations already stored.
constexpr HistoricalType kHistoricalTypes[] = {
    {fixed_text::kDeltaT, 1, HistoricalType::kAlways},
    {fixed_text::kFlowRate, 2, HistoricalType::kAlways},
    {fixed_text::kFlowRatePref, 8, HistoricalType::kFirmware},
    {fixed_text::kSoundSpeed, 4, HistoricalType::kAlways},
    {fixed_text::kSignalStrength, 5, HistoricalType::kAlways},
    {fixed_text::kRawDeltaT, 0, HistoricalType::kOption},
    {fixed_text::kDeltaTAll, 7, HistoricalType::kOption},
    {fixed_text::kTravelTime, 3, HistoricalType::kOption},
};

// Six check boxes share one flag word, with bits 1 to 32. The word is read afresh on each call and
// written back whole, so a bit stored by an earlier call is carried along.
bool ManualFlag(CFixedPage& page, SectionView& aux, int id, std::uint16_t bit,
                DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  std::uint16_t flags = aux.U16(aux_config::kManualFlags);
  if (!page.DdxCheckFlag<std::uint16_t>(id, flags, bit, direction)) return false;
  if (save) aux.SetU16(aux_config::kManualFlags, flags);
  return true;
}

// A 16-bit field in an integer edit, stored only when it lies in [minimum, maximum].
bool DdxWord(CFixedPage& page, SectionView& section, std::size_t at, int id, int minimum,
             int maximum, DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  // An int holds the typed number so that the limits are tested before it is cut to 16 bits.
  // Otherwise 70000 would turn into 4464 and could pass as a valid average time.
  int value = section.U16(at);
  if (!page.DdxInt<int>(id, value, direction, minimum, maximum)) return false;
  if (save) section.SetU16(at, static_cast<std::uint16_t>(value));
  return true;
}

}  // namespace

// Creates and places the widgets only. Lists, ranges and values wait for InitControls, so the
// combo boxes are still empty when this returns.
CQuorinConfigPageAdvanced::CQuorinConfigPageAdvanced(IQuorinHmiData* dataSet, QWidget* parent)
    : CFixedPage(dataSet, parent, ParseFailure::kMessage, ApplyRule::kSave) {
  QGroupBox* acquisition = AddGroupAt(0, "Acquisition", 0, 0);
  AddCombo(kCoarseRate, "Coarse Sampling Freq:", acquisition);
  AddCombo(kFineRate, "Fine Sampling Freq.:", acquisition);
  AddEdit(kBufferSize, "Acquisition Buffer Size:", {}, EditSpin::kWithSpin, acquisition);
  AddCombo(kPinTimeout, "Total Reset and Zero Set Pin Timeout:", acquisition);
  AddButton(kFactoryDefaults, "Factory Defaults", acquisition)->hide();

  QGroupBox* manual = AddGroupAt(0, "Manual Mode", 1, 0);
  AddCheck(kManualRxDelay, "Manual RxDelay:", manual);
  AddEdit(kRxDelay, "RxDelay:", "us", EditSpin::kWithSpin, manual);
  AddCheck(kManualGain, "Manual Gain:", manual);
  AddEdit(kGain, "Gain:", {}, EditSpin::kWithSpin, manual);
  AddCheck(kManualDivide, "Manual Tx Divide:", manual);
  AddEdit(kFineDivider, "(Fine)", {}, EditSpin::kWithSpin, manual);
  AddEdit(kCoarseDivider, "(Coarse)", {}, EditSpin::kWithSpin, manual);
  // The two divider captions get ids of their own so that InitControls can hide them on firmware
  // with a single divider. They are found by their text, which must stay equal to the captions
  // passed to AddEdit above: InitControls calls hide on the result without a null check.
  for (QLabel* label : manual->findChildren<QLabel*>()) {
    if (label->text() == "(Fine)") SetControlId(label, kFineLabel);
    if (label->text() == "(Coarse)") SetControlId(label, kCoarseLabel);
  }
  AddCheck(kNoLinearization, "Disable Linearization:", manual);
  AddCheck(kNoSoundSpeedCorrection, "Disable Sound Speed Correction:", manual);
  AddCheck(kNoAutozero, "Disable Autozero:", manual);

  QGroupBox* history = AddGroupAt(0, "Historical Data", 0, 1);
  AddEdit(kAverageTime, "Historical Data Avg Time:", "ms", EditSpin::kWithSpin, history);
  AddCombo(kDataType, "Historical Data Type:", history);

  QWidget* ports = new QWidget(this);
  auto* portColumn = new QVBoxLayout(ports);
  portColumn->setContentsMargins(0, 0, 0, 0);
  // The cast is unchecked, so the base page's layout must be a QGridLayout. The port column takes
  // row 1, columns 4 to 7.
  static_cast<QGridLayout*>(layout())->addWidget(ports, 1, 4, 1, 4);
  // The ids do not run in the same order for both ports: on port A the baud rate is 1037 and the
  // delay 1036, on port B they are 1039 and 1040. ExchangeData passes the same numbers to
  // ExchangePort.
  for (auto [title, address, baud, delay] :
       {std::tuple{"Sensor Serial Port A", 1035, 1037, 1036},
        std::tuple{"Sensor Serial Port B", 1038, 1039, 1040}}) {
    QGroupBox* port = new QGroupBox(title, ports);
    portColumn->addWidget(port);
    AddEdit(address, "Address:", {}, EditSpin::kNoSpin, port);
    AddCombo(baud, "Baud Rate:", port);
    AddEdit(delay, "TurnAround Delay:", "ms", EditSpin::kWithSpin, port);
  }
  auto* note = new QLabel(
      "Changes to the sensor serial ports take effect after the module is restarted.", ports);
  note->setWordWrap(true);
  portColumn->addWidget(note);
  portColumn->addStretch(1);
}

// Meant to run once per page. Apart from the data type list, the lists are filled without being
// cleared, so a second run would double their entries and the click connections.
void CQuorinConfigPageAdvanced::InitControls() {
  // The position in this list is what gets stored: ExchangePort turns index 0 to 3 into code 1 to
  // 4. Inserting a rate in the middle would change the meaning of stored codes.
  for (int baud : {1037, 1039})
    FindControlAs<QComboBox>(this, baud)->addItems({"9600", "19200", "38400", "57600"});
  bool option = false;
  {
    std::uint8_t flag = 0;
    Data()->IsManufacturingSupport(&flag);
    option = flag != 0;
  }
  const std::uint32_t firmware = Firmware();
  auto* types = FindControlAs<QComboBox>(this, kDataType);
  types->clear();
  // Entries the firmware or the option flag does not allow are left out rather than disabled. Row
  // numbers therefore differ between units, which is why the exchange goes by item data and not by
  // index.
  for (const HistoricalType& type : kHistoricalTypes) {
    if (type.shown == HistoricalType::kFirmware && firmware < kFlowRatePrefFirmware) continue;
    if (type.shown == HistoricalType::kOption && !option) continue;
    types->addItem(QString::fromStdString(LoadText(type.text)), type.data);
  }
  for (int rate : {kCoarseRate, kFineRate}) {
    auto* combo = FindControlAs<QComboBox>(this, rate);
    // Codes start at 1 and follow the order of the texts, so "25.0 MHz" is stored as 2 and "50.0
    // MHz" as 4.
    int code = 1;
    for (const char* text : {"12.5 MHz", "25.0 MHz", "37.5 MHz", "50.0 MHz"})
      combo->addItem(text, code++);
  }
  auto* pin = FindControlAs<QComboBox>(this, kPinTimeout);
  // Disabled is stored as 0xFFFF because 0 is a real choice here, "0 sec". The entries after it
  // carry their number of seconds.
  pin->addItem(QString::fromStdString(LoadText(fixed_text::kDisabled)), 0xFFFF);
  int seconds = 0;
  for (const char* text : {"0 sec", "1 sec", "2 secs", "3 secs"}) pin->addItem(text, seconds++);

  // These ranges repeat the limits that ExchangeData and ExchangePort check when saving. Change
  // both together, or the spin buttons will offer values that the save refuses.
  Spins().AddSpinInt(kRxDelay, 40, 1000, 1);
  Spins().AddSpinInt(kGain, 0, 15, 1);
  Spins().AddSpinInt(kBufferSize, 500, 1500, 100);
  Spins().AddSpinInt(1036, 0, 100, 1);
  Spins().AddSpinInt(1040, 0, 100, 1);
  AddStepTableSpin(kAverageTime);

  // The comparison is strict, so firmware 2008.0900 itself still gets the whole-number divider.
  // The flag must be set before the exchange below, since ExchangeDivider picks its coding by it.
  fractional_ = firmware > kFractionalDividerFirmware;
  if (fractional_) {
    Spins().AddSpin(kFineDivider, 1, 20, 0.25, 2);
    Spins().AddSpin(kCoarseDivider, 1, 20, 0.25, 2);
  } else {
    Spins().AddSpinInt(kFineDivider, 1, 20, 1);
    FindControlAs<QLineEdit>(this, kCoarseDivider)->setReadOnly(true);
    HideControl(kCoarseDivider);
    for (int label : {kFineLabel, kCoarseLabel}) FindControl(this, label)->hide();
    // The single divider is copied into the hidden coarse edit as it is typed.
    connect(FindControlAs<QLineEdit>(this, kFineDivider), &QLineEdit::textEdited, this,
            [this](const QString& text) {
              FindControlAs<QLineEdit>(this, kCoarseDivider)->setText(text);
            });
  }
  ExchangeData(DdxDirection::kToControls, kAllControls);

  // Check boxes are QAbstractButtons too, so this one loop connects them along with the push
  // button. The id is captured by value because the loop variable is gone when the click arrives.
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
    const int id = ControlId(button);
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnButtonClicked(id); });
  }
}

// A click on a check box exchanges the three manual flags, whichever box it was, which stores them
// and enables or disables their edits. Since a single control is named, the edits themselves are
// not read, and a half-typed number cannot make the click fail. The three "Disable" boxes are
// stored by the next full exchange.
void CQuorinConfigPageAdvanced::OnButtonClicked(int id) {
  if (id == kFactoryDefaults) {
    // Changes just the text in the edit; the section gets the value at the next save of the whole
    // page.
    SetWindowText(FindControl(this, kBufferSize), "1000");
    return;
  }
  for (int manual : {kManualRxDelay, kManualGain, kManualDivide})
    ExchangeData(DdxDirection::kFromControls, manual);
}

// The transmit divider is one 16-bit word. With fractional dividers the low byte is the fine code
// and the high byte the coarse code; without them the low byte is the plain number and the high
// byte is written as zero.
bool CQuorinConfigPageAdvanced::ExchangeDivider(SectionView& aux, DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  std::uint16_t word = aux.U16(aux_config::kTxDivide);
  if (!fractional_) {
    int fine = word & 0xFF;
    if (!DdxInt<int>(kFineDivider, fine, direction, 1, 20)) return false;
    aux.SetU16(aux_config::kTxDivide, static_cast<std::uint16_t>(fine & 0xFF));
    return true;
  }
  // Codes of quarter steps: 1.00 is code 1, 1.25 code 2, 20.00 code 77.
  auto exchange = [&](int id, int shift) {
    // Code 7 gives (7 + 3) / 4 = 2.50, and saving 2.50 gives 2.5 * 4 - 3 = 7 again. A number
    // between two steps is cut down to the lower one: 1.30 gives 2.2, is stored as 2 and comes
    // back as 1.25.
    double divider = (((word >> shift) & 0xFF) + 3) / 4.0;
    if (!save) return DdxFloat(id, divider, DdxDirection::kToControls, FloatFormat::Fixed(2));
    if (!DdxFloat(id, divider, DdxDirection::kFromControls, FloatFormat::Fixed(2), 1.0, 20.0))
      return false;
    const auto code = static_cast<std::uint16_t>(static_cast<int>(divider * 4 - 3) & 0xFF);
    // Replaces just the byte selected by shift, so the fine and coarse codes do not disturb each
    // other.
    word = static_cast<std::uint16_t>((word & ~(0xFF << shift)) | code << shift);
    return true;
  };
  // The fine divider goes first because the step below may copy it into the coarse byte.
  if (!exchange(kFineDivider, 0)) return false;
  // An unset coarse divider takes the fine one.
  if (word < 256) word = static_cast<std::uint16_t>((word & 0xFF) * 257);
  if (!exchange(kCoarseDivider, 8)) return false;
  // Reached once both dividers have passed, so a refused coarse value leaves the stored word as it
  // was. The word is written when showing too, which keeps a coarse code filled in above.
  aux.SetU16(aux_config::kTxDivide, word);
  return true;
}

// The configuration word holds the address in its low byte and the baud code in bits 8 to 11. The
// top four bits are not shown on the page and are carried over unchanged.
bool CQuorinConfigPageAdvanced::ExchangePort(SectionView& ports, std::size_t config,
                                             std::size_t turnaround, int addressId, int baudId,
                                             int delayId, DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  std::uint16_t word = ports.U16(config);
  int address = word & 0xFF;
  if (!DdxInt<int>(addressId, address, direction, 0, 100)) return false;
  const int code = (word >> 8) & 0x0F;
  // Code 0 means no rate was set and shows index 1, 19200. Otherwise the index is the code minus
  // one, so code 4 selects 57600.
  int index = code == 0 ? 1 : code - 1;
  if (!DdxComboIndex(baudId, index, direction)) return false;
  if (save) {
    // The reverse of the mapping above. Without a selection the code becomes 2, the same 19200
    // that an unset code shows.
    const int stored = index < 0 ? 2 : index + 1;
    word = static_cast<std::uint16_t>((word & 0xF000) | stored << 8 | address);
    ports.SetU16(config, word);
  }
  std::uint16_t delay = ports.U16(turnaround);
  // The delay uses the low byte alone; the high byte is kept when saving.
  int ms = delay & 0xFF;
  if (!DdxInt<int>(delayId, ms, direction, 0, 100)) return false;
  if (save) ports.SetU16(turnaround, static_cast<std::uint16_t>((delay & 0xFF00) | ms));
  return true;
}

// Exchanges one control, or the whole page for kAllControls. Values are stored as they pass, so
// after a false return the fields before the refused one have already been written. The manual
// edits and both ports take part in a full exchange only.
bool CQuorinConfigPageAdvanced::ExchangeData(DdxDirection direction, int control) {
  const bool save = direction == DdxDirection::kFromControls;
  SectionView config = AccessSection<CSysConfigSection>(Data(), SectionAccess::kCreate);
  SectionView aux = AccessSection<CSysAuxCfgSection>(Data(), SectionAccess::kCreate);
  SectionView acquisition = AccessSection<CSysParamSection>(Data(), SectionAccess::kCreate);
  SectionView ports = AccessSection<CSysAuxParamSection>(Data(), SectionAccess::kCreate);
  if (Includes(control, kAverageTime) &&
      !DdxWord(*this, config, measurement_config::kHistoricalAverageTime, kAverageTime, 0, 5000,
               direction))
    return false;
  for (auto [id, at] : {std::pair{kDataType, measurement_config::kHistoricalDataType},
                        std::pair{kCoarseRate, measurement_config::kCoarseSamplingRate},
                        std::pair{kFineRate, measurement_config::kFineSamplingRate}}) {
    if (!Includes(control, id)) continue;
    std::uint16_t value = config.U16(at);
    if (!DdxComboItemData<std::uint16_t>(id, value, direction, 0)) return false;
    if (save) config.SetU16(at, value);
  }
  // Each edit follows the flag just exchanged and is exchanged only while enabled.
  struct Manual {
    int check;
    std::uint16_t bit;
    int edit;
    int minimum;
    int maximum;
    std::size_t at;
  };
  // The divider row leaves limits and offset at zero because ExchangeDivider brings its own. As an
  // example, a flag word of 6 is bits 2 and 4: gain and divider are manual, and the receive delay
  // edit is disabled.
  for (const Manual& m : {Manual{kManualRxDelay, 1, kRxDelay, 40, 1000, aux_config::kManualRxDelay},
                          Manual{kManualGain, 2, kGain, 0, 15, aux_config::kManualGain},
                          Manual{kManualDivide, 4, kFineDivider, 0, 0, 0}}) {
    if (!Includes(control, m.check)) continue;
    if (!ManualFlag(*this, aux, m.check, m.bit, direction)) return false;
    // Read again after ManualFlag, so that when saving this is the state just ticked and when
    // showing it is the stored one.
    const bool enabled = (aux.U16(aux_config::kManualFlags) & m.bit) != 0;
    EnableControl(FindControl(this, m.edit), enabled);
    Spins().EnableSpin(m.edit, enabled);
    if (m.edit == kFineDivider) {
      EnableControl(FindControl(this, kCoarseDivider), enabled);
      Spins().EnableSpin(kCoarseDivider, enabled);
    }
    // A disabled edit is skipped in both directions, so its stored value survives while the
    // override is off.
    if (!enabled || control != kAllControls) continue;
    if (m.edit == kFineDivider) {
      if (!ExchangeDivider(aux, direction)) return false;
    } else if (!DdxWord(*this, aux, m.at, m.edit, m.minimum, m.maximum, direction)) {
      return false;
    }
  }
  for (auto [id, bit] : {std::pair{kNoLinearization, 8}, std::pair{kNoSoundSpeedCorrection, 16},
                         std::pair{kNoAutozero, 32}}) {
    if (Includes(control, id) &&
        !ManualFlag(*this, aux, id, static_cast<std::uint16_t>(bit), direction))
      return false;
  }
  if (Includes(control, kBufferSize) &&
      !DdxWord(*this, acquisition, acquisition_config::kAcquisitionBufferSize, kBufferSize, 500,
               1500, direction))
    return false;
  if (Includes(control, kPinTimeout)) {
    std::uint16_t pin = acquisition.U16(acquisition_config::kPinTimeout);
    if (!DdxComboItemData<std::uint16_t>(kPinTimeout, pin, direction, 0)) return false;
    if (save) acquisition.SetU16(acquisition_config::kPinTimeout, pin);
  }
  // The port edits have no exchange of their own, so a request for a single control ends here.
  // Port B is not touched when port A is refused.
  if (control != kAllControls) return true;
  return ExchangePort(ports, port_config::kPortAConfig, port_config::kPortATurnaround, 1035, 1037,
                      1036, direction) &&
         ExchangePort(ports, port_config::kPortBConfig, port_config::kPortBTurnaround, 1038, 1039,
                      1040, direction);
}
