/*
 * Runs a timed measurement and hands back an average delta T and a flow rate. StartStop switches
 * between running and stopped; while running, each refresh of the run-data file reaches
 * OnDbNotify, which adds a sample to run_ and shows the new figures. Stopping freezes the figures
 * and opens the measured fields and OK. accept then reads the results back from the controls, not
 * from run_, so the getters return the values as displayed.
 */
#include "tools/ui/dlg_flow_rate_calibration_helper.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "comm/instrument_files.h"
#include "comm/quorin_file_mgr.h"
#include "comm/target_data_mgr.h"
#include "platform/byte_codec.h"
#include "platform/clock.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"

namespace {

enum : std::uint32_t { kIdsStart = 18233, kIdsStop = 18236 };

// The start and every sample take their time from here, so elapsed times are differences on one
// clock.
std::int64_t TickMs() { return platform::Now() / 1000; }

// The run-data record's delta T and total; nothing when the cache holds no run data.
struct RunValues {
  float deltaT;
  std::int32_t total;
};
// The file manager may be absent, as when the dialog has no target; that gives the same empty
// result as a failed read.
std::optional<RunValues> ReadRun(CTargetDataMgr* data) {
  std::array<std::uint8_t, kRunTimeDataFile.bytes> run{};
  const QuorinFileMgrPtr files = data ? data->GetFileMgr() : nullptr;
  if (!files || !files->ReadFile(kRunTimeDataFile, run.data(), run.size())) return std::nullopt;
  // The total is stored as 32 unsigned bits but taken as signed: 0xFFFFFFFF reads as -1.
  return RunValues{platform::ReadLeFloat(run, run_time_data::kFilteredDeltaT),
                   static_cast<std::int32_t>(platform::ReadLe32(run, run_time_data::kTotal))};
}

enum class EditAccess : bool { kEditable = false, kReadOnly = true };

// The id is what ties an edit to the rest of the class: ShowRun writes and accept reads the fields
// by id, not by pointer.
QLineEdit* Edit(QWidget* parent, int id, EditAccess access) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(access == EditAccess::kReadOnly);
  SetControlId(edit, id);
  return edit;
}

}  // namespace

CDlgFlowRateCalibrationHelper::CDlgFlowRateCalibrationHelper(CTargetDataMgr* target,
                                                             const std::string& flowRateUnit,
                                                             const std::string& totalUnit,
                                                             QWidget* parent)
    : QDialog(parent),
      CDbNotify(kDbNotifyDefaultPriority),
      CZmWinDataExchange(this),
      data_(target) {
  setWindowTitle(QStringLiteral("Flow Rate Calibration"));
  auto* layout = new QVBoxLayout(this);
  auto* instruction = new QLabel(
      QStringLiteral("Please make sure the flowrate is steady and the press Start. "), this);
  instruction->setWordWrap(true);
  layout->addWidget(instruction);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Calculated Delta T:"), this), 0, 0);
  grid->addWidget(Edit(this, kIdDeltaT, EditAccess::kReadOnly), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("ns"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Calculated Total:"), this), 1, 0);
  grid->addWidget(Edit(this, kIdTotal, EditAccess::kReadOnly), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Elapsed Time:"), this), 2, 0);
  grid->addWidget(Edit(this, kIdElapsed, EditAccess::kReadOnly), 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("sec"), this), 2, 2);
  start_ = new QPushButton(QString::fromUtf8(GetTranslatedString(kIdsStart)), this);
  SetControlId(start_, kIdStart);
  grid->addWidget(start_, 0, 3);
  layout->addLayout(grid);

  // The measured values wait until a run has stopped.
  measured_ = new QGroupBox(this);
  SetControlId(measured_, kIdMeasuredGroup);
  auto* group = new QGridLayout(measured_);
  fromTotal_ = new QRadioButton(QStringLiteral("Measured Total:"), measured_);
  fromRate_ = new QRadioButton(QStringLiteral("Measured Flow Rate:"), measured_);
  SetControlId(fromTotal_, kIdFromTotal);
  SetControlId(fromRate_, kIdFromRate);
  auto* modes = new QButtonGroup(this);
  modes->addButton(fromTotal_);
  modes->addButton(fromRate_);
  QLineEdit* total = Edit(measured_, kIdMeasuredTotal, EditAccess::kEditable);
  QLineEdit* rate = Edit(measured_, kIdMeasuredRate, EditAccess::kEditable);
  auto* totalUnitLabel = new QLabel(QString::fromLocal8Bit(totalUnit.c_str()), measured_);
  auto* rateUnitLabel = new QLabel(QString::fromLocal8Bit(flowRateUnit.c_str()), measured_);
  SetControlId(totalUnitLabel, kIdTotalUnit);
  SetControlId(rateUnitLabel, kIdRateUnit);
  group->addWidget(fromTotal_, 0, 0);
  group->addWidget(total, 0, 1);
  group->addWidget(totalUnitLabel, 0, 2);
  group->addWidget(fromRate_, 1, 0);
  group->addWidget(rate, 1, 1);
  group->addWidget(rateUnitLabel, 1, 2);
  // Opened by StartStop together with OK, once a run has been stopped.
  measured_->setEnabled(false);
  layout->addWidget(measured_);
  // Only these two edits get the filter here, which lets eventFilter treat whatever is not the
  // measured total as the measured rate.
  total->installEventFilter(this);
  rate->installEventFilter(this);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  SetControlId(ok_, kIdOk);
  ok_->setEnabled(false);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  SetControlId(cancel, kIdCancel);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(start_, &QPushButton::clicked, this, [this] { StartStop(); });
  connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Focus alone moves the radio choice, before a character is typed. The event is then passed on to
// QDialog, so the edit still handles its focus as usual.
bool CDlgFlowRateCalibrationHelper::eventFilter(QObject* watched, QEvent* event) {
  // Typing a value chooses what the flow rate is taken from.
  if (event->type() == QEvent::FocusIn) {
    const bool total = ControlId(qobject_cast<QWidget*>(watched)) == kIdMeasuredTotal;
    fromTotal_->setChecked(total);
    fromRate_->setChecked(!total);
  }
  return QDialog::eventFilter(watched, event);
}

// The first press starts a run, the next one stops it, and a further press starts a new run from a
// new base total and time. The button's text names what the next press will do.
void CDlgFlowRateCalibrationHelper::StartStop() {
  if (state_ == kRunning) {
    state_ = kStopped;
    start_->setText(QString::fromUtf8(GetTranslatedString(kIdsStart)));
  } else {
    state_ = kRunning;
    start_->setText(QString::fromUtf8(GetTranslatedString(kIdsStop)));
    // A failed read starts the total from 0.
    run_.Start(ReadRun(data_).value_or(RunValues{0, 0}).total, TickMs());
    // Blanked so that figures of an earlier run are not taken for the new one; they fill again
    // with the first sample after some time has passed.
    for (int id : {kIdDeltaT, kIdElapsed, kIdTotal}) SetWindowText(FindControl(this, id), {});
  }
  // Computed after the switch above, so OK and the measured group are closed during every run,
  // including a repeated one.
  const bool stopped = state_ == kStopped;
  EnableControl(ok_, stopped);
  EnableControl(measured_, stopped);
}

void CDlgFlowRateCalibrationHelper::OnDbNotify(std::uint32_t id, std::int32_t value) {
  // A refresh that arrives after the stop is ignored, so the figures accept reads back are those
  // of the run's last shown sample.
  if (id != kDbNotifyFileRefreshed || value != kRunTimeDataFile.id || state_ != kRunning) return;
  const std::optional<RunValues> run = ReadRun(data_);
  // A refresh whose data cannot be read adds no sample; the run goes on with the next one.
  if (!run) return;
  run_.Add(run->deltaT, run->total, TickMs());
  ShowRun();
}

void CDlgFlowRateCalibrationHelper::ShowRun() {
  // Until time has passed there is nothing to show, and the fields stay blank.
  if (!(run_.ElapsedSeconds() > 0)) return;
  SetDlgItemTextF(this, kIdDeltaT, "%.2f", run_.AverageDeltaT());
  SetDlgItemTextF(this, kIdElapsed, "%.2f", run_.ElapsedSeconds());
  SetDlgItemTextF(this, kIdTotal, "%lld", static_cast<long long>(run_.CollectedTotal()));
}

// Reads the controls in order and returns at the first that fails, which leaves the dialog open.
// Elapsed time and delta T are read in both modes.
void CDlgFlowRateCalibrationHelper::accept() {
  if (!DdxFloat(kIdElapsed, elapsed_, DdxDirection::kFromControls) ||
      !DdxFloat(kIdDeltaT, deltaT_, DdxDirection::kFromControls) ||
      !DdxRadio(kIdFromTotal, mode_, DdxDirection::kFromControls))
    return;
  // Only the field of the chosen mode is read, so the other one may stay empty. Every mode other
  // than 1 counts as a measured total.
  if (mode_ == 1 ? !DdxFloat(kIdMeasuredRate, measuredRate_, DdxDirection::kFromControls)
                 : !DdxFloat(kIdMeasuredTotal, measuredTotal_, DdxDirection::kFromControls))
    return;
  // A total over no time gives no rate: the run must have lasted.
  if (mode_ != 1 && !(elapsed_ > 0)) {
    OnDataExchangeError(kIdElapsed, Failure::kOutOfRange);
    return;
  }
  QDialog::accept();
}

// Works from the values accept stored, so it belongs after OK. When no rate can be formed, the
// result is 0.
double CDlgFlowRateCalibrationHelper::GetFlowRate(int secondsPerTimeUnit) const {
  return MeasuredFlowRate(mode_ == 1, measuredRate_, measuredTotal_, elapsed_, secondsPerTimeUnit)
      .value_or(0.0);
}
