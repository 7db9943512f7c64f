/*
 * Keeps a working copy of the control loop record, moves it to and from the controls, and stores
 * it when the page is saved. InitControls decides from the firmware whether the page works at all;
 * if it does not, the exchange, the refresh and the activation leave the record alone. The record
 * is read before it is shown, and on saving the controls overwrite the copy before it is stored.
 * Several settings share one flags word, so they are gathered in a local value and written back
 * once. The set-point value lies in another section and bypasses the record.
 */
#include "plugins/fixed/ui/config_page_pid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <cstring>

#include "plugins/fixed/control_record_list.h"
#include "plugins/fixed/fixed_messages.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/ui/config_page_set.h"
#include "toolkit/printf_arguments.h"
#include "toolkit/string_lookup.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"

namespace {

constexpr int kFrame = 2309;
constexpr int kEnable = 1020;
constexpr int kNotSupported = 1021;
constexpr int kSource = 1019;
constexpr int kFlowSource = 1026;
constexpr int kForceOutput1 = 1030;
constexpr int kForceOutput2 = 1029;
constexpr int kValue = 1022;
constexpr int kValueLabel = 1023;
constexpr int kRangeText = 1025;
constexpr int kControlOffset = 2018;

constexpr std::uint16_t kPidEnabled = calc_data::kPidEnabled;
// Bits 3 to 7 of the flags word hold a layout number. ReadRecord takes zero there as the mark of
// an older record, and ExchangeData writes 1, so a control loop saved as off is still off at the
// next read.
constexpr std::uint16_t kLayoutBits = 0x00F8;

struct Value {
  int id;
  const char* label;
  const char* unit;
  std::size_t at;
  int decimals;
};
// Record offsets; in the order the page exchanges them.
constexpr Value kValues[] = {
    {1011, "Flow At Min Input:", "!f", calc_data::kPidSetpointLower, 1},
    {2017, "Flow At Max Input:", "!f", calc_data::kPidSetpointUpper, 1},
    {1015, "P:", "", calc_data::kPidP, 2},
    {1016, "I:", "", calc_data::kPidI, 2},
    {1017, "D:", "", calc_data::kPidD, 2},
    {1018, "I Corr. Factor:", "", calc_data::kPidICorrection, 2},
};

}  // namespace

CQuorinConfigPagePidCtrl::CQuorinConfigPagePidCtrl(IQuorinHmiData* dataSet, QWidget* parent)
    : CFixedPage(dataSet, parent, ParseFailure::kBeep, ApplyRule::kNothing) {
  AddCheck(kEnable, "Enable Pid Control");
  QGroupBox* frame = AddGroup(kFrame, {});
  AddCombo(kSource, "Setpoint Source:", frame);
  AddEdit(kValue, "Analog input range:", {}, EditSpin::kNoSpin, frame);
  // The label is found through its buddy and given an id of its own, because OnSourceChange
  // renames, shows and hides it together with the edit.
  for (QLabel* label : frame->findChildren<QLabel*>())
    if (label->buddy() == FindControl(this, kValue)) SetControlId(label, kValueLabel);
  auto* range = new QLineEdit(frame);
  SetControlId(range, kRangeText);
  range->setReadOnly(true);
  frame->layout()->addWidget(range);
  for (const Value& v : kValues) AddEdit(v.id, v.label, v.unit, EditSpin::kWithSpin, frame);
  AddEdit(kControlOffset, "F1 (Control Offset):", "(Not used when Kavix is enabled)",
          EditSpin::kWithSpin, frame);
  AddCombo(kFlowSource, "Flowrate Source:", frame);
  // Although hidden, this combo is still filled and exchanged, so its two bits in the flags word
  // take part in every save.
  HideControl(kFlowSource);
  QGroupBox* force = AddGroup(0, "Force control output to zero");
  AddCheck(kForceOutput1, "Digital Output 1", force);
  AddCheck(kForceOutput2, "Digital Output 2", force);
  AddText(kNotSupported, "The connected firmware has no PID control.")->hide();
}

// The copy is zeroed first, so a missing record reads as zero in its fields. Its layout bits are
// then zero as well, which turns the enable flag on.
void CQuorinConfigPagePidCtrl::ReadRecord() {
  record_.fill(0);
  if (auto stored = ReadControlRecord(Data(), kPidRecordId, kPidRecordBytes))
    std::memcpy(record_.data(), stored->data(), kPidRecordBytes);
  SectionView copy{std::span<std::uint8_t>(record_)};
  // A record of the older dialog (or none) starts with PID control on.
  if ((copy.U16(calc_data::kPidFlags) & kLayoutBits) == 0)
    copy.SetU16(calc_data::kPidFlags, copy.U16(calc_data::kPidFlags) | kPidEnabled);
}

void CQuorinConfigPagePidCtrl::RefreshWorkingCopies() {
  if (supported_) ReadRecord();
}

void CQuorinConfigPagePidCtrl::InitControls() {
  // The comparison is strict, as in SelectConfigPages: firmware dated exactly kPidPageFirmware
  // does not have this page. The other methods rely on supported_, which stays false until this
  // has run.
  supported_ = Firmware() > kPidPageFirmware;
  if (!supported_) {
    FindControl(this, kFrame)->hide();
    FindControl(this, kEnable)->hide();
    FindControl(this, kNotSupported)->show();
    return;
  }
  ReadRecord();
  auto* source = FindControlAs<QComboBox>(this, kSource);
  for (std::uint32_t text :
       {fixed_text::kAuxAnalogInput, fixed_text::kModbusRegister, fixed_text::kFixedValue})
    source->addItem(QString::fromStdString(LoadText(text)));
  auto* flowSource = FindControlAs<QComboBox>(this, kFlowSource);
  for (std::uint32_t text : {fixed_text::kPrefilterFlowRate, fixed_text::kFilteredFlowRate})
    flowSource->addItem(QString::fromStdString(LoadText(text)));
  Spins().AddSpin(1011, 0, 0, 0.1, 1);
  Spins().AddSpin(2017, 0, 0, 0.1, 1);
  Spins().AddSpinInt(kControlOffset, 0, 1000, 1);
  for (int id = 1015; id <= 1018; ++id) Spins().AddSpin(id, 0, 100, 0.1, 2);
  // The combos must have their items before an index can be selected in them. The signals are
  // connected only after this exchange, so showing the record does not run the handlers, and
  // OnSourceChange has to be called by hand.
  ExchangeData(DdxDirection::kToControls, kAllControls);
  OnSourceChange();

  auto* enable = FindControlAs<QCheckBox>(this, kEnable);
  connect(enable, &QCheckBox::toggled, this, [this](bool on) { EnableGroup(this, kFrame, on); });
  for (int id : {kForceOutput1, kForceOutput2}) {
    auto* box = FindControlAs<QCheckBox>(this, id);
    // Clearing the box emits toggled again with on false, which the first test ends, so the
    // message appears once. Firmware dated exactly kPidOutputForceFirmware may already use the
    // option.
    connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
      if (!on || Firmware() >= kPidOutputForceFirmware) return;
      box->setChecked(false);
      ShowMessage(fixed_text::kPidOutputFirmware, MB_OK, this);
    });
  }
  connect(source, &QComboBox::currentIndexChanged, this, [this] { OnSourceChange(); });
}

// The control argument is ignored; a call exchanges the whole page. The first control that fails
// ends it with false, before the record is stored.
bool CQuorinConfigPagePidCtrl::ExchangeData(DdxDirection direction, int) {
  const bool save = direction == DdxDirection::kFromControls;
  if (!supported_) return true;
  SectionView copy{std::span<std::uint8_t>(record_)};
  std::uint16_t flags = copy.U16(calc_data::kPidFlags);
  if (!DdxCheckFlag<std::uint16_t>(kEnable, flags, kPidEnabled, direction)) return false;
  if (!save) EnableGroup(this, kFrame, (flags & kPidEnabled) != 0);
  for (const Value& v : kValues) {
    float value = copy.F32(v.at);
    if (!DdxFloat(v.id, value, direction, FloatFormat::Fixed(v.decimals))) return false;
    if (save) copy.SetF32(v.at, value);
  }
  int offset = copy.S16(calc_data::kPidControlOffset);
  // The spin buttons are set up for 0 to 1000, but a typed value may use the whole signed 16-bit
  // range. These limits keep the cast below from losing bits.
  if (!DdxInt<int>(kControlOffset, offset, direction, -32768, 32767)) return false;
  if (save) copy.SetS16(calc_data::kPidControlOffset, static_cast<std::int16_t>(offset));
  if (!DdxCheckFlag<std::uint16_t>(kForceOutput1, flags, 0x0100, direction) ||
      !DdxCheckFlag<std::uint16_t>(kForceOutput2, flags, 0x0200, direction))
    return false;
  // The set-point source takes bits 0 and 1, the flow source bits 10 and 11. Flow source 1 with
  // set-point source 2 is stored as 1 << 10 | 2 = 0x0402; the mask 0x0C03 clears both fields first
  // and leaves the other flags as they are.
  int flowSource = (flags >> 10) & 3;
  int source = flags & 3;
  if (!DdxComboIndex(kFlowSource, flowSource, direction) ||
      !DdxComboIndex(kSource, source, direction))
    return false;
  if (save) {
    flags = static_cast<std::uint16_t>((flags & ~0x0C03) | (flowSource & 3) << 10 | (source & 3));
  }
  // On saving, source already holds the new choice. Source 0, the auxiliary analog input, has no
  // typed value, so the one in the section is left as it was.
  if (source > 0) {
    SectionView aux = AccessSection<CSysAuxCfgSection>(Data(), SectionAccess::kCreate);
    float value = aux.F32(aux_config::kSetpointValue);
    if (!DdxFloat(kValue, value, direction, FloatFormat::Fixed(2))) return false;
    if (save) aux.SetF32(aux_config::kSetpointValue, value);
  }
  if (!save) return true;
  // The block length counts 16-bit words, hence half the byte count.
  copy.SetU16(calc_data::kBlockLength, static_cast<std::uint16_t>(kPidRecordBytes / 2));
  copy.SetU16(calc_data::kBlockType, kPidRecordId);
  // The old layout number is cleared before 1 is put in, so 0x0010 becomes 0x0008 and not 0x0018.
  copy.SetU16(calc_data::kPidFlags, static_cast<std::uint16_t>((flags & ~kLayoutBits) | 1 << 3));
  return StorePidRecordOrReport(record_);
}

// Source 1 asks for a start-up value and source 2 for a fixed value in the same edit. With source
// 0, or -1 when nothing is selected, the edit and its label are hidden.
void CQuorinConfigPagePidCtrl::OnSourceChange() {
  const int source = FindControlAs<QComboBox>(this, kSource)->currentIndex();
  QWidget* label = FindControl(this, kValueLabel);
  QWidget* value = FindControl(this, kValue);
  if (source == 1 || source == 2) {
    SetWindowText(label, QString::fromStdString(LoadText(source == 1 ? fixed_text::kStartupValue
                                                                     : fixed_text::kValueLabel)));
    label->show();
    value->show();
  } else {
    SetWindowText(label, "Analog input range:");
    label->hide();
    value->hide();
  }
  FindControl(this, kRangeText)->hide();
}

std::string CQuorinConfigPagePidCtrl::InputRangeText() const {
  SectionView output = AccessSection<CSysOutputSection>(Data(), SectionAccess::kExisting);
  // The output's flow limits are quoted only when bit 0x80 of its mode is set; otherwise a fixed
  // text is the answer.
  if (!(output.U16(output_config::kAnalogOutMode) & 0x80))
    return LoadText(fixed_text::kSameAsControlRange);
  // The format arguments only view this string, so it has to live until the last FormatChecked
  // call.
  const std::string unit = LabelText('f').toStdString();
  const double low = output.F32(output_config::kAnalogOutMinFlow);
  const double high = output.F32(output_config::kAnalogOutMaxFlow);
  // A translation is a format only when it reads the same arguments as the original.
  const char* translated = GetTranslatedString(fixed_text::kSameAsAnalogRange);
  // With no translation, or one whose arguments do not match, the built-in text is formatted with
  // the same three values. If that fails too, the result is empty.
  if (translated) {
    if (auto text = FormatChecked(translated, {low, high, std::string_view(unit)})) return *text;
  }
  const auto own = FindFixedString(fixed_text::kSameAsAnalogRange);
  return FormatChecked(own ? *own : std::string_view(), {low, high, std::string_view(unit)})
      .value_or(std::string());
}

void CQuorinConfigPagePidCtrl::OnSetActive() {
  if (supported_) {
    OnSourceChange();
    // The range comes from the section the Output page edits, so the text is built anew at each
    // activation.
    SetWindowText(FindControl(this, kRangeText), QString::fromStdString(InputRangeText()));
  }
  RefreshUnitLabels();
}
