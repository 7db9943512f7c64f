#include "tools/ui/target_test_freq_out.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "toolkit/prompt.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

enum : std::uint32_t { kIdsSystemCalibrationMissing = 18241 };

// The arrows keep to 1 .. 25 kHz; a typed value is taken as it is (0 is then refused).
class FrequencySpin : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  void stepBy(int steps) override {
    setValue(std::clamp(value() + steps, FrequencyOutTest::kMinKHz, FrequencyOutTest::kMaxKHz));
  }

 protected:
  StepEnabled stepEnabled() const override {
    StepEnabled enabled = StepNone;
    if (value() > FrequencyOutTest::kMinKHz) enabled |= StepDownEnabled;
    if (value() < FrequencyOutTest::kMaxKHz) enabled |= StepUpEnabled;
    return enabled;
  }
};

}  // namespace

CTargetTestFreqOut::CTargetTestFreqOut(CTargetDataMgr& target, QWidget* parent)
    : QDialog(parent), test_(target) {
  setWindowTitle(QStringLiteral("Frequency Out Test"));
  setMinimumWidth(260);  // room for the caption
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Freq (KHz):"), this));
  frequency_ = new FrequencySpin(this);
  frequency_->setRange(0, 25000);
  frequency_->setValue(FrequencyOutTest::kStartKHz);
  SetControlId(frequency_, kIdFrequency);
  row->addWidget(frequency_);
  layout->addLayout(row);
  auto* close = new QPushButton(QStringLiteral("OK"), this);
  SetControlId(close, kIdCancel);
  close->setDefault(true);
  layout->addWidget(close, 0, Qt::AlignRight);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  started_ = test_.Start();
  if (!started_) {
    MessageBoxById(kIdsSystemCalibrationMissing, MB_ICONINFORMATION);
    QTimer::singleShot(0, this, &QDialog::reject);
    return;
  }
  connect(frequency_, &QSpinBox::valueChanged, this, [this] { Update(); });
}

void CTargetTestFreqOut::Update() {
  // A frequency without a period (0) is refused; the output keeps its frequency.
  if (!test_.SetFrequency(frequency_->value())) QApplication::beep();
}

void CTargetTestFreqOut::done(int result) {
  if (test_.Running()) {
    try {
      test_.Stop(FrequencyOutTest::RecordDownload::kDownload);
    } catch (const std::exception& e) {
      MessageBoxText(e.what(), MB_ICONINFORMATION);
    }
  }
  QDialog::done(result);
}

void RunFrequencyOutTest(CTargetDataMgr& data, QWidget* parent) {
  CTargetTestFreqOut dialog(data, parent);
  dialog.exec();
}
