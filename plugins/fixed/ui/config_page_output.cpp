/*
 * Runs the output page: an analog mode combo and four child pages for the analog range, the PID
 * parameters and two digital outputs. They meet in the output section, where the parent stores the
 * analog mode that the analog child reads to decide which rows to exchange. A save therefore
 * stores the combo first and then runs the children; after the exchange the mode handlers bring
 * the visible controls in line. The PID child also keeps a control record of its own, and the
 * digital children know each other so that a second totalizer pulse can be refused.
 */
#include "plugins/fixed/ui/config_page_output.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <cstring>

#include "plugins/fixed/control_record_list.h"
#include "plugins/fixed/digital_output_modes.h"
#include "plugins/fixed/fixed_messages.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/ui/config_page_set.h"
#include "toolkit/hidden_features.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"

namespace {

namespace oc = output_config;

constexpr int kModeCombo = 1010;
constexpr int kMinFlow = 1011;
constexpr int kMaxFlow = 2017;
constexpr int kMinFrequency = 1012;
constexpr int kMaxFrequency = 2018;
constexpr int kFlowFrame = 1013;
constexpr int kFrequencyFrame = 1014;
constexpr int kAnalogInputRange = 1024;
constexpr int kOperandFrame = 2309;
constexpr int kPolarity = 1030;
constexpr int kFirstOperand = 1031;
// The same number as kMaxFlow; no page class here creates both controls.
constexpr int kSecondOperand = 2017;
constexpr int kFirstOperandLabel = 1026;
constexpr int kSecondOperandLabel = 1027;
// A digital output's word holds the mode in bits 0 to 13 and the polarity in bit 14: 0x4019 is
// mode 25 with inverse polarity. Bit 15 belongs to neither mask and is kept on a save.
constexpr std::uint16_t kPolarityBit = 0x4000;
constexpr std::uint16_t kModeBits = 0x3FFF;
constexpr std::uint32_t kTotalizerPulse = 35;
constexpr std::uint32_t kSoundSpeedBetween = 25;

// The mode is the low seven bits; the rest of the word must be masked off before a comparison, so
// 0x3202 gives mode 2.
std::uint16_t AnalogMode(IQuorinHmiData* data) {
  return AccessSection<CSysOutputSection>(data, SectionAccess::kCreate).U16(oc::kAnalogOutMode) &
         0x7F;
}

// "%.1f" flows parsed back without a range.
bool DdxFlow(CFixedPage& page, SectionView& output, std::size_t at, int id,
             DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  float flow = output.F32(at);
  if (!page.DdxFloat(id, flow, direction, CZmWinDataExchange::FloatFormat::Fixed(1))) return false;
  if (save) output.SetF32(at, flow);
  return true;
}

// Exchanges one float inside a raw byte record. memcpy is used because the offset need not be
// aligned for a float; the four bytes from it on must lie within the record.
bool DdxGain(CFixedPage& page, std::uint8_t* record, std::size_t at, int id,
             DdxDirection direction) {
  const bool save = direction == DdxDirection::kFromControls;
  float value;
  std::memcpy(&value, record + at, 4);
  if (!page.DdxFloat(id, value, direction, CZmWinDataExchange::FloatFormat::Fixed(2))) return false;
  if (save) std::memcpy(record + at, &value, 4);
  return true;
}

// Mode 0 and the totalizer pulse take no operands, modes 101 and 102 take the first one, and other
// codes take both.
bool HasFirstOperand(std::uint32_t code) { return code != 0 && code != kTotalizerPulse; }
bool HasSecondOperand(std::uint32_t code) {
  return HasFirstOperand(code) && code != 101 && code != 102;
}

}  // namespace

// ---- analog-output range ----

CQuorinConfigPageAnalogOutSection::CQuorinConfigPageAnalogOutSection(IQuorinHmiData* dataSet,
                                                                     QWidget* parent)
    : CFixedPage(dataSet, parent, ParseFailure::kBeep, ApplyRule::kNothing) {
  QGroupBox* flows = AddGroup(kFlowFrame, "Flow Range");
  AddEdit(kMinFlow, "Min Flow:", "!f", EditSpin::kNoSpin, flows);
  AddEdit(kMaxFlow, "Max Flow:", "!f", EditSpin::kNoSpin, flows);
  QGroupBox* frequencies = AddGroup(kFrequencyFrame, "Frequency Range");
  AddEdit(kMinFrequency, "Min Frequency:", "Hz", EditSpin::kNoSpin, frequencies);
  AddEdit(kMaxFrequency, "Max Frequency:", "Hz", EditSpin::kNoSpin, frequencies);
  QCheckBox* range =
      AddCheck(kAnalogInputRange, "Use this range for the Analog Input (PID Setpoint)");
  range->hide();
  connect(range, &QCheckBox::toggled, this, [this, range](bool on) {
    // Unchecking the box below emits toggled again with on false, and this test ends that second
    // call at once.
    if (!on || Firmware() >= kAnalogInputRangeFirmware) return;
    ShowMessage(fixed_text::kAnalogInputFirmware, MB_OK, this);
    range->setChecked(false);
    range->setEnabled(false);
  });
}

// The control number is ignored: the stored mode decides which rows are exchanged, so the parent
// must have stored its combo before this runs. For mode 0 no edit is parsed.
bool CQuorinConfigPageAnalogOutSection::ExchangeData(DdxDirection direction, int) {
  const bool save = direction == DdxDirection::kFromControls;
  SectionView output = AccessSection<CSysOutputSection>(Data(), SectionAccess::kCreate);
  const std::uint16_t mode = output.U16(oc::kAnalogOutMode) & 0x7F;
  if (mode != 0) {
    if (!DdxFlow(*this, output, oc::kAnalogOutMinFlow, kMinFlow, direction) ||
        !DdxFlow(*this, output, oc::kAnalogOutMaxFlow, kMaxFlow, direction))
      return false;
    // Clears bit 7 in both directions, so a load changes the section too: 0x0081 becomes 0x0001.
    output.SetU16(oc::kAnalogOutMode, output.U16(oc::kAnalogOutMode) & ~0x80);
  }
  if (mode == 2) {
    // Keeps the low byte and sets the high byte to 50. The shift binds tighter than the or, so
    // 0x0002 becomes 0x3202.
    output.SetU16(oc::kAnalogOutMode,
                  static_cast<std::uint16_t>((output.U16(oc::kAnalogOutMode) & 0xFF) | 50 << 8));
    for (auto [id, at] : {std::pair{kMinFrequency, oc::kFreqOutMinHz},
                          std::pair{kMaxFrequency, oc::kFreqOutMaxHz}}) {
      // The field holds 16 bits: a frequency it cannot hold is refused, never cut.
      int hz = output.U16(at);
      if (!DdxInt<int>(id, hz, direction, 0, 0xFFFF)) return false;
      if (save) output.SetU16(at, static_cast<std::uint16_t>(hz));
    }
  }
  return true;
}

// Shows the flow frame for modes other than 0 and the frequency frame for mode 2. It goes by the
// stored mode, so the combo has to be saved before the call.
void CQuorinConfigPageAnalogOutSection::OnGroupChange() {
  const std::uint16_t mode = AnalogMode(Data());
  FindControl(this, kFlowFrame)->setVisible(mode != 0);
  FindControl(this, kFrequencyFrame)->setVisible(mode == 2);
  RefreshUnitLabels();
}

// ---- PID parameters of older firmware ----

CQuorinConfigPageAnalogOutPid::CQuorinConfigPageAnalogOutPid(IQuorinHmiData* dataSet,
                                                             QWidget* parent)
    : CFixedPage(dataSet, parent, ParseFailure::kBeep, ApplyRule::kNothing),
      dialogId_(FirmwareVersion(dataSet) > kPidPageFirmware ? 121 : 118) {
  // Dialog 121 has a text and no edits. InitControls and ExchangeData return at once for it,
  // because the controls they look up do not exist.
  if (dialogId_ == 121) {
    AddText(0, "Please configure the PID parameters in the Pid Control TAB.");
    return;
  }
  AddEdit(kMinFlow, "Flow At Min Ctrl:", "!f", EditSpin::kWithSpin);
  AddEdit(kMaxFlow, "Flow At Max Ctrl:", "!f", EditSpin::kWithSpin);
  AddEdit(1015, "P:", {}, EditSpin::kWithSpin);
  AddEdit(1016, "I:", {}, EditSpin::kWithSpin);
  AddEdit(1017, "D:", {}, EditSpin::kWithSpin);
  AddEdit(1018, "I Corr. Factor:", {}, EditSpin::kWithSpin);
  AddCombo(1019, "Setpoint Source:");
}

void CQuorinConfigPageAnalogOutPid::InitControls() {
  if (dialogId_ == 121) return;
  // Zeroed first, so that without a stored record the gains start at 0 and the source at the first
  // entry.
  record_.fill(0);
  if (auto stored = ReadControlRecord(Data(), kPidRecordId, kPidRecordBytes))
    std::memcpy(record_.data(), stored->data(), kPidRecordBytes);
  auto* source = FindControlAs<QComboBox>(this, 1019);
  // An entry's position is the source number kept in the PID flags, so the order of these two must
  // stay.
  source->addItem(QString::fromStdString(LoadText(fixed_text::kAuxAnalogInput)));
  source->addItem(QString::fromStdString(LoadText(fixed_text::kModbusRegister)));
  Spins().AddSpin(kMinFlow, 0, 0, 0.1, 1);
  Spins().AddSpin(kMaxFlow, 0, 0, 0.1, 1);
  for (int id = 1015; id <= 1018; ++id) Spins().AddSpin(id, 0, 100, 0.1, 2);
}

// A load takes the flow range from the output section and the gains and source from record_, which
// InitControls must have filled before. A save goes on to complete the record and stores it as a
// whole; a refused entry returns before that.
bool CQuorinConfigPageAnalogOutPid::ExchangeData(DdxDirection direction, int) {
  const bool save = direction == DdxDirection::kFromControls;
  if (dialogId_ == 121) return true;
  SectionView output = AccessSection<CSysOutputSection>(Data(), SectionAccess::kCreate);
  std::uint8_t* record = record_.data();
  if (!DdxFlow(*this, output, oc::kAnalogOutMinFlow, kMinFlow, direction) ||
      !DdxFlow(*this, output, oc::kAnalogOutMaxFlow, kMaxFlow, direction) ||
      !DdxGain(*this, record, calc_data::kPidP, 1015, direction) ||
      !DdxGain(*this, record, calc_data::kPidI, 1016, direction) ||
      !DdxGain(*this, record, calc_data::kPidD, 1017, direction) ||
      !DdxGain(*this, record, calc_data::kPidICorrection, 1018, direction))
    return false;
  // Despite its name this is a view of record_: what is set through it lands in the record handed
  // over for storing below.
  SectionView copy{std::span<std::uint8_t>(record_)};
  int source = copy.U16(calc_data::kPidFlags) & calc_data::kPidSourceMask;
  if (!DdxComboIndex(1019, source, direction)) return false;
  if (!save) return true;
  std::uint16_t flags = copy.U16(calc_data::kPidFlags);
  // The high byte stays and the low byte is replaced by the two source bits: 0x0185 with source 1
  // becomes 0x0101.
  flags = static_cast<std::uint16_t>((flags & ~0xFF) | (source & 3));  // PID bit and layout cleared
  // The length counts 16-bit words, hence half the bytes.
  copy.SetU16(calc_data::kBlockLength, static_cast<std::uint16_t>(kPidRecordBytes / 2));
  copy.SetU16(calc_data::kBlockType, kPidRecordId);
  copy.SetU16(calc_data::kPidFlags, flags);
  // The set-point limits repeat the flow range, which the DdxFlow calls above have just stored in
  // the output section.
  copy.SetF32(calc_data::kPidSetpointLower, output.F32(oc::kAnalogOutMinFlow));
  copy.SetF32(calc_data::kPidSetpointUpper, output.F32(oc::kAnalogOutMaxFlow));
  return StorePidRecordOrReport(record_);
}

// ---- digital outputs ----

CQuorinConfigPageDigitalOutSection::CQuorinConfigPageDigitalOutSection(IQuorinHmiData* dataSet,
                                                                       int output, QWidget* parent)
    : CFixedPage(dataSet, parent, ParseFailure::kBeep, ApplyRule::kNothing), output_(output) {
  AddCombo(kModeCombo, "Mode:");
  AddCheck(kPolarity, "Inverse Polarity:");
  QGroupBox* operands = AddGroup(kOperandFrame, {});
  AddEdit(kFirstOperand, {}, "!f", EditSpin::kNoSpin, operands);
  AddEdit(kSecondOperand, {}, "!f", EditSpin::kNoSpin, operands);
  // The labels are created blank and get numbers here, so that OnModeChange can write the operand
  // names of the chosen mode.
  for (QLabel* label : operands->findChildren<QLabel*>()) {
    if (label->buddy() == FindControl(this, kFirstOperand)) SetControlId(label, kFirstOperandLabel);
    if (label->buddy() == FindControl(this, kSecondOperand))
      SetControlId(label, kSecondOperandLabel);
  }
}

// The outputs' blocks follow one another, output 0 first. Within a block the mode word is at 0 and
// the operands are floats at 4 and 8.
std::size_t CQuorinConfigPageDigitalOutSection::Offset() const {
  return oc::kDigitalOut + oc::kDigitalOutBytes * static_cast<std::size_t>(output_);
}

std::uint16_t CQuorinConfigPageDigitalOutSection::ModeWord() const {
  return AccessSection<CSysOutputSection>(Data(), SectionAccess::kExisting).U16(Offset());
}

void CQuorinConfigPageDigitalOutSection::InitControls() {
  auto* modes = FindControlAs<QComboBox>(this, kModeCombo);
  // The list offered depends on the hidden features and the firmware, so a position in the combo
  // does not identify a mode; the items carry the mode code as data instead.
  for (const DigitalOutputMode* mode :
       OfferedDigitalOutputModes(GetHiddenFeatures(HiddenFeaturesRead::kRefresh), Firmware()))
    modes->addItem(QString::fromStdString(mode->label), mode->code);
  ExchangeData(DdxDirection::kToControls, kAllControls);
  OnModeChange();
  // Connected last, so that filling the combo and the first load do not run the handler.
  connect(modes, &QComboBox::currentIndexChanged, this, [this] { OnModeChange(); });
}

bool CQuorinConfigPageDigitalOutSection::ExchangeData(DdxDirection direction, int control) {
  const bool save = direction == DdxDirection::kFromControls;
  SectionView output = AccessSection<CSysOutputSection>(Data(), SectionAccess::kCreate);
  const std::size_t at = Offset();
  std::uint16_t word = output.U16(at);
  int code = word & kModeBits;
  if (Includes(control, kModeCombo)) {
    if (!DdxComboItemData<int>(kModeCombo, code, direction, 0)) return false;
    if (save)
      output.SetU16(at, static_cast<std::uint16_t>((word & ~kModeBits) | (code & kModeBits)));
  }
  // Ends here for the mode alone, so that OnModeChange can store a choice without parsing operands
  // typed for the former mode.
  if (control == kModeCombo) return true;
  // Read again because the mode bits may just have changed; saving the polarity with the older
  // word would bring the former mode back.
  word = output.U16(at);
  if (Includes(control, kPolarity)) {
    if (!DdxCheckFlag<std::uint16_t>(kPolarity, word, kPolarityBit, direction)) return false;
    if (save) output.SetU16(at, word);
  }
  const auto mode = static_cast<std::uint32_t>(output.U16(at) & kModeBits);
  float first = output.F32(at + 4);
  float second = output.F32(at + 8);
  // An operand the mode does not use is not parsed, so its text cannot block a save; its stored
  // value is written back as read.
  if (HasFirstOperand(mode) && !DdxFloat(kFirstOperand, first, direction, FloatFormat::Fixed(2)))
    return false;
  if (HasSecondOperand(mode) && !DdxFloat(kSecondOperand, second, direction, FloatFormat::Fixed(2)))
    return false;
  if (save) {
    // This mode keeps its limits in rising order: 1500 and 1400 are stored as 1400 and 1500.
    if (mode == kSoundSpeedBetween && !(second > first)) std::swap(first, second);
    output.SetF32(at + 4, first);
    output.SetF32(at + 8, second);
  }
  return true;
}

// Gives null for a stored code that the table does not list, so callers must check the result.
const DigitalOutputMode* CQuorinConfigPageDigitalOutSection::SelectedRow() const {
  const auto code = static_cast<std::uint32_t>(ModeWord() & kModeBits);
  for (const DigitalOutputMode& row : DigitalOutputModes())
    if (row.code == code) return &row;
  return nullptr;
}

// The letter asked for is ignored. Both operand edits are created with "!f", yet their unit
// depends on the mode: mode 25 takes the unit of 'v', mode 102 the fixed "ps".
QString CQuorinConfigPageDigitalOutSection::LabelText(char) const {
  switch (ModeWord() & kModeBits) {
    case 11: return CFixedPage::LabelText('s');
    case 21:
    case 22:
    case 101:
    // The PID modes compare the loop's flow with the set point.
    case 41:
    case 42: return CFixedPage::LabelText('f');
    case 25: return CFixedPage::LabelText('v');
    case 31:
    case 32: return CFixedPage::LabelText('t');
    case 102: return "ps";
    default: return "???";
  }
}

void CQuorinConfigPageDigitalOutSection::OnModeChange() {
  // The whole word is kept, polarity included, to be put back if the choice is refused below.
  const std::uint16_t before = ModeWord();
  ExchangeData(DdxDirection::kFromControls, kModeCombo);
  const auto code = static_cast<std::uint32_t>(ModeWord() & kModeBits);
  // The combo is already stored, so both words can be compared directly. While other_ is null the
  // check is skipped.
  if (code == kTotalizerPulse && other_ && (other_->ModeWord() & kModeBits) == kTotalizerPulse) {
    ShowMessage(fixed_text::kOneTotalizerPulse, MB_OK | MB_ICONERROR, this);
    AccessSection<CSysOutputSection>(Data(), SectionAccess::kCreate).SetU16(Offset(), before);
    // Setting the combo back would emit currentIndexChanged and run this method again; the blocker
    // holds the signal off until the return.
    QSignalBlocker quiet(FindControl(this, kModeCombo));
    ExchangeData(DdxDirection::kToControls, kModeCombo);
    return;
  }
  // The frame disappears for a mode without operands. A mode with one operand keeps the second
  // edit in view but disabled.
  FindControl(this, kOperandFrame)->setVisible(HasFirstOperand(code));
  EnableControl(FindControl(this, kSecondOperand), HasSecondOperand(code));
  const DigitalOutputMode& row0 = DigitalOutputModes()[0];
  const DigitalOutputMode* row = SelectedRow();
  // Row 0 supplies the label when the mode is not in the table or its row names no such operand.
  const char* firstLabel = row && row->firstOperand ? row->firstOperand : row0.firstOperand;
  const char* secondLabel = row && row->secondOperand ? row->secondOperand : row0.secondOperand;
  SetWindowText(FindControl(this, kFirstOperandLabel), QString::fromUtf8(firstLabel));
  SetWindowText(FindControl(this, kSecondOperandLabel), QString::fromUtf8(secondLabel));
  RefreshUnitLabels();
}

// ---- the page ----

CQuorinConfigPageAnalogOut::CQuorinConfigPageAnalogOut(IQuorinHmiData* dataSet, QWidget* parent)
    : CFixedPage(dataSet, parent, ParseFailure::kBeep, ApplyRule::kSave) {
  QGroupBox* analog = AddGroup(0, "Analog Output Mode");
  AddCombo(kModeCombo, "Mode:", analog);
  // These empty texts mark the places where InitControls puts the child pages. The analog range
  // and the PID page share this group, and OnModeChange shows the one the mode needs.
  for (int placeholder : {1027, 1030}) AddText(placeholder, {}, analog);
  for (auto [title, placeholder] :
       {std::pair{"Digital Output 1", 1028}, std::pair{"Digital Output 2", 1029}})
    AddText(placeholder, {}, AddGroup(0, title));
}

void CQuorinConfigPageAnalogOut::InitControls() {
  auto* modes = FindControlAs<QComboBox>(this, kModeCombo);
  modes->clear();
  // The position in the combo is the mode number: 0 none, 1 voltage or current, 2 frequency, 3
  // control output. Another order would change the meaning of stored modes.
  for (std::uint32_t text : {fixed_text::kNone, fixed_text::kVoltageCurrentFlow,
                             fixed_text::kFrequenceFlow, fixed_text::kControlOut})
    modes->addItem(QString::fromStdString(LoadText(text)));
  analog_ = new CQuorinConfigPageAnalogOutSection(Data());
  pid_ = new CQuorinConfigPageAnalogOutPid(Data());
  for (int n = 0; n < 2; ++n) digital_[n] = new CQuorinConfigPageDigitalOutSection(Data(), n);
  const std::pair<CFixedPage*, int> places[] = {
      {analog_, 1027}, {pid_, 1030}, {digital_[0], 1028}, {digital_[1], 1029}};
  for (auto [child, placeholder] : places) {
    child->InitPage();
    PlaceChildDialog(this, placeholder, child);
  }
  // The digital pages are paired once both exist, so the duplicate check in their OnModeChange has
  // both words to compare.
  digital_[0]->SetOther(digital_[1]);
  digital_[1]->SetOther(digital_[0]);
  ExchangeData(DdxDirection::kToControls, kAllControls);
  connect(modes, &QComboBox::currentIndexChanged, this, [this] { OnModeChange(); });
}

bool CQuorinConfigPageAnalogOut::ExchangeData(DdxDirection direction, int control) {
  const bool save = direction == DdxDirection::kFromControls;
  SectionView output = AccessSection<CSysOutputSection>(Data(), SectionAccess::kCreate);
  int mode = output.U16(oc::kAnalogOutMode) & 0x7F;
  if (!DdxComboIndex(kModeCombo, mode, direction)) return false;
  // Replaces the low seven bits alone: 0x3202 with entry 1 selected gives 0x3201.
  if (save)
    output.SetU16(
        oc::kAnalogOutMode,
        static_cast<std::uint16_t>((output.U16(oc::kAnalogOutMode) & ~0x7F) | (mode & 0x7F)));
  // analog_ is tested because InitControls creates the children; a call before that handles the
  // combo alone.
  if (control == kModeCombo || !analog_) return true;
  // isHidden tells whether the child itself was hidden. isVisible would also be false while the
  // whole page is out of view, and the child's values would then be left out of a save.
  if (!analog_->isHidden() && !analog_->ExchangeData(direction, kAllControls)) return false;
  if (!pid_->isHidden() && !pid_->ExchangeData(direction, kAllControls)) return false;
  for (CQuorinConfigPageDigitalOutSection* digital : digital_)
    if (!digital->ExchangeData(direction, kAllControls)) return false;
  // These handlers read the combos back into the section, so they must follow the exchange: run
  // earlier in a load, they would store the former selection over the loaded one.
  OnModeChange();
  for (CQuorinConfigPageDigitalOutSection* digital : digital_) digital->OnModeChange();
  return true;
}

void CQuorinConfigPageAnalogOut::OnModeChange() {
  ExchangeData(DdxDirection::kFromControls, kModeCombo);
  const std::uint16_t mode = AnalogMode(Data());
  // A mode above 3 has no entry in the combo; both children stay as they are.
  if (mode > 3) return;
  if (mode == 0) {
    analog_->hide();
    pid_->hide();
  } else if (mode == 3) {
    analog_->hide();
    pid_->RefreshUnitLabels();
    pid_->show();
  } else {
    // Frames and unit labels are set before the child is shown, so it appears with the rows of the
    // new mode.
    analog_->OnGroupChange();
    analog_->show();
    pid_->hide();
  }
}
