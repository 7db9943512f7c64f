/*
 * Runs the output calibration and the aux input calibration as wizards whose pages all edit one
 * OutputCalibrationSession. RunCalibrationWizard picks the case, loads the session and shows the
 * sheet, whose 100 ms timer then calls OnTick on the current page, where the output is driven and
 * the aux input read. The session's low and high averagers are filled on those ticks, and both
 * must be full before validatePage can turn them into an aux calibration. The aux wizard also
 * routes its pages by the session's inputSource. Finishing stops the timer first and then hands
 * over to the session's Finish.
 */
#include "tools/ui/pwm_calib_wiz_sheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdio>
#include <string>

#include "comm/target_data_mgr.h"
#include "comm/unit_info.h"
#include "toolkit/prompt.h"
#include "toolkit/translated_strings.h"
#include "tools/ui/pwm_v1_calib_wiz_sheet.h"

namespace {

enum : std::uint32_t {
  kIdsDacTooOld = 18049,
  kIdsDacOutputMode = 18050,
  kIdsDacRangeSet = 18051,
  kIdsDacTest = 18052,
  kIdsPwmOutputMode = 18160,
  kIdsPwmRangeSet = 18161,
  kIdsPwmTest = 18162,
  kIdsConnectVoltmeter = 18165,
  kIdsModifyValue = 18172,
  kIdsMoveSlider = 18173,
  kIdsSelectOption = 18174,
  kIdsSelectOutput = 18176,
  kIdsSetRange = 18177,
  kIdsSupplyLevel = 18179,
  kIdsWaitStable = 18184,
  kIdsAuxWrong = 18228,
};

QString Text(std::uint32_t id) { return QString::fromUtf8(GetTranslatedString(id)); }

// Text beyond 255 bytes is cut off by snprintf. Some callers pass a translated text as the format,
// so its conversions must match the arguments in type and order, and a std::string has to be
// passed as c_str().
template <typename... Args>
QString Format(const char* format, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return QString::fromUtf8(buffer);
}

QLineEdit* ReadOnlyEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  return edit;
}

// Output mode: the range (PWM only) and whether the aux input is calibrated as well.
class CPwmCalibWizPage1 : public CPwmCalibWizPageBase {
 public:
  // The session must already be loaded, because the controls start from its values and the closing
  // Save writes them straight back.
  explicit CPwmCalibWizPage1(OutputCalibrationSession& s) : CPwmCalibWizPageBase(s) {
    setTitle(Text(s.IsDac() ? kIdsDacOutputMode : kIdsPwmOutputMode));
    setSubTitle(Text(s.IsDac() ? kIdsConnectVoltmeter : kIdsSelectOutput));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QVBoxLayout(frame);
    int index = 0;
    for (const char* name : {"4-20mA", "1-5V", "0-5V", "0-10V"}) {
      auto* radio = new QRadioButton(QString::fromLatin1(name), frame);
      // The button id doubles as the session's range index: 4-20mA is 0 and 0-10V is 3. Reordering
      // the names would change what a stored index selects.
      ranges_.addButton(radio, index++);
      frameLayout->addWidget(radio);
    }
    // Hidden for a DAC, yet the group still has a checked button, so Save goes on storing its
    // index.
    frame->setVisible(!s.IsDac());
    layout->addWidget(frame);
    calibrateAux_ = new QCheckBox(QStringLiteral("Calibrate Analog Input"), this);
    layout->addWidget(calibrateAux_);
    prompt_ = new QLabel(this);
    prompt_->setWordWrap(true);
    layout->addWidget(prompt_);
    layout->addStretch();
    // An index above 3 has no button and falls back to the first one: a stored 7 is shown as
    // 4-20mA, and the Save below writes 0 to the session.
    if (auto* b = ranges_.button(session_.RangeIndex() <= 3 ? session_.RangeIndex() : 0))
      b->setChecked(true);
    calibrateAux_->setChecked(session_.calibrateAuxInput);
    // Connected once the initial states are set, so the setChecked calls above do not run Save;
    // the single call below does it for both controls and fills the prompt.
    connect(&ranges_, &QButtonGroup::idClicked, this, [this] { Save(); });
    connect(calibrateAux_, &QCheckBox::toggled, this, [this] { Save(); });
    Save();
  }
  bool validatePage() override {
    Save();
    return true;
  }

 private:
  void Save() {
    // checkedId is -1 with nothing checked, which is stored as index 0.
    session_.SetRangeIndex(ranges_.checkedId() < 0 ? 0 : ranges_.checkedId());
    session_.calibrateAuxInput = calibrateAux_->isChecked();
    prompt_->setVisible(session_.calibrateAuxInput);
    // Row() is asked after SetRangeIndex above, so the prompt is looked up with the new index
    // already in the session.
    prompt_->setText(Text(session_.Row().promptId));
  }
  QButtonGroup ranges_;
  QCheckBox* calibrateAux_;
  QLabel* prompt_;
};

// Range set: the operator nudges each end until the meter reads the range's end.
class CPwmCalibWizPage2 : public CPwmCalibWizPageBase {
 public:
  explicit CPwmCalibWizPage2(OutputCalibrationSession& s) : CPwmCalibWizPageBase(s) {
    setTitle(Text(s.IsDac() ? kIdsDacRangeSet : kIdsPwmRangeSet));
    setSubTitle(Text(kIdsSetRange));
    auto* layout = new QVBoxLayout(this);
    low_ = new QRadioButton(this);
    high_ = new QRadioButton(this);
    // The ids 0 and 1 are the values Which and which_ work with: 0 is the low end, 1 the high end.
    ends_.addButton(low_, 0);
    ends_.addButton(high_, 1);
    minimum_ = new QSpinBox(this);
    minimum_->setRange(0, 2000);
    maximum_ = new QSpinBox(this);
    maximum_->setRange(1500, 4095);
    layout->addWidget(low_);
    layout->addWidget(minimum_);
    layout->addWidget(high_);
    layout->addWidget(maximum_);
    auxFrame_ = new QGroupBox(QStringLiteral("Aux Analog Input:"), this);
    auto* auxLayout = new QVBoxLayout(auxFrame_);
    aux_ = ReadOnlyEdit(auxFrame_);
    auxLayout->addWidget(aux_);
    layout->addWidget(auxFrame_);
    layout->addStretch();
    // Changing a spin box also selects its end, so the output follows the value being edited. The
    // connections come after setRange, which already moves the maximum from 0 to 1500.
    connect(minimum_, &QSpinBox::valueChanged, this, [this] { Which(0); });
    connect(maximum_, &QSpinBox::valueChanged, this, [this] { Which(1); });
    connect(&ends_, &QButtonGroup::idClicked, this, [this](int id) { Which(id); });
  }
  // QWizard calls this when the page is entered with Next, not when it is reached with Back, so
  // coming back from the test page keeps the samples and the selected end.
  void initializePage() override {
    const OutputEnds ends = StartingOutputEnds(session_.Ends(), session_.inputSource);
    session_.SetEnds(ends);
    // setValue clamps to the spin box's range: an end of 5000 would be shown as 4095, and the next
    // tick stores the shown value in the session.
    minimum_->setValue(ends.minimum);
    maximum_->setValue(ends.maximum);
    const OutputRange& row = session_.Row();
    const std::string format = GetTranslatedString(kIdsModifyValue);
    // The copy gives %s the terminated string it needs.
    const std::string unit(row.unit);
    low_->setText(Format(format.c_str(), row.low, unit.c_str()));
    high_->setText(Format(format.c_str(), row.high, unit.c_str()));
    auxFrame_->setVisible(session_.calibrateAuxInput);
    // Each pass measures afresh: readings of an earlier pass would bias the points.
    session_.lowSamples.Reset();
    session_.highSamples.Reset();
    // Must come last: the setValue calls above can signal a change and leave the maximum selected.
    Which(0);
  }
  // Stores both ends, drives the selected one and adds one reading to that end's averager alone.
  // The other averager stands still meanwhile, so each end has to stay selected until its averager
  // is full if the aux input is to be calibrated.
  void OnTick() override {
    session_.SetEnds({static_cast<std::int16_t>(minimum_->value()),
                      static_cast<std::int16_t>(maximum_->value())});
    const OutputEnds ends = session_.Ends();
    session_.SetOutputRaw(which_ ? ends.maximum : ends.minimum);
    SampleAverager& averager = which_ ? session_.highSamples : session_.lowSamples;
    averager.Add(session_.AuxInputCounts());
    aux_->setText(Format("%.1f", averager.Mean()));
  }
  // The aux calibration needs both averagers full and a result from AuxCalibrationFromOutput.
  // Failing either, the operator gets a message and the aux part is switched off, but the page is
  // still left: the output calibration goes on alone and the test page hides its aux field.
  bool validatePage() override {
    if (!session_.calibrateAuxInput) return true;
    const bool enough = session_.lowSamples.IsFull() && session_.highSamples.IsFull();
    const auto aux = enough
                         ? AuxCalibrationFromOutput(session_.lowSamples.Mean(),
                                                    session_.highSamples.Mean(), session_.Output())
                         : std::nullopt;
    if (aux) {
      session_.SetAuxCalibration(*aux, OutputCalibrationSession::ZeroClamp::kKeep);
    } else {
      MessageBoxById(kIdsAuxWrong, MB_ICONINFORMATION);
      session_.calibrateAuxInput = false;
    }
    return true;
  }

 private:
  void Which(int which) {
    which_ = which;
    // setChecked does not emit idClicked, so this cannot call Which again through the connection.
    if (auto* b = ends_.button(which)) b->setChecked(true);
  }
  QButtonGroup ends_;
  QRadioButton* low_;
  QRadioButton* high_;
  QSpinBox* minimum_;
  QSpinBox* maximum_;
  QGroupBox* auxFrame_;
  QLineEdit* aux_;
  // Index of the end being driven and sampled, kept equal to the checked id in ends_.
  int which_ = 0;
};

// Output test: the slider across the range drives the output through the new ends.
class CPwmCalibWizPage3 : public CPwmCalibWizPageBase {
 public:
  explicit CPwmCalibWizPage3(OutputCalibrationSession& s) : CPwmCalibWizPageBase(s) {
    setTitle(Text(s.IsDac() ? kIdsDacTest : kIdsPwmTest));
    setSubTitle(Text(kIdsMoveSlider));
    auto* layout = new QVBoxLayout(this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setPageStep(1);
    value_ = ReadOnlyEdit(this);
    auxFrame_ = new QGroupBox(QStringLiteral("Aux Analog Input:"), this);
    auto* auxLayout = new QVBoxLayout(auxFrame_);
    aux_ = ReadOnlyEdit(auxFrame_);
    auxLayout->addWidget(aux_);
    layout->addWidget(slider_);
    layout->addWidget(value_);
    layout->addWidget(auxFrame_);
    layout->addStretch();
    setFinalPage(true);
  }
  void initializePage() override {
    const OutputRange& row = session_.Row();
    // The slider counts whole units of the range itself, not raw output values; OnTick does the
    // conversion.
    slider_->setRange(row.low, row.high);
    slider_->setValue(row.low);
    auxFrame_->setVisible(session_.calibrateAuxInput);
  }
  // The slider is polled here rather than connected, so a move reaches the output at the next
  // tick, within about 100 ms. The position becomes a raw value through the range row and the ends
  // set on the previous page.
  void OnTick() override {
    const OutputRange& row = session_.Row();
    const std::string unit(row.unit);
    const int p = slider_->value();
    value_->setText(Format("%d %s", p, unit.c_str()));
    session_.SetOutputRaw(OutputRawForPosition(p, row, session_.Ends()));
    if (session_.calibrateAuxInput)
      aux_->setText(Format(
          "%.2f %s", AuxReading(session_.AuxInputCounts(), session_.AuxMin(), session_.AuxMax()),
          unit.c_str()));
  }

 private:
  QSlider* slider_;
  QLineEdit* value_;
  QGroupBox* auxFrame_;
  QLineEdit* aux_;
};

// Aux input wizard, page 1: what feeds the input.
class CAuxInCalibWizPage1 : public CPwmCalibWizPageBase {
 public:
  explicit CAuxInCalibWizPage1(OutputCalibrationSession& s) : CPwmCalibWizPageBase(s) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("This procedure will calibrate the Aux Analog Input"), this));
    auto* note = new QLabel(QStringLiteral("*** Please note that if this method is used alone, the "
                                           "4-20 mA output will not be calibrated"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    // Dialog order; the ids are the source codes.
    const std::pair<const char*, int> sources[] = {{"External Voltage Source", 0},
                                                   {"External 4-20mA (with 500Ohm resistor)", 1},
                                                   {"Loopback from Control Output", 2}};
    for (const auto& [name, code] : sources) {
      auto* radio = new QRadioButton(QString::fromLatin1(name), this);
      sources_.addButton(radio, code);
      layout->addWidget(radio);
    }
    layout->addStretch();
    // The same -1 that checkedId gives with nothing checked, so no source from earlier use counts
    // as chosen.
    session_.inputSource = -1;
  }
  // Keeps the operator on the page until a source is picked, since the later pages branch on the
  // code: 1 switches their texts to mA and 2 selects the loop-back.
  bool validatePage() override {
    session_.inputSource = sources_.checkedId();
    if (session_.inputSource >= 0) return true;
    MessageBoxById(kIdsSelectOption, MB_ICONINFORMATION, this);
    return false;
  }

 private:
  QButtonGroup sources_;
};

// The two known levels the aux input is calibrated at.
enum class AuxLevel : bool { kHigh = false, kLow = true };

// Aux input wizard, page 2: one known level, averaged once it has settled.
class CAuxInCalibWizPage2 : public CPwmCalibWizPageBase {
 public:
  // One class serves both points: lowPoint_ picks the raw output, the level asked for and the
  // averager, and the instance for the high point also computes the result.
  CAuxInCalibWizPage2(OutputCalibrationSession& s, AuxLevel level)
      : CPwmCalibWizPageBase(s), lowPoint_(level == AuxLevel::kLow) {
    auto* layout = new QVBoxLayout(this);
    instructions_ = new QLabel(this);
    instructions_->setWordWrap(true);
    layout->addWidget(instructions_);
    layout->addWidget(new QLabel(QStringLiteral("Aux Analog Input:"), this));
    reading_ = ReadOnlyEdit(this);
    layout->addWidget(reading_);
    layout->addStretch();
  }
  void initializePage() override {
    // In loop-back the control output feeds the input, so there is no level to ask the operator
    // for, only a wait.
    if (session_.inputSource == 2) {
      instructions_->setText(Text(kIdsWaitStable));
    } else {
      const bool mA = session_.inputSource == 1;
      // The levels of both sources agree at the input: through the 500 Ohm resistor named on the
      // first page, 4 mA gives 2 V and 20 mA gives 10 V.
      const double level = lowPoint_ ? (mA ? 4 : 2) : (mA ? 20 : 10);
      instructions_->setText(Format(GetTranslatedString(kIdsSupplyLevel), level, mA ? "mA" : "V"));
    }
    // Only this page's own averager is emptied. Resetting both would lose the low point when the
    // high page opens.
    Averager().Reset();
    ticks_ = 0;
    reading_->clear();
    // Sent at once rather than at the first tick, so the level has the whole of the dropped ticks
    // to settle.
    session_.SetOutputRaw(Raw());
  }
  void OnTick() override {
    session_.SetOutputRaw(Raw());
    // The first readings after the level changed are dropped.
    if (ticks_++ < 4) return;
    // ticks_ counts from 0, so ticks 0 to 3 returned above and averaging starts with the fifth,
    // roughly half a second after the page opens.
    Averager().Add(session_.AuxInputCounts());
    reading_->setText(Format("%.0f +/-%.1f", Averager().Mean(), Averager().StandardError()));
  }
  bool validatePage() override {
    // Only one of the two points exists when the low page is left; the calculation waits for the
    // high page.
    if (lowPoint_) return true;
    const bool enough = session_.lowSamples.IsFull() && session_.highSamples.IsFull();
    const auto aux =
        enough ? AuxCalibrationFromPoints(session_.lowSamples.Mean(), session_.highSamples.Mean(),
                                          session_.inputSource)
               : std::nullopt;
    // Without two full averagers or a usable result the flag is cleared after the message, and the
    // wizard still moves on to its last page.
    if (aux) {
      session_.SetAuxCalibration(*aux, OutputCalibrationSession::ZeroClamp::kSet);
    } else {
      MessageBoxById(kIdsAuxWrong, MB_ICONINFORMATION);
      session_.calibrateAuxInput = false;
    }
    return true;
  }

 private:
  int Raw() const { return lowPoint_ ? kLoopBackLowRaw : kLoopBackHighRaw; }
  // Both pages write to the session's averagers and keep no samples of their own, which is how the
  // high page can read the low mean.
  SampleAverager& Averager() { return lowPoint_ ? session_.lowSamples : session_.highSamples; }
  bool lowPoint_;
  QLabel* instructions_;
  QLineEdit* reading_;
  int ticks_ = 0;
};

// Aux input wizard, last page: the new calibration read back, against the external source
// or through the loop-back with a slider.
// What the last page reads the new calibration against.
enum class AuxCheck : bool { kExternalSource = false, kLoopBack = true };

// Installed twice in the sheet, once for each AuxCheck, and only one of the two is reached in a
// run. The slider exists only in the loop-back instance.
class CAuxInCalibWizPage3 : public CPwmCalibWizPageBase {
 public:
  CAuxInCalibWizPage3(OutputCalibrationSession& s, AuxCheck check)
      : CPwmCalibWizPageBase(s), loopBack_(check == AuxCheck::kLoopBack) {
    auto* layout = new QVBoxLayout(this);
    if (loopBack_) {
      slider_ = new QSlider(Qt::Horizontal, this);
      slider_->setRange(0, 10);
      slider_->setPageStep(1);
      layout->addWidget(
          new QLabel(QStringLiteral("0V                5V                10V"), this));
      layout->addWidget(slider_);
    } else {
      auto* text = new QLabel(
          QStringLiteral(
              "Please verify that the value supplied externally matches the value below"),
          this);
      text->setWordWrap(true);
      layout->addWidget(text);
    }
    layout->addWidget(new QLabel(QStringLiteral("Aux Analog Input:"), this));
    reading_ = ReadOnlyEdit(this);
    layout->addWidget(reading_);
    layout->addStretch();
    setFinalPage(true);
  }
  // By default QWizard goes on to the next higher id, which would lead from kAuxCheck into
  // kAuxLoopBack.
  int nextId() const override { return -1; }
  void initializePage() override {
    // slider_ is null when checking against an external source.
    if (slider_) slider_->setValue(0);
  }
  void OnTick() override {
    if (loopBack_) {
      // Multiplying before dividing keeps the integer steps: position 5 gives 20475 / 10 = 2047
      // and position 10 gives 4095, while 5 / 10 first would give 0.
      session_.SetOutputRaw(slider_->value() * 4095 / 10);
      const int r = session_.AuxInputCounts();
      // Zero counts are shown as 0 V directly, without going through the calibration's ends.
      const double v = r == 0 ? 0.0 : AuxReading(r, session_.AuxMin(), session_.AuxMax());
      reading_->setText(Format("%.2f %s", v, "V"));
      return;
    }
    session_.RequestAuxInput();
    // The result is optional; without a value the field shows N/A. The source code decides whether
    // the number is labelled mA or V.
    const auto v = AuxCheckReading(session_.AuxInputCounts(), session_.AuxMin(), session_.AuxMax(),
                                   session_.inputSource);
    reading_->setText(v ? Format("%.2f %s", *v, session_.inputSource == 1 ? "mA" : "V")
                        : QStringLiteral("N/A"));
  }

 private:
  bool loopBack_;
  QSlider* slider_ = nullptr;
  QLineEdit* reading_;
};

// Differs from the low page only in where it leads: source 2 jumps over kAuxCheck to the slider
// page, the other sources go to the external check.
class CAuxInHighPage : public CAuxInCalibWizPage2 {
 public:
  using CAuxInCalibWizPage2::CAuxInCalibWizPage2;
  int nextId() const override {
    return session_.inputSource == 2 ? CPwmCalibWizSheet::kAuxLoopBack
                                     : CPwmCalibWizSheet::kAuxCheck;
  }
};

}  // namespace

// Builds only the pages of the given kind. setPage hands each page to the wizard, which deletes
// it, while the session is merely referenced. The page constructors already read and write the
// session here, before the sheet is shown.
CPwmCalibWizSheet::CPwmCalibWizSheet(OutputCalibrationSession& session, CalibrationKind kind,
                                     QWidget* parent)
    : QWizard(parent), session_(session) {
  setWindowTitle(kind == CalibrationKind::kAuxInput ? QStringLiteral("Aux In Calibration")
                                                    : QStringLiteral("PWM/DAC Calibration"));
  setOption(QWizard::NoBackButtonOnStartPage, true);
  if (kind == CalibrationKind::kAuxInput) {
    setWizardStyle(QWizard::ClassicStyle);
    setPage(kAuxSource, new CAuxInCalibWizPage1(session));
    setPage(kAuxLow, new CAuxInCalibWizPage2(session, AuxLevel::kLow));
    setPage(kAuxHigh, new CAuxInHighPage(session, AuxLevel::kHigh));
    setPage(kAuxCheck, new CAuxInCalibWizPage3(session, AuxCheck::kExternalSource));
    setPage(kAuxLoopBack, new CAuxInCalibWizPage3(session, AuxCheck::kLoopBack));
    setStartId(kAuxSource);
  } else {
    setWizardStyle(QWizard::ModernStyle);
    setPage(kOutputMode, new CPwmCalibWizPage1(session));
    setPage(kRangeSet, new CPwmCalibWizPage2(session));
    setPage(kOutputTest, new CPwmCalibWizPage3(session));
    setStartId(kOutputMode);
  }
  // The pages depend on this interval: the settling time on the aux pages is counted in ticks, so
  // changing it changes how long they wait.
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &CPwmCalibWizSheet::Tick);
  timer_.start();
}

void CPwmCalibWizSheet::Tick() {
  // With no current page the cast gives null and the tick does nothing.
  if (auto* page = dynamic_cast<CPwmCalibWizPageBase*>(currentPage())) page->OnTick();
}

void CPwmCalibWizSheet::accept() {
  // Stopped first, so that no tick can drive the output or change the session while Finish works.
  timer_.stop();
  // The result is only kept for Downloaded(); the sheet closes either way.
  downloaded_ = session_.Finish();
  QWizard::accept();
}

// The refused cases return before a session exists. A first-generation instrument goes to its own
// wizard, which returns the same codes 1 and 2.
int RunCalibrationWizard(CTargetDataMgr& data, CalibrationKind kind, QWidget* parent) {
  switch (ChooseCalibrationWizard(kind, data.GetUnitInfo())) {
    case CalibrationWizardChoice::kNoCommunication:
      MessageBoxText(
          "No communication with the instrument: the calibration needs a connected instrument.",
          MB_ICONINFORMATION);
      return 2;
    case CalibrationWizardChoice::kDacNotAvailable: MessageBoxById(kIdsDacTooOld); return 2;
    case CalibrationWizardChoice::kFirstGeneration:
      return PWMV1::RunFirstGenCalibrationWizard(data, parent);
    case CalibrationWizardChoice::kRun: break;
  }
  OutputCalibrationSession session(data, kind);
  // Has to precede the sheet, whose first page copies the session's values into its controls as it
  // is constructed.
  session.LoadHardwareConfig();
  // Declared after the session and so destroyed before it, as the sheet and its pages hold
  // references to it.
  CPwmCalibWizSheet sheet(session, kind, parent);
  // exec gives 0 for a cancel, which becomes 2, the same code as a refusal.
  return sheet.exec() == QDialog::Accepted ? 1 : 2;
}
