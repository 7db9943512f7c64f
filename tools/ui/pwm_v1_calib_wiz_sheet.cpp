/*
 * Adjusts and tests the output of a first-generation instrument through three wizard pages that
 * share one FirstGenOutputCalibration. No timer is involved: a change on the range set or test
 * page stores its values and calls ApplyOutput with kActive at once. The range index is stored
 * when the first page is left, and the later pages take their limits, unit and test values from
 * it. Finish applies the kInactive state first, and both Finish and Cancel then pass through done,
 * which closes the calibration.
 */
#include "tools/ui/pwm_v1_calib_wiz_sheet.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdio>
#include <string>

#include "toolkit/prompt.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_controls.h"

namespace PWMV1 {

namespace {

enum : std::uint32_t {
  kIdsPwmOutputMode = 18160,
  kIdsPwmRangeSet = 18161,
  kIdsPwmTest = 18162,
  kIdsModifyValue = 18172,
  kIdsMoveSlider = 18173,
  kIdsSelectOutput = 18176,
  kIdsSetRange = 18177,
};

constexpr const char* kNoAuxSystemText =
    "The flowmeter's auxiliary system file could not be read. Please try again: the output "
    "calibration needs the flowmeter's own record.";

QString Text(std::uint32_t id) { return QString::fromUtf8(GetTranslatedString(id)); }

class CPwmCalibWizPageBase : public QWizardPage {
 public:
  explicit CPwmCalibWizPageBase(FirstGenOutputCalibration& c) : calibration_(c) {}

 protected:
  FirstGenOutputCalibration& calibration_;
};

// Output mode: the range the output is wired for.
class CPwmCalibWizPage1 : public CPwmCalibWizPageBase {
 public:
  explicit CPwmCalibWizPage1(FirstGenOutputCalibration& c) : CPwmCalibWizPageBase(c) {
    setTitle(Text(kIdsPwmOutputMode));
    setSubTitle(Text(kIdsSelectOutput));
    auto* layout = new QVBoxLayout(this);
    int index = 0;
    for (const char* name : {"4-20mA", "1-5V", "0-5V", "0-10V"}) {
      auto* radio = new QRadioButton(QString::fromLatin1(name), this);
      SetControlId(radio, 21001 + index);
      // index is raised only here, after the control id has used it: 1-5V gets control id 21002
      // and button id 1. The button id is the range index stored by validatePage.
      ranges_.addButton(radio, index++);
      layout->addWidget(radio);
    }
    layout->addStretch();
  }
  void initializePage() override {
    // An index without a button leaves nothing checked, and validatePage then stores 0.
    if (auto* b = ranges_.button(calibration_.RangeIndex())) b->setChecked(true);
  }
  bool validatePage() override {
    calibration_.SetRangeIndex(ranges_.checkedId() < 0 ? 0 : ranges_.checkedId());
    return true;
  }

 private:
  QButtonGroup ranges_;
};

// Range set: each end nudged until the meter reads the range's end.
class CPwmCalibWizPage2 : public CPwmCalibWizPageBase {
 public:
  explicit CPwmCalibWizPage2(FirstGenOutputCalibration& c) : CPwmCalibWizPageBase(c) {
    setTitle(Text(kIdsPwmRangeSet));
    setSubTitle(Text(kIdsSetRange));
    auto* layout = new QVBoxLayout(this);
    low_ = new QRadioButton(this);
    high_ = new QRadioButton(this);
    // These ids also belong to the first two range buttons of the previous page, so they are
    // unique within a page only.
    SetControlId(low_, 21001);
    SetControlId(high_, 21002);
    ends_.addButton(low_, 0);
    ends_.addButton(high_, 1);
    minimum_ = new QSpinBox(this);
    minimum_->setRange(0, 200);
    SetControlId(minimum_, 2326);
    // The maximum is edited as its distance below 5096.
    maximum_ = new QSpinBox(this);
    // The scale runs backwards: 1000 stands for a raw maximum of 4096 and -1000 for 6096, so
    // stepping up lowers the maximum.
    maximum_->setRange(-1000, 1000);
    SetControlId(maximum_, 1058);
    layout->addWidget(low_);
    layout->addWidget(minimum_);
    layout->addWidget(high_);
    layout->addWidget(maximum_);
    layout->addStretch();
    // Only a click by the operator arrives here; setChecked does not emit idClicked, which is why
    // initializePage sets which_ itself.
    connect(&ends_, &QButtonGroup::idClicked, this, [this](int id) {
      which_ = id;
      ShowSpins();
      UpdateOutput();
    });
    connect(minimum_, &QSpinBox::valueChanged, this, [this] { UpdateOutput(); });
    connect(maximum_, &QSpinBox::valueChanged, this, [this] { UpdateOutput(); });
  }
  void initializePage() override {
    // Holds back UpdateOutput while the controls are filled. Otherwise the first setValue would
    // save the new minimum together with the old content of the maximum box and send that to the
    // instrument.
    initialising_ = true;
    const OutputEnds ends = FirstGenStartingEnds(calibration_.Ends());
    calibration_.SetEnds(ends);
    minimum_->setValue(ends.minimum);
    // Turned into the distance the box edits: a raw maximum of 5000 is shown as 96, and Save turns
    // 96 back into 5000.
    maximum_->setValue(kFirstGenMaximumBase - ends.maximum);
    const OutputRange& row = calibration_.Row();
    const std::string format = GetTranslatedString(kIdsModifyValue);
    const std::string unit(row.unit);
    char text[256];
    std::snprintf(text, sizeof text, format.c_str(), row.low, unit.c_str());
    low_->setText(QString::fromUtf8(text));
    std::snprintf(text, sizeof text, format.c_str(), row.high, unit.c_str());
    high_->setText(QString::fromUtf8(text));
    which_ = 0;
    low_->setChecked(true);
    ShowSpins();
    initialising_ = false;
    // One update with both ends in place replaces those suppressed above, so the low end is output
    // as soon as the page opens.
    UpdateOutput();
  }
  bool validatePage() override { return Save(); }

 private:
  bool Save() {
    // The spin box limits keep both values, at most 200 and 6096, well inside 16 bits.
    calibration_.SetEnds({static_cast<std::int16_t>(minimum_->value()),
                          static_cast<std::int16_t>(kFirstGenMaximumBase - maximum_->value())});
    return true;
  }
  // Marks the selected end by its arrows. The other box loses only its buttons and can still be
  // typed into; its change is saved while the output stays at the selected end.
  void ShowSpins() {
    minimum_->setButtonSymbols(which_ == 0 ? QSpinBox::UpDownArrows : QSpinBox::NoButtons);
    maximum_->setButtonSymbols(which_ == 1 ? QSpinBox::UpDownArrows : QSpinBox::NoButtons);
  }
  // Saves the ends before driving, so the output already uses the edited values. The test value is
  // one extreme of the scale, 0 for the low end or 4095 for the high end.
  void UpdateOutput() {
    if (which_ < 0 || initialising_ || !Save()) return;
    calibration_.SetTestValue(which_ == 1 ? 4095 : 0);
    calibration_.ApplyOutput(FirstGenOutputCalibration::OutputState::kActive);
  }

  QButtonGroup ends_;
  QRadioButton* low_;
  QRadioButton* high_;
  QSpinBox* minimum_;
  QSpinBox* maximum_;
  // Button id of the end being output, or -1 until the page is first entered, which keeps
  // UpdateOutput idle.
  int which_ = -1;
  bool initialising_ = false;
};

// Output test: the slider across the range drives the output through the new ends.
class CPwmCalibWizPage3 : public CPwmCalibWizPageBase {
 public:
  explicit CPwmCalibWizPage3(FirstGenOutputCalibration& c) : CPwmCalibWizPageBase(c) {
    setTitle(Text(kIdsPwmTest));
    setSubTitle(Text(kIdsMoveSlider));
    auto* layout = new QVBoxLayout(this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setPageStep(1);
    SetControlId(slider_, 2331);
    value_ = new QLineEdit(this);
    value_->setReadOnly(true);
    SetControlId(value_, 1101);
    layout->addWidget(slider_);
    layout->addWidget(value_);
    layout->addStretch();
    setFinalPage(true);
    connect(slider_, &QSlider::valueChanged, this, [this] { Update(); });
  }
  void initializePage() override {
    // The slider is reset only when the range differs from the one it was set up for, so returning
    // with the same range keeps its position. The initial -1 makes the first entry set it up.
    if (calibration_.RangeIndex() != rangeIndex_) {
      rangeIndex_ = calibration_.RangeIndex();
      const OutputRange& row = calibration_.Row();
      // setRange and setValue would otherwise each run Update and drive the output on the way to
      // the final position.
      const QSignalBlocker quiet(slider_);
      slider_->setRange(row.low, row.high);
      slider_->setValue(row.low);
    }
    // Called explicitly, since the signals were blocked or the slider did not move, and the output
    // must still leave the previous page's test value.
    Update();
  }

 private:
  void Update() {
    const OutputRange& row = calibration_.Row();
    const int p = slider_->value();
    // The unit is passed with its length, so it needs no terminator.
    value_->setText(QStringLiteral("%1 %2").arg(p).arg(
        QString::fromLatin1(row.unit.data(), static_cast<int>(row.unit.size()))));
    calibration_.SetTestValue(FirstGenTestValue(p, calibration_.RangeIndex()));
    calibration_.ApplyOutput(FirstGenOutputCalibration::OutputState::kActive);
  }

  QSlider* slider_;
  QLineEdit* value_;
  int rangeIndex_ = -1;
};

}  // namespace

CPwmCalibWizSheet::CPwmCalibWizSheet(FirstGenOutputCalibration& calibration, QWidget* parent)
    : QWizard(parent), calibration_(calibration) {
  setWindowTitle(QStringLiteral("PWM/DAC Calibration"));
  setWizardStyle(QWizard::ModernStyle);
  setOption(QWizard::NoBackButtonOnStartPage, true);
  setPage(kOutputMode, new CPwmCalibWizPage1(calibration));
  setPage(kRangeSet, new CPwmCalibWizPage2(calibration));
  setPage(kOutputTest, new CPwmCalibWizPage3(calibration));
  setStartId(kOutputMode);
}

// The inactive state must be applied before QWizard::accept, because that calls done, where the
// calibration is closed.
void CPwmCalibWizSheet::accept() {
  // Finish: the tested result becomes the record the close keeps.
  calibration_.ApplyOutput(FirstGenOutputCalibration::OutputState::kInactive);
  QWizard::accept();
}

// Finish arrives here through accept and Cancel through reject, so Close runs on both ways out.
void CPwmCalibWizSheet::done(int result) {
  calibration_.Close();
  QWizard::done(result);
}

int RunFirstGenCalibrationWizard(CTargetDataMgr& data, QWidget* parent) {
  FirstGenOutputCalibration calibration(data);
  // A failed start returns before any page exists, because the pages read the range and ends from
  // the calibration.
  if (!calibration.Start()) {
    MessageBoxText(kNoAuxSystemText, MB_ICONINFORMATION);
    return 2;
  }
  // Declared after the calibration so that it is destroyed first; its pages refer to the
  // calibration.
  CPwmCalibWizSheet sheet(calibration, parent);
  return sheet.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace PWMV1
