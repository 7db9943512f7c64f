/*
 * Shows the instrument's PID loop as numbers and curves and sends the operator's changes back.
 * While the panel is shown, a cyclic request fetches data blocks; each arrives through OnDbNotify,
 * fills the fields and moves the traces on by one sample. Operator input runs the other way,
 * through OnPopupValue, to single-register writes for set point and manual output or to a download
 * of the parameter file. Two flags keep the directions apart: writingFields_ marks text the panel
 * sets itself, and hidden_ stops entries from being sent before the panel is set up or after it is
 * hidden.
 */
#include "views/ctrl_panel_pid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <locale>
#include <sstream>
#include <utility>

#include "comm/quorin_protocol.h"
#include "comm/scan_item_modbus.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_mgr.h"
#include "platform/byte_codec.h"
#include "platform/paths.h"
#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_number_text.h"
#include "toolkit/ui/file_dialog_zm.h"
#include "toolkit/ui/format_string.h"
#include "toolkit/ui/graph_window.h"
#include "toolkit/ui/popup_edit.h"
#include "toolkit/ui/up_down_ctrl.h"
#include "toolkit/ui/zm_set_dir.h"
#include "toolkit/ui/zm_spin_helper.h"
#include "views/run_data_display.h"
#include "views/scale_format.h"
#include "views/table_text.h"
#include "views/view_text_ids.h"
#include "views/zm_color_static_ctrl.h"

namespace {

constexpr const char* kScaleChoices[] = {"0.01", "0.05", "0.1", "0.5",  "1.0",  "5.0",  "10",
                                         "50",   "100",  "500", "1000", "5000", "10000"};
constexpr int kInitialScaleIndex = 7;  // "50"
constexpr std::uint16_t kPidDataCommand = quorin::kCmdReadKeyedBlock;
constexpr std::uint32_t kPidDataKey = pid_block::kKey;
constexpr std::uint16_t kWriteFileCommand = quorin::kCmdWriteFile;
// The year sits in the high word, so a plain integer comparison orders by year first: 2007 with
// 101 is later than 2006 with 1214.
constexpr std::uint32_t kTemporaryOptionSince = 2006u << 16 | 1214u;
constexpr std::size_t kRunDataFlowOffset = run_time_data::kFlowRate;

// This table and the two below share one index, which is also the graph's channel number and the
// column of the saved file.
constexpr std::array<const char*, CCtrlPanelPid::kTraceCount> kTraceNames{
    "Setpoint", "FlowRate", "Error", "OutP", "OutI", "OutD", "Out"};
constexpr std::array<std::size_t, CCtrlPanelPid::kTraceCount> kTraceOffsets{
    pid_block::kSetpoint, pid_block::kFlowRate, pid_block::kError, pid_block::kOutputP,
    pid_block::kOutputI,  pid_block::kOutputD,  pid_block::kOutput};
constexpr std::array<int, CCtrlPanelPid::kTraceCount> kMarkerIds{2362, 1207, 1209, 1212,
                                                                 1218, 1219, 1220};

// The data-exchange reading of the edits, as the parameter fields are read.
std::optional<double> ParseNumber(const std::string& text) { return ParseEditDouble(text); }

QString Fixed2(double value) { return QString::fromStdString(FormatString("%.2f", value)); }

// Runs a handler of the operator's input; what it throws is shown, never ends the program.
template <class F>
void Guarded(QWidget* owner, F&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error, MB_OK, owner);
  }
}

}  // namespace

CCtrlPanelPid::CCtrlPanelPid(QWidget* parent)
    : QDialog(parent),
      CDbNotify(100),
      graph_(new CGraphWindow("Graph_PidData")),
      ownFiles_(CQuorinFileMgr::CreateBlankFileMgr()),
      registers_(std::make_shared<RegisterBlock>(32)) {
  SetControlId(this, kIdd);
  setWindowTitle(TableQText(kTextPidCaption));
  setModal(false);
  dataItem_ =
      MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, kPidDataCommand, 1, kPidDataKey);
  // Inactive before it joins the list, so the worker does not poll for a panel that has not been
  // shown; OnShown switches it on.
  dataItem_->SetActive(false);
  if (CTargetDataMgr* target = GetTargetDataMgr()) target->AddCyclic(dataItem_);
  // These two are not on the cyclic list: WriteRegister puts the value in the shared registers_
  // and submits the matching item once per change.
  setpointWrite_ = MakeScanItem<ScanItemModbus>(
      quorin::kConfiguredAddress, quorin::kFnWriteSingleRegister, kRegSetpoint, registers_, 1);
  outputWrite_ = MakeScanItem<ScanItemModbus>(
      quorin::kConfiguredAddress, quorin::kFnWriteSingleRegister, kRegManualOutput, registers_, 1);
  BuildLayout();
}

CCtrlPanelPid::~CCtrlPanelPid() {
  // The cyclic list keeps the item: it must ask for nothing once the panel is gone.
  dataItem_->SetActive(false);
}

QLineEdit* CCtrlPanelPid::Field(int id) const { return FindControlAs<QLineEdit>(this, id); }

void CCtrlPanelPid::SetFieldText(int id, const QString& text) {
  // textChanged is emitted inside setText, so the flag needs to hold only for that call. Restoring
  // the earlier value instead of false lets calls nest.
  const bool before = std::exchange(writingFields_, true);
  Field(id)->setText(text);
  writingFields_ = before;
}

void CCtrlPanelPid::BuildLayout() {
  auto* values = new QGridLayout;
  const std::array<std::uint32_t, 9> labels{
      kTextLabelSetpoint, kTextLabelFlowRate, kTextLabelError, kTextLabelOutP,    kTextLabelOutI,
      kTextLabelOutD,     kTextLabelOutRaw,   kTextLabelOut,   kTextLabelSatError};
  for (std::size_t k = 0; k < kValueFields.size(); ++k) {
    auto* field = new QLineEdit(this);
    field->setReadOnly(true);
    SetControlId(field, kValueFields[k]);
    // Fills five rows, then starts the next pair of columns: field 7 gets row 2, its label in
    // column 2 and the edit in column 3. The order of labels must match kValueFields.
    const int row = static_cast<int>(k % 5);
    const int column = static_cast<int>(k / 5) * 2;
    values->addWidget(new QLabel(TableQText(labels[k]), this), row, column);
    values->addWidget(field, row, column + 1);
  }
  // An edit with, right after it among its siblings (where the spin helper looks), its
  // up-down control.
  auto addEntry = [this](QWidget* parent, int id, int spinId) {
    auto* row = new QWidget(parent);
    auto* edit = new QLineEdit(row);
    SetControlId(edit, id);
    auto* spin = new CUpDownCtrl(row);
    SetControlId(spin, spinId);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(edit);
    rowLayout->addWidget(spin);
    return row;
  };
  QWidget* setpointRow = addEntry(this, kIdSetpointEdit, kIdSetpointSpin);
  QWidget* outputRow = addEntry(this, kIdManualOutput, kIdManualOutputSpin);
  values->addWidget(new QLabel(TableQText(kTextLabelNewSetpoint), this), 0, 4);
  values->addWidget(setpointRow, 0, 5);
  values->addWidget(new QLabel(TableQText(kTextLabelManualOutput), this), 1, 4);
  values->addWidget(outputRow, 1, 5);

  auto* traces = new QVBoxLayout;
  for (int k = 0; k < kTraceCount; ++k) {
    TraceLine& line = traces_[static_cast<std::size_t>(k)];
    auto* row = new QHBoxLayout;
    line.box = new QCheckBox(QString::fromLatin1(kTraceNames[static_cast<std::size_t>(k)]), this);
    SetControlId(line.box, kIdFirstTrace + k);
    line.marker = new CZmColorStaticCtrl(this);
    SetControlId(line.marker, kMarkerIds[static_cast<std::size_t>(k)]);
    line.marker->SetLineColor(255);
    line.offset = kTraceOffsets[static_cast<std::size_t>(k)];
    row->addWidget(line.box);
    row->addWidget(line.marker);
    row->addStretch(1);
    traces->addLayout(row);
    connect(line.box, &QCheckBox::clicked, this,
            [this] { Guarded(this, [this] { OnTraceClicked(); }); });
  }
  traces->addStretch(1);

  auto* chartPlaceholder = new QFrame(this);
  SetControlId(chartPlaceholder, kIdChart);
  auto* chartRow = new QHBoxLayout;
  chartRow->addLayout(traces);
  chartRow->addWidget(chartPlaceholder, 1);

  scale_ = new QComboBox(this);
  SetControlId(scale_, kIdScale);
  for (const char* choice : kScaleChoices) scale_->addItem(QString::fromLatin1(choice));
  scale_->setCurrentIndex(kInitialScaleIndex);
  freeze_ = new QCheckBox(TableQText(kTextFreezeData), this);
  SetControlId(freeze_, kIdFreeze);
  auto* save = new QPushButton(TableQText(kTextSaveData), this);
  SetControlId(save, kIdSaveData);
  auto* top = new QHBoxLayout;
  top->addWidget(freeze_);
  top->addWidget(save);
  top->addStretch(1);
  auto* scaleLabel = new QLabel(TableQText(kTextLabelGraphScale), this);
  SetControlId(scaleLabel, 1217);
  top->addWidget(scaleLabel);
  top->addWidget(scale_);

  group_ = new QGroupBox(this);
  SetControlId(group_, kIdParameterGroup);
  temporary_ = new QCheckBox(TableQText(kTextTemporaryPid), this);
  SetControlId(temporary_, kIdTemporary);
  enablePid_ = new QCheckBox(TableQText(kTextEnablePid), group_);
  SetControlId(enablePid_, kIdEnablePid);
  // Holds the four parameter entries but not the enable box, so that EnableParameterControls can
  // lock the numbers while PID can still be switched on.
  auto* frame = new QFrame(group_);
  SetControlId(frame, kIdParameterFrame);
  auto* frameLayout = new QHBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  const std::array<std::pair<int, std::uint32_t>, 4> parameters{
      {{kIdP, kTextLabelP},
       {kIdI, kTextLabelI},
       {kIdD, kTextLabelD},
       {kIdICorrection, kTextLabelICorrection}}};
  for (std::size_t k = 0; k < parameters.size(); ++k) {
    frameLayout->addWidget(new QLabel(TableQText(parameters[k].second), frame));
    frameLayout->addWidget(addEntry(frame, parameters[k].first, kParameterSpins[k]));
  }
  auto* groupLayout = new QVBoxLayout(group_);
  groupLayout->addWidget(enablePid_);
  groupLayout->addWidget(frame);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(values);
  layout->addLayout(chartRow, 1);
  layout->addWidget(temporary_);
  layout->addWidget(group_);

  // The spin ranges of the dialog's set-up; the setpoint's becomes its range once enabled.
  spin_ = std::make_unique<CZmSpinHelper>(this);
  spin_->AddSpin(kIdSetpointEdit, 0, 1000, 1, 2);
  spin_->AddSpinInt(kIdManualOutput, 0, 4095, 1);
  for (int id : {kIdP, kIdI, kIdD, kIdICorrection}) spin_->AddSpin(id, 0, 100, 0.1, 2);
  // Stays off until a first block has given the field a text and UpdateSetpointEditState finds the
  // set point adjustable.
  EnableEntry(kIdSetpointEdit, false);
  // The popup entries come after the spins, so that their arrow-key steps come first, as the
  // edits' own handling does before their up-down controls'.
  auto addPopup = [this](int id) {
    auto* popup = new CPopupEdit(Field(id));
    popup->SubclassWindow(Field(id));
    popup->SetValueHandler(
        [this](int controlId, const std::string& text) { return OnPopupValue(controlId, text); });
    return popup;
  };
  setpointPopup_ = addPopup(kIdSetpointEdit);
  outputPopup_ = addPopup(kIdManualOutput);
  for (std::size_t k = 0; k < parameters.size(); ++k)
    parameterPopups_[k] = addPopup(parameters[k].first);

  // As the dialog's first message sets it up.
  traces_[0].box->setChecked(true);
  traces_[1].box->setChecked(true);
  graph_->CreateFromPlaceholder(this, kIdChart);
  graph_->setMinimumSize(320, 160);
  // setChecked emits no clicked, so the markers and channels are brought in line with the two
  // ticked boxes here.
  for (TraceLine& line : traces_) line.marker->setVisible(line.box->isChecked());
  RedrawTraces(TraceScale::kNew);
  SetValueFieldsBold(this, std::array<int, 5>{1217, 1224, 1225, 1226, 1227});
  for (int id : kValueFields) Field(id)->clear();
  resize(720, 520);

  // A value stepped with the arrow keys is the operator's too; what the panel writes is not.
  for (int id : {kIdSetpointEdit, kIdManualOutput, kIdP, kIdI, kIdD, kIdICorrection}) {
    QLineEdit* edit = Field(id);
    connect(edit, &QLineEdit::textChanged, this, [this, id, edit](const QString& text) {
      if (!writingFields_ && edit->isEnabled()) OnPopupValue(id, text.toStdString());
    });
  }
  connect(scale_, &QComboBox::currentIndexChanged, this,
          [this] { Guarded(this, [this] { OnScaleChanged(); }); });
  connect(freeze_, &QCheckBox::clicked, this, [this] { UpdateSetpointEditState(); });
  connect(save, &QPushButton::clicked, this, [this] { Guarded(this, [this] { OnSaveData(); }); });
  connect(enablePid_, &QCheckBox::clicked, this,
          [this] { Guarded(this, [this] { OnEnablePidClicked(); }); });
  connect(temporary_, &QCheckBox::clicked, this,
          [this] { Guarded(this, [this] { OnTemporaryClicked(); }); });
}

// --- showing and hiding ------------------------------------------------------------------------

void CCtrlPanelPid::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // hidden_ is still false after a minimise, so restoring the window does not reload the
  // parameters over what the operator sees.
  if (!hidden_) return;
  Guarded(this, [this] { OnShown(); });
}

void CCtrlPanelPid::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Minimising is a spontaneous hide: polling goes on and the traces get no gap.
  if (event->spontaneous()) return;
  hidden_ = true;
  UpdateSetpointEditState();
  dataItem_->SetActive(false);
}

void CCtrlPanelPid::OnShown() {
  if (CTargetDataMgr* target = GetTargetDataMgr()) {
    const QuorinFileMgrPtr files = target->GetFileMgr();
    const FlashFileRecordPtr file15 = files ? files->GetRecord(kPidFileId) : nullptr;
    // Without a valid record, parameters_ and ownFiles_ stay as they were and the fields show the
    // earlier values.
    if (IsValidFileRecord(file15.get())) {
      // A copy: a download must not change the program's mirror before the instrument took it.
      ownFiles_->SetRecord(kPidFileId, CopyFileRecord(file15.get()));
      temporary_->setChecked(file15->IsTemporary());
      if (auto pid = ReadPidParameters(file15.get())) parameters_ = *pid;
    }
  }
  ShowParameters();
  // Reached only when everything above succeeded. If something throws, Guarded shows it, the panel
  // still counts as hidden, OnPopupValue sends nothing, and the next show event tries again.
  hidden_ = false;
  UpdateSetpointEditState();
  dataItem_->SetActive(true);
}

void CCtrlPanelPid::ShowParameters() {
  SetFieldText(kIdP, Fixed2(parameters_.P()));
  SetFieldText(kIdI, Fixed2(parameters_.I()));
  SetFieldText(kIdD, Fixed2(parameters_.D()));
  SetFieldText(kIdICorrection, Fixed2(parameters_.ICorrection()));
  enablePid_->setChecked(parameters_.PidEnabled());
  EnableParameterControls();
}

void CCtrlPanelPid::EnableParameterControls() {
  // Two locks: without temporary mode nothing in the group can be edited, and with it the numbers
  // also need PID to be ticked.
  const bool editable = temporary_->isChecked();
  enablePid_->setEnabled(editable);
  if (QWidget* frame = FindControl(this, kIdParameterFrame))
    frame->setEnabled(editable && enablePid_->isChecked());
}

// --- live data ---------------------------------------------------------------------------------

void CCtrlPanelPid::UpdateSetpointEditState() {
  QLineEdit* setpoint = Field(kIdSetpointEdit);
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) {
    EnableEntry(kIdSetpointEdit, false);
    EnableEntry(kIdManualOutput, false);
    return;
  }
  const std::optional<PidParameterRecord> pid = CurrentPidParameters(*target);
  // All four must hold: display not frozen, a value already shown, parameters known, and a set
  // point that comes from the program. The text test keeps the field locked until a block has
  // arrived.
  bool setpointOn = !freeze_->isChecked() && !setpoint->text().isEmpty() && pid &&
                    pid->SetpointSource() == PidParameterRecord::kSourceProgram;
  if (setpointOn) {
    // An older instrument without its system-output record has no range: no setpoint then.
    try {
      const SetpointRange range = GetSetpointRange(*target);
      spin_->AddSpin(kIdSetpointEdit, range.lower, range.upper, 1, 2);
    } catch (const std::exception&) {
      setpointOn = false;
    }
  }
  EnableEntry(kIdSetpointEdit, setpointOn);
  // Manual output and PID exclude each other: the field opens only when known parameters have PID
  // switched off.
  EnableEntry(kIdManualOutput, UsesFile15Range(*target) && pid && !pid->PidEnabled());
}

void CCtrlPanelPid::EnableEntry(int editId, bool enable) {
  Field(editId)->setEnabled(enable);
  spin_->EnableSpin(editId, enable);
}

void CCtrlPanelPid::OnDbNotify(std::uint32_t id, std::int32_t key) {
  try {
    // A new worker starts with an empty cyclic list.
    if (id == kDbNotifyCommRestarted) {
      // The same item goes on the new list, so a later SetActive from this panel still reaches it.
      if (CTargetDataMgr* target = GetTargetDataMgr()) target->AddCyclic(dataItem_);
    }
    // Runs for every notification, not just for PID blocks, because the parameters and the range
    // can change without one.
    UpdateSetpointEditState();
    if (id != kDbNotifyKeyedBlock || key != static_cast<std::int32_t>(kPidDataKey)) return;
    // Freezing stops the display, not the request; blocks that arrive meanwhile are missing from
    // the traces.
    if (freeze_->isChecked()) return;
    ShowLiveData();
    // The first block's set point is what makes the field editable: not one block later.
    UpdateSetpointEditState();
  } catch (const std::exception&) {
    // A damaged block leaves the fields as they were.
  }
}

void CCtrlPanelPid::ShowLiveData() {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  const auto block = target->GetBlock2();
  if (!block) return;
  PidData pid = PidData::Decode(*block);
  // With this setting the flow rate of the run-time data replaces the block's in both field and
  // trace; when that file cannot be read, the block's value stays.
  if (GetSysSettings().pidDiagShowFilteredData) {
    std::array<std::uint8_t, kRunTimeDataFile.bytes> runData{};
    const QuorinFileMgrPtr files = target->GetFileMgr();
    if (files && files->ReadFile(kRunTimeDataFile, runData.data(), runData.size()))
      pid.Set(pid_block::kFlowRate, platform::ReadLeFloat(runData, kRunDataFlowOffset));
  }
  const std::optional<PidParameterRecord> parameters = CurrentPidParameters(*target);
  QLineEdit* setpoint = Field(kIdSetpointEdit);
  // Once filled, the field belongs to the operator: live set points overwrite it only while the
  // parameters are unknown or their source is 0.
  if (!parameters || parameters->SetpointSource() == 0 || setpoint->text().isEmpty())
    SetFieldText(kIdSetpointEdit, Fixed2(pid.At(pid_block::kSetpoint)));
  for (std::size_t k = 0; k < kValueFields.size(); ++k)
    Field(kValueFields[k])->setText(Fixed2(pid.values[k]));
  // An enabled field may hold the operator's entry and is left alone. The register carries the
  // value in its upper 12 bits: 0x8000 >> 4 shows 2048.
  if (!Field(kIdManualOutput)->isEnabled())
    SetFieldText(kIdManualOutput,
                 QString::number(target->ReadHoldingRegister(kRegManualOutput) >> 4));
  for (TraceLine& line : traces_) {
    // Drops the oldest sample and frees the last slot for the newest, so every trace, ticked or
    // not, keeps the same time axis.
    std::shift_left(line.values.begin(), line.values.end(), 1);
    line.values.back() = pid.At(line.offset);
  }
  RedrawTraces(TraceScale::kKept);
}

double CCtrlPanelPid::ScaleValue() const {
  // The result is a divisor in RedrawTraces, so text that is no number, zero or negative falls
  // back to the initial choice.
  const std::optional<double> scale = ParseNumber(scale_->currentText().toStdString());
  return scale && *scale > 0 ? *scale : 50.0;
}

void CCtrlPanelPid::RedrawTraces(TraceScale scale) {
  const double s = ScaleValue();
  // New data leaves the axis alone; only another scale changes its limits and labels.
  if (scale == TraceScale::kNew)
    graph_->SetYScale(ScaleFormat(s), -s, s, CZmGraphEx::ScaleLabels::kShown);
  std::array<std::int32_t, kTraceLength> points{};
  for (int k = 0; k < kTraceCount; ++k) {
    TraceLine& line = traces_[static_cast<std::size_t>(k)];
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Full scale maps to 1000: at scale 50 a value of 25 becomes 500, and 100 becomes 2000,
      // outside the range set below. The limit of 2e9 keeps the cast within 32 bits, and a NaN or
      // infinity is drawn as 0.
      const double v = static_cast<double>(line.values[i]) / s * 1000.0;
      points[i] = std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(v, -2e9, 2e9)) : 0;
    }
    // Filled for hidden channels as well, so ticking a box shows its whole history at once.
    graph_->SetChannelData(k, points.data(), points.size());
    line.marker->SetBackColor(graph_->GetBackgroundColor());
    line.marker->SetLineColor(graph_->GetChannelColor(k));
    graph_->ShowChannel(k, line.box->isChecked());
  }
  graph_->SetDataRange(0, kTraceLength, -1000, 1000);
  graph_->update();
}

void CCtrlPanelPid::OnScaleChanged() { RedrawTraces(TraceScale::kNew); }

void CCtrlPanelPid::OnTraceClicked() {
  RedrawTraces(TraceScale::kKept);
  for (TraceLine& line : traces_) line.marker->setVisible(line.box->isChecked());
}

// --- the operator's values ---------------------------------------------------------------------

bool CCtrlPanelPid::OnPopupValue(int controlId, const std::string& text) {
  if (hidden_) return true;
  try {
    const std::optional<double> value = ParseNumber(text);
    if (!value) return false;  // the field shows what was typed; nothing is sent
    CTargetDataMgr* target = GetTargetDataMgr();
    if (!target) return true;
    switch (controlId) {
      case kIdSetpointEdit: {
        const SetpointRange range = GetSetpointRange(*target);
        // Not std::clamp, which is undefined when lower exceeds upper: a range of 5 to 0 gives 0
        // here, and SetpointRegisterValue decides whether a register value exists.
        const double v = std::min<double>(std::max<double>(range.lower, *value), range.upper);
        SetFieldText(kIdSetpointEdit, Fixed2(v));
        const std::optional<std::uint16_t> word = SetpointRegisterValue(v, range);
        if (!word) {
          MessageBoxById(kTextEmptySetpointRange, MB_OK | MB_ICONEXCLAMATION, this);
          return true;
        }
        WriteRegister(kRegSetpoint, *word, kIdSetpointEdit);
        return true;
      }
      case kIdManualOutput: {
        // Drops the fraction, then limits: 1234.9 gives 1234, -3 gives 0 and 5000 gives 4095.
        const double v = std::clamp(std::trunc(*value), 0.0, 4095.0);
        SetFieldText(kIdManualOutput, QString::number(static_cast<int>(v)));
        WriteRegister(kRegManualOutput, ManualOutputRegisterValue(v), kIdManualOutput);
        return true;
      }
      default: {
        SetFieldText(controlId, Fixed2(*value));
        // All four fields are read together because they travel in one record. When nothing
        // differs, as after 1.5 retyped as 1.50, no download starts.
        const std::optional<PidParameterRecord> fields = ReadParameterFields();
        if (fields && !(*fields == parameters_)) Download(*fields, Persistence::kTemporary);
        return true;
      }
    }
  } catch (const std::exception& error) {
    ShowExceptionMessage(error, MB_OK, this);
  }
  return true;
}

bool CCtrlPanelPid::WriteRegister(std::uint16_t reg, std::uint16_t value, int restoreId) {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return false;
  // The item takes its value from registers_, so the value has to be in place before the item is
  // submitted.
  registers_->Set(reg, value);
  const ScanItemPtr& item = reg == kRegSetpoint ? setpointWrite_ : outputWrite_;
  // Blocks the caller until the exchange ends or the wait runs out. An exchange that ended in a
  // state other than done counts as failed too.
  const bool done = target->SubmitAndWait(item, kWriteWaitMs) && item->State() == kScanItemDone;
  if (done) return true;
  MessageBoxById(kTextWriteFailed, MB_OK | MB_ICONEXCLAMATION, this);
  // The field shows what the instrument has, never the value that did not arrive.
  if (restoreId == kIdManualOutput) {
    SetFieldText(restoreId, QString::number(target->ReadHoldingRegister(kRegManualOutput) >> 4));
  } else if (const auto block = target->GetBlock2()) {
    SetFieldText(restoreId, Fixed2(PidData::Decode(*block).At(pid_block::kSetpoint)));
  } else {
    // No block to go by: an empty set point keeps the field locked at the next update, until
    // ShowLiveData fills it again.
    SetFieldText(restoreId, QString());
  }
  return false;
}

std::optional<PidParameterRecord> CCtrlPanelPid::ReadParameterFields() const {
  // Starts from the last accepted record, so whatever the panel has no field for goes back
  // unchanged.
  PidParameterRecord record = parameters_;
  std::array<double, 4> v{};
  const std::array<int, 4> ids{kIdP, kIdI, kIdD, kIdICorrection};
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const std::optional<double> value = ParseNumber(Field(ids[k])->text().toStdString());
    // One unreadable field rejects the whole set; half a parameter set is not sent.
    if (!value) return std::nullopt;
    v[k] = *value;
  }
  record.SetP(static_cast<float>(v[0]));
  record.SetI(static_cast<float>(v[1]));
  record.SetD(static_cast<float>(v[2]));
  record.SetICorrection(static_cast<float>(v[3]));
  // Only the enable bit is taken from the box; the other flag bits pass through.
  std::uint32_t flags = record.Flags() & ~PidParameterRecord::kPidEnabled;
  if (enablePid_->isChecked()) flags |= PidParameterRecord::kPidEnabled;
  record.SetFlags(flags);
  return record;
}

// Sends a new parameter file and commits it only once the instrument took it. A failed exchange
// leaves ownFiles_, the mirror and parameters_ untouched, which is why RestoreFields can bring
// back the last accepted values.
bool CCtrlPanelPid::Download(const PidParameterRecord& parameters, Persistence persistence) {
  CTargetDataMgr* target = GetTargetDataMgr();
  const FlashFileRecordPtr current = ownFiles_->GetRecord(kPidFileId);
  if (!target || !current) return false;
  const FlashFileRecordPtr next = WithPidParameters(*current, parameters, persistence);
  if (!next) return false;
  // Its own manager for this download, so that a later one cannot change what is sent.
  QuorinFileMgrPtr sent = CQuorinFileMgr::CreateBlankFileMgr();
  sent->SetRecord(kPidFileId, next);
  const ScanItemPtr item =
      MakeScanItem<ScanItemQuorin>(quorin::kConfiguredAddress, kWriteFileCommand, 1,
                                   static_cast<std::uint32_t>(kPidFileId), sent);
  if (!target->SubmitAndWait(item, kDownloadWaitMs) || item->State() != kScanItemDone) {
    MessageBoxById(kTextWriteFailed, MB_OK | MB_ICONEXCLAMATION, this);
    RestoreFields();
    return false;
  }
  // Accepted: the panel's copy and the program's mirror take the new record.
  ownFiles_->SetRecord(kPidFileId, next);
  // The mirror gets a copy, so that it and the panel share no record.
  if (const QuorinFileMgrPtr files = target->GetFileMgr())
    files->SetRecord(kPidFileId, CopyFileRecord(next.get()));
  parameters_ = parameters;
  return true;
}

void CCtrlPanelPid::RestoreFields() { ShowParameters(); }

void CCtrlPanelPid::OnEnablePidClicked() {
  EnableParameterControls();
  // Sent without comparing with parameters_, since the click itself is the change. If the exchange
  // fails, RestoreFields turns the box back.
  if (const std::optional<PidParameterRecord> fields = ReadParameterFields())
    Download(*fields, Persistence::kTemporary);
}

void CCtrlPanelPid::OnTemporaryClicked() {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!temporary_->isChecked()) {
    EnableParameterControls();
    // No is the default button, so Enter alone does not make the values permanent.
    if (MessageBoxById(kTextSaveParametersQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                       this) != IDYES)
      return;
    // Sent even when the values equal parameters_, because the persistence differs.
    if (const std::optional<PidParameterRecord> fields = ReadParameterFields())
      Download(*fields, Persistence::kPermanent);
    return;
  }
  // An instrument whose data is not known yet passes; only a known, older firmware date is turned
  // away.
  if (target && target->IsUnitValid() &&
      target->GetUnitInfo().FirmwareDate() < kTemporaryOptionSince) {
    MessageBoxText(FormatString(CheckedTableFormat(kTextOptionNeedsFirmware).c_str(), 2006, 1214),
                   MB_OK, this);
    // Emits no clicked, so the question about saving does not appear.
    temporary_->setChecked(false);
    return;
  }
  EnableParameterControls();
}

void CCtrlPanelPid::OnSaveData() {
  CZmSetDir folder("SnapshotExport", FolderMemory::kRemember);
  const std::string filter = TableText(kTextCsvFilter);
  CFileDialogZm dialog(FileDialogKind::kSave, ".csv", nullptr,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
  if (dialog.DoModal() != IDOK) return;
  std::ostringstream out;
  // The comma separates columns, so numbers need the classic locale's decimal point and no digit
  // grouping.
  out.imbue(std::locale::classic());
  for (const char* name : kTraceNames) out << name << ',';
  out << '\n';
  // One line per sample, oldest first, with the unscaled values of all traces, also those not
  // ticked.
  for (int i = 0; i < kTraceLength; ++i) {
    for (const TraceLine& line : traces_) out << line.values[static_cast<std::size_t>(i)] << ',';
    out << '\n';
  }
  // The text is complete before the file is touched. The exception reaches Guarded at the button's
  // connection, which shows the message.
  if (!platform::WriteFileAtomically(dialog.GetPathName(), out.str()))
    throw IdException(kTextUnableToWriteFile, dialog.GetPathName());
}
