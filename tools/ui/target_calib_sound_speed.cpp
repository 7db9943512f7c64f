/*
 * Builds an averaged receive reference waveform from captures, shows it in a graph and downloads
 * it to the instrument. The opening dialog shows the stored reference, then clears it and captures
 * afresh from the event loop. Capture queues its own successor while further captures remain and
 * then queues Download, so a counted run needs no clicks. The waveform lives in work_, and
 * ShowReference redraws it after each change.
 */
#include "tools/ui/target_calib_sound_speed.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

#include "comm/instrument_files.h"
#include "comm/quorin_file_mgr.h"
#include "comm/target_data_mgr.h"
#include "platform/byte_codec.h"
#include "toolkit/hidden_features.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "toolkit/ui/graph_window.h"

namespace {

// The instrument's sound speed as the run data last brought it; nothing without run data.
std::optional<float> CurrentSoundSpeed(CTargetDataMgr& target) {
  std::array<std::uint8_t, kRunTimeDataFile.bytes> run{};
  const QuorinFileMgrPtr files = target.GetFileMgr();
  // Without a file manager or a successful read there is no value at all, rather than the 0 that
  // the zeroed buffer would give.
  if (!files || !files->ReadFile(kRunTimeDataFile, run.data(), run.size())) return std::nullopt;
  return platform::ReadLeFloat(run, run_time_data::kSoundSpeed);
}

}  // namespace

// A furtherCaptures of zero or less becomes -1, the manual mode, where the opening capture is
// followed by nothing and the operator presses the buttons.
CTargetCalibSoundSpeed::CTargetCalibSoundSpeed(CTargetDataMgr& target, int furtherCaptures,
                                               QWidget* parent)
    : QDialog(parent),
      CZmWinDataExchange(this),
      work_(target),
      remaining_(furtherCaptures > 0 ? furtherCaptures : -1) {
  setWindowTitle(QStringLiteral("Sound Speed Calibration"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Rx Reference Waveform:"), this));
  capture_ = new QPushButton(QStringLiteral("Capture"), this);
  clear_ = new QPushButton(QStringLiteral("Clear"), this);
  top->addWidget(capture_);
  top->addWidget(clear_);
  top->addStretch();
  layout->addLayout(top);
  graph_ = new CGraphWindow("Graph_A2dData", this);
  graph_->SetDivisions(4, 4);
  graph_->setMinimumSize(480, 240);
  layout->addWidget(graph_, 1);
  // The current sound speed is a service field: shown only with the hidden features on.
  soundSpeedRow_ = new QWidget(this);
  auto* speedLayout = new QHBoxLayout(soundSpeedRow_);
  speedLayout->setContentsMargins(0, 0, 0, 0);
  auto* separator = new QFrame(soundSpeedRow_);
  separator->setFrameShape(QFrame::VLine);
  speedLayout->addWidget(separator);
  speedLayout->addWidget(new QLabel(QStringLiteral("Current Sound Speed:"), soundSpeedRow_));
  auto* soundSpeed = new QLineEdit(soundSpeedRow_);
  SetControlId(soundSpeed, kIdSoundSpeed);
  // Without run data the field stays empty, which Download accepts.
  if (const std::optional<float> speed = CurrentSoundSpeed(target))
    soundSpeed->setText(QString::number(static_cast<double>(*speed), 'f', 1));
  speedLayout->addWidget(soundSpeed);
  speedLayout->addStretch();
  // Only the low 16 bits of the feature flags count. The field exists even when the row is hidden,
  // so Download can still look it up.
  soundSpeedRow_->setVisible((GetHiddenFeatures() & 0xFFFF) != 0);
  layout->addWidget(soundSpeedRow_);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  download_ = new QPushButton(QStringLiteral("Download"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  bottom->addWidget(download_);
  bottom->addWidget(cancel);
  layout->addLayout(bottom);
  connect(capture_, &QPushButton::clicked, this, [this] { Capture(); });
  connect(clear_, &QPushButton::clicked, this, [this] { ClearReference(); });
  connect(download_, &QPushButton::clicked, this, [this] { Download(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  work_.LoadStoredReference();
  ShowReference();
  // As the dialog opens: a fresh reference from a first capture.
  QTimer::singleShot(0, this, [this] {
    // Runs once the event loop is reached, so the stored reference drawn by the constructor is
    // replaced only then.
    ClearReference();
    Capture();
  });
}

void CTargetCalibSoundSpeed::ShowReference() {
  // An empty record hides the channel and leaves the graph's range alone. Otherwise the width
  // follows the sample count and the height is fixed at -2000 to 2000.
  const std::vector<std::int16_t> samples = RxReferenceSamples(work_.Average().Record().get());
  if (!samples.empty()) {
    graph_->SetChannelData(0, samples.data(), samples.size());
    graph_->SetDataRange(0, static_cast<int>(samples.size()), -2000, 2000);
  }
  graph_->ShowChannel(0, !samples.empty());
  graph_->update();
}

void CTargetCalibSoundSpeed::EnableButtons(bool enable) {
  for (QPushButton* b : {capture_, clear_, download_}) b->setEnabled(enable);
}

void CTargetCalibSoundSpeed::ClearReference() {
  work_.Average().Clear();
  ShowReference();
}

void CTargetCalibSoundSpeed::Capture() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Keeps a click that arrives during the capture from starting another capture, a clear or a
  // download.
  EnableButtons(false);
  work_.Capture();
  EnableButtons(true);
  QApplication::restoreOverrideCursor();
  ShowReference();
  // With furtherCaptures at 2, the opening capture lowers the count to 1, the second to 0, and the
  // third finds 0 and queues the download: three captures in all. At -1 neither branch runs.
  if (remaining_ > 0) {
    --remaining_;
    // Queued instead of called directly, so the window can repaint and Cancel can act between
    // captures.
    QTimer::singleShot(0, this, [this] { Capture(); });
  } else if (remaining_ == 0) {
    QTimer::singleShot(0, this, [this] { Download(); });
  }
}

void CTargetCalibSoundSpeed::Download() {
  // The field's value must read as a number (an empty field counts as none given).
  double soundSpeed = 0;
  // Text that is not a number stops the download and leaves the dialog open. Blanks alone count as
  // empty and skip the check.
  if (!WindowText(FindControl(this, kIdSoundSpeed)).trimmed().isEmpty() &&
      !DdxFloat(kIdSoundSpeed, soundSpeed, DdxDirection::kFromControls))
    return;
  // A failed download has been reported by the transfer; the dialog stays open.
  if (work_.Download()) accept();
}
