/*
 * Fills numbered controls with texts made from the instrument data object's stored files and
 * register blocks. Each display function reads one file into a buffer of its declared size,
 * decodes it, and writes the fields only after the read succeeded. The run-data path then adds
 * fluid properties from the input registers, and the LED path joins the output settings with live
 * state bits. The overloads taking a window only build a control index and pass it on. No state is
 * kept here, but the automatic decimals depend on values formatted earlier under the same key.
 */
#include "views/run_data_display.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <array>

#include "comm/target_data_mgr.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "views/run_data_format.h"
#include "views/run_data_records.h"
#include "views/table_text.h"
#include "views/view_text_ids.h"

namespace {

// The fluid properties: the unsigned input register, its scaling and the decimal key.
struct FluidProperty {
  int controlId;
  std::size_t registerIndex;
  double scale;
  double offset;
  std::uint32_t keyTextId;
  const char* unit;  // null: none
};

// Shown value = register * scale + offset; a temperature register of 9536 gives 298 - 273 = 25.
// Each row has its own key, so the decimals of one property do not follow the magnitude of
// another.
constexpr FluidProperty kFluidProperties[] = {
    {kIdViscosity, 13, 0.015625, 0, kTextKeyViscosity, "cP"},
    {kIdSpecificGravity, 11, 0.00003052, 0, kTextKeyDensity, nullptr},
    {kIdDielectric, 14, 0.00012207, 0, kTextKeyDielectric, nullptr},
    {kIdTemperature, 12, 0.03125, -273, kTextKeyTemperature, "\u00B0C"},
};

void ShowFluidProperties(const ControlIndex& controls, const CTargetDataMgr& data) {
  // The specific gravity control stands for all four: a window without it gets none of the fluid
  // properties, even if it has the others.
  if (!controls.Find(kIdSpecificGravity)) return;
  if (data.GetUnitInfo().FirmwareDate() <= kFluidPropertiesFirmware) return;
  const RegisterBlockPtr& block = data.GetRegisterBlock(kInputRegisterBlock);
  if (!block) return;
  for (const FluidProperty& p : kFluidProperties) {
    const double value = block->Get(p.registerIndex) * p.scale + p.offset;
    // A null unit must become an empty optional, since a string_view cannot be built from a null
    // pointer; the formatter then adds neither space nor unit.
    const std::optional<std::string_view> unit =
        p.unit ? std::optional<std::string_view>(p.unit) : std::nullopt;
    SetDlgItemTextF(controls, p.controlId, "%s",
                    FormatAutoDecimals(TableText(p.keyTextId), value, unit).c_str());
  }
}

// Two gains share one word, the low byte shown first. With 0x0805 the plain form is "5/8"; in
// quarter steps the high byte 8 becomes 8 / 4 + 0.75, so "5/2.75".
void ShowGain(const ControlIndex& controls, int id, std::uint16_t gain, bool quarterSteps) {
  const int low = gain & 0xFF;
  const int high = gain >> 8;
  if (quarterSteps)
    SetDlgItemTextF(controls, id, "%d/%.2f", low, high / 4.0 + 0.75);
  else
    SetDlgItemTextF(controls, id, "%d/%d", low, high);
}

}  // namespace

void ShowRunData(QWidget* window) {
  if (window) ShowRunData(ControlIndex(window));
}

void ShowRunData(const ControlIndex& controls) {
  CTargetDataMgr* data = GetTargetDataMgr();
  if (!data) return;
  QuorinFileMgrPtr manager = data->GetFileMgr();
  std::array<std::uint8_t, kRunTimeDataFile.bytes> payload{};
  if (!manager || !manager->ReadFile(kRunTimeDataFile, payload.data(), payload.size())) return;
  const RunTimeRecord r = DecodeRunTimeRecord(payload);

  SetDlgItemTextF(controls, kIdVelocity, "%.2f FPS", r.velocity);
  // Ready-made texts go through "%s", so that a percent sign in a unit is not taken as a format
  // directive.
  SetDlgItemTextF(controls, kIdFlowRate, "%s", FormatFlowRate(r.flowRate).c_str());
  SetDlgItemTextF(controls, kIdTotal, "%s", FormatTotal(r.total, TotalUnit::kAppended).c_str());
  SetDlgItemTextF(controls, kIdFilteredDeltaT, "%.2f ns", r.filteredDeltaT);
  SetDlgItemTextF(controls, kIdDeltaT, "%.2f", r.deltaT);
  SetDlgItemTextF(controls, kIdTravelTime, "%.3f us", r.travelTime);
  SetDlgItemTextF(controls, kIdSoundSpeed, "%.1f FPS", r.soundSpeed);
  SetDlgItemTextF(controls, kIdSignalStrength, "%.1f%%", r.signalStrength);
  ShowFluidProperties(controls, *data);
}

void ShowRunDataExtended(QWidget* window) {
  if (window) ShowRunDataExtended(ControlIndex(window));
}

void ShowRunDataExtended(const ControlIndex& controls) {
  CTargetDataMgr* data = GetTargetDataMgr();
  if (!data) return;
  std::array<std::uint8_t, kAuxDataFile.bytes> payload{};
  if (!data->ReadAuxData(payload.data(), payload.size())) return;
  const AuxDataRecord r = DecodeAuxDataRecord(payload);

  // The rate is one million divided by the period, so 50000 shows 20.0; a period of 0 shows 0.0
  // instead of dividing by zero.
  SetDlgItemTextF(controls, kIdCalcsPerSecond, "%.1f",
                  r.calcPeriod ? 1000000.0 / r.calcPeriod : 0.0);
  SetDlgItemTextF(controls, kIdOperationTime, "%s", FormatOperatingTime(r.operationTime).c_str());
  SetDlgItemTextF(controls, kIdSnellAngle, "%.1f", r.snellAngle);
  SetDlgItemTextF(controls, kIdCoarseSignalStrength, "%.1f%%", r.coarseSignalStrength);
  SetDlgItemTextF(controls, kIdFineSignalStrength, "%.1f%%", r.fineSignalStrength);
  SetDlgItemTextF(controls, kIdCoarseDeltaT, "%d", r.coarseDeltaT);
  SetDlgItemTextF(controls, kIdFilterCoefficient, "%d", r.filterCoefficient);
  SetDlgItemTextF(controls, kIdAutoZero, "%.3f ns", r.autoZero);
  SetDlgItemTextF(controls, kIdAuxInput, "%u", r.auxInput);
  SetDlgItemTextF(controls, kIdReynoldsNumber, "%.1f", r.reynoldsNumber);
  SetDlgItemTextF(controls, kIdReynoldsCoefficient, "%.3f", r.reynoldsCoefficient);

  // An instrument not yet identified gets the plain whole-number form.
  const bool quarterSteps =
      data->IsUnitValid() && data->GetUnitInfo().FirmwareDate() > kQuarterGainFirmware;
  ShowGain(controls, kIdCoarseGain, r.coarseGain, quarterSteps);
  ShowGain(controls, kIdFineGain, r.fineGain, quarterSteps);
}

void UpdateDigitalOutputLeds(QWidget* window) {
  if (window) UpdateDigitalOutputLeds(ControlIndex(window));
}

void UpdateDigitalOutputLeds(const ControlIndex& controls) {
  CTargetDataMgr* data = GetTargetDataMgr();
  if (!data) return;
  std::array<std::uint8_t, kSysOutputFile.bytes> payload{};
  if (!data->ReadSysOutput(payload.data(), payload.size())) return;
  const std::array<DigitalOutputEntry, 2> outputs = DecodeDigitalOutputs(payload);
  // The discrete inputs 0 and 1 are the states of the two outputs.
  const RegisterBlockPtr& inputs = data->GetRegisterBlock(kDiscreteInputBlock);
  // Without the register block both outputs are shown as inactive; their condition texts still
  // appear.
  const std::uint16_t states = inputs ? inputs->Get(0) : 0;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const DigitalOutputEntry& output = outputs[i];
    // Relies on the LED ids being consecutive, in the order of the outputs.
    QWidget* led = controls.Find(kIdDigitalOutputLed0 + static_cast<int>(i));
    if (!led || (output.mode & kDigitalOutputFunctionMask) == 0) continue;
    // Bit i belongs to output i: a states word of 2 shows output 0 as "0;" and output 1 as "1;".
    SetWindowTextIfChanged(led, DigitalOutputLedText((states >> i) & 1, output.mode,
                                                     output.firstLimit, output.secondLimit));
  }
}

// Call this before the first values are written, because it also erases whatever the fields show
// at the time.
void SetValueFieldsBold(QWidget* dialog, std::span<const int> leaveAlone) {
  if (!dialog) return;
  // Starting from the dialog's own font keeps its family and size; only the weight changes.
  QFont bold = dialog->font();
  bold.setWeight(QFont::Bold);
  for (QWidget* control : DialogControls(dialog)) {
    if (!qobject_cast<QLabel*>(control) && !qobject_cast<QLineEdit*>(control)) continue;
    const int id = ControlId(control);
    // Skips controls without a usable id, which is how captions keep their text and font.
    if (id <= 0 || id >= 0xFFFF) continue;
    if (std::find(leaveAlone.begin(), leaveAlone.end(), id) != leaveAlone.end()) continue;
    control->setFont(bold);
    SetWindowText(control, QString());
  }
}
