/*
 * Builds and runs the set-up wizard as a QWizard whose pages are thin frames, each creating its
 * real step on first display and storing it in the sheet's steps_ array. Next and Finish reach a
 * step through validatePage, the custom Back button through GoBack, and either can keep the wizard
 * where it is. Steps pass values on through the data set: step 1 stores the unit system, and steps
 * 2 and 3 convert their values to it. Because a step is built once, a later change of units
 * reaches it through OnSetActive, run after each page change.
 */
#include "plugins/fixed/ui/wizard_sheet.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

#include "comm/instrument_files.h"
#include "plugins/fixed/engineering_units.h"
#include "plugins/fixed/fixed_host.h"
#include "plugins/fixed/fixed_messages.h"
#include "plugins/fixed/property_database.h"
#include "plugins/fixed/ui/config_page_basic.h"
#include "plugins/fixed/ui/fixed_combos.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"

namespace {

namespace sr = setup_record;
using namespace setup_controls;

constexpr int kCommText = 1010;
constexpr int kCommButton = 1009;
// Steps 1 and 4 both number their radio buttons from here, so a lookup has to start from the page
// itself, as FindControl(this, ...) does.
constexpr int kFirstRadio = 21001;
constexpr int kFrequency = 1029;
constexpr int kTxWaveform = 1011;
constexpr int kMaxFlow = 2066;
constexpr int kTxWaveformFile = kTransmitWaveformFile.id;

QString StepTitle(int step) {
  return QString("Fixed Transducer Easy Setup (Step %1 of 4)").arg(step);
}

// Ids follow the order of `texts`: {"None", "PWM", "Freq"} become 21001, 21002 and 21003. A caller
// that exchanges the group by its first id relies on that order.
void AddRadios(CFixedPage& page, QGroupBox* group, std::initializer_list<const char*> texts) {
  auto* layout = new QVBoxLayout(group);
  int id = kFirstRadio;
  for (const char* text : texts) {
    auto* radio = new QRadioButton(text, group);
    SetControlId(radio, id++);
    layout->addWidget(radio);
  }
  (void)page;
}

// Each unit value carries the code of the units it is shown in: the values are converted
// to the chosen system before the step shows them.
void ShowInCurrentUnits(CFixedPage& page, SectionView& setup,
                        std::initializer_list<std::size_t> fields) {
  // 1 selects metric; any other stored value, 0 included, counts as English.
  const bool metric = setup.U16(sr::kUnitSystem) == 1;
  for (std::size_t at : fields) {
    UnitValue value = setup.Unit(at);
    // Whatever is not of the length kind is taken to be a speed, so `fields` may name lengths and
    // speeds only. With unit system 1, a spacing held in inches gets the millimetre target and a
    // sound speed in feet per second the metres-per-second one.
    const bool length = (value.code & unit_code::kKindMask) == unit_code::kLengthKind;
    const std::uint32_t target =
        length ? (metric ? unit_code::kMillimetres : unit_code::kInches)
               : (metric ? unit_code::kMetresPerSecond : unit_code::kFeetPerSecond);
    // A value already in the target unit is not written back, so showing it again adds no
    // rounding.
    if (value.code != target) setup.SetUnit(at, ConvertTo(value, target));
  }
  (void)page;
}

// The wizard's frame around a step, which makes the step the first time it is shown.
class WizardFrame : public QWizardPage {
 public:
  WizardFrame(QString title, QString subtitle, std::function<CWizardStep*()> make,
              CWizardStep** made)
      : make_(std::move(make)), made_(made) {
    setTitle(title);
    setSubTitle(subtitle);
    new QVBoxLayout(this);
  }
  // The step is created without a parent; addWidget hands it to the frame, which then owns it. The
  // pointer also lands in the sheet through made_, which is how the sheet reaches the step.
  void initializePage() override {
    if (*made_) return;
    *made_ = make_();
    layout()->addWidget(*made_);
    (*made_)->InitPage();
  }
  // QWizard calls this for Next and Finish, and false keeps the page. A frame whose step was not
  // made has nothing to save and lets the wizard pass.
  bool validatePage() override { return !*made_ || (*made_)->OnWizardNext(); }

 private:
  std::function<CWizardStep*()> make_;
  // A slot in the sheet's steps_ array, not owned; a null in it means the step has not been shown
  // yet.
  CWizardStep** made_;
};

}  // namespace

// object_ stays null when there is no factory, the call fails or it yields no object, so users
// test the holder before get(). The static_cast is unchecked: `type` has to name the interface T,
// as kQuorinLinkObjComm does for IQuorinLinkObjComm.
template <class T>
HostObject<T>::HostObject(QuorinLinkObjType type) {
  QuorinLinkCreateObjFn* factory = HostObjectFactory();
  if (!factory) return;
  IQuorinLinkObjBase* object = nullptr;
  if (factory(type, &object) == S_OK && object) object_ = static_cast<T*>(object);
}

// The constructor's body is in this source, not in the header, so an interface held by a
// HostObject elsewhere needs an instantiation here to link.
template class HostObject<IQuorinLinkObjComm>;
template class HostObject<IQuorinLinkObjTxWaveform>;

CWizardStep::CWizardStep(IQuorinHmiData* dataSet, QWidget* parent, QString title, QString subtitle)
    : CFixedPage(dataSet, parent, ParseFailure::kBeep, ApplyRule::kNothing),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)) {}

// ---- step 1 ----

CQuorinWizardPageIntroduction::CQuorinWizardPageIntroduction(IQuorinHmiData* dataSet,
                                                             QWidget* parent)
    : CWizardStep(dataSet, parent, StepTitle(1), "Communication Status and Unit Selection"),
      comm_(kQuorinLinkObjComm) {
  AddText(kCommText, "Unable to communicate with the quorin module");
  AddButton(kCommButton, "Initialize Comm Port...");
  AddRadios(*this, AddGroup(0, "Units"), {"English", "Metric"});
  connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  connect(FindControlAs<QPushButton>(this, kCommButton), &QPushButton::clicked, this, [this] {
    if (comm_) comm_.get()->SetupConnection();
  });
}

// Polls four times a second, starting once the controls that OnTimer looks up exist.
void CQuorinWizardPageIntroduction::InitControls() { timer_.start(250); }

bool CQuorinWizardPageIntroduction::Communicating() const {
  // Without the program's communication object the module counts as not answering.
  return comm_ && comm_.get()->IsDisconnected() == 0;
}

// Each tick brings the text and the button back in line with the connection; the button is enabled
// just while the module does not answer.
void CQuorinWizardPageIntroduction::OnTimer() {
  const bool ok = Communicating();
  SetWindowText(FindControl(this, kCommText), ok ? "Communication with module OK"
                                                 : "Unable to communicate with the quorin module.");
  EnableControl(FindControl(this, kCommButton), !ok);
}

// The control argument is ignored because the unit choice is the one value exchanged here.
bool CQuorinWizardPageIntroduction::ExchangeData(DdxDirection direction, int) {
  const bool save = direction == DdxDirection::kFromControls;
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  int units = setup.U16(sr::kUnitSystem);
  if (!DdxRadio(kFirstRadio, units, direction)) return false;
  // A negative index leaves the stored system alone; cast to 16 bits, -1 would be stored as 65535.
  if (save && units >= 0) setup.SetU16(sr::kUnitSystem, static_cast<std::uint16_t>(units));
  return true;
}

bool CQuorinWizardPageIntroduction::OnWizardNext() {
  // Asked afresh, not taken from the last tick. While the module does not answer, nothing is saved
  // and the wizard stays on step 1.
  if (!Communicating()) {
    ShowTextMessage("Please make sure you can communicate with the module before proceeding", MB_OK,
                    this);
    return false;
  }
  return ExchangeData(DdxDirection::kFromControls, kAllControls);
}

// ---- step 2 ----

CQuorinWizardPageTransducer::CQuorinWizardPageTransducer(IQuorinHmiData* dataSet, QWidget* parent)
    : CWizardStep(dataSet, parent, StepTitle(2), "Transducer Selection and Configuration"),
      waveform_(kQuorinLinkObjTxWaveform),
      database_(ProcessPropertyDatabase()) {
  AddCombo(kTransducer, "Type:");
  AddCombo(kMount, "Mount:");
  AddEdit(kSpacing, "Spacing:", "!d");
  AddEdit(kDiameter, "Inside Diameter:", "!d");
  AddEdit(kFrequency, "Frequency:", "KHz", EditSpin::kWithSpin);
  AddText(0,
          "A Tx Waveform will be created. You may view/edit this waveform by clicking the button "
          "below.");
  AddButton(kTxWaveform, "Tx Waveform...");
}

// The order matters. The database is loaded before the transducer combo is filled from it, the
// combos are filled before ExchangeData selects in them, and units are converted before the values
// are shown. The handlers are connected last, so this filling does not set off
// ShowTransducerChoice through currentIndexChanged.
void CQuorinWizardPageTransducer::InitControls() {
  database_.EnsureLoaded();
  Spins().AddSpinInt(kFrequency, 0, 0, 100);
  FillMountCombo(FindControlAs<QComboBox>(this, kMount));
  FillTransducerCombo(FindControlAs<QComboBox>(this, kTransducer), database_);
  // Works from the stored frequency, not from the edit, so it can run before the controls are
  // filled.
  RefreshWaveform(WaveformRequest::kAutomatic);
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  ShowInCurrentUnits(*this, setup, {sr::kTransducerSpacing, sr::kInsideDiameter});
  ExchangeData(DdxDirection::kToControls, kAllControls);
  ShowTransducerChoice(*this, database_, setup);
  connect(FindControlAs<QComboBox>(this, kTransducer), &QComboBox::currentIndexChanged, this,
          [this] {
            SectionView s = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
            ShowTransducerChoice(*this, database_, s);
          });
  connect(FindControlAs<QPushButton>(this, kTxWaveform), &QPushButton::clicked, this,
          [this] { OnTxWaveform(); });
}

void CQuorinWizardPageTransducer::OnSetActive() {
  // The units may have changed on the first step.
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  // InitControls converts once, when the step is made. Going back to step 1 and switching from
  // English to Metric is caught here, before the base class activates the page.
  ConvertShownUnitValues(*this, setup);
  CFixedPage::OnSetActive();
}

bool CQuorinWizardPageTransducer::ExchangeData(DdxDirection direction, int control) {
  const bool save = direction == DdxDirection::kFromControls;
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  // A transducer row that fails ends the exchange before the frequency is touched.
  if (!ExchangeTransducerRows(*this, setup, control, direction)) return false;
  if (Includes(control, kFrequency)) {
    auto khz = static_cast<std::int32_t>(setup.U32(sr::kFrequencyKhz));
    // A stored frequency of 0, or one that reads as negative when signed (0xFFFFFFFF is -1), shows
    // as an empty edit. When saving, the edit is read whatever was stored.
    if (!save && khz <= 0) {
      SetWindowText(FindControl(this, kFrequency), QString());
    } else {
      if (!DdxInt<std::int32_t>(kFrequency, khz, direction)) return false;
      if (save) setup.SetU32(sr::kFrequencyKhz, static_cast<std::uint32_t>(khz));
    }
  }
  return true;
}

void CQuorinWizardPageTransducer::RefreshWaveform(WaveformRequest request) {
  if (!waveform_) return;
  const auto khz = static_cast<std::int32_t>(
      AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate).U32(sr::kFrequencyKhz));
  // madeFor_ starts at -1 and holds the frequency last requested. A second request for 1000 after
  // one for 1000 returns here, so a waveform edited in between is not overwritten by a fresh one.
  if (khz <= 0 || khz == madeFor_) return;
  // The instrument's own waveform is replaced only on the operator's request.
  if (request == WaveformRequest::kAutomatic && Data()->FindSection(kTxWaveformFile)) return;
  // Set after the automatic return above, so a frequency skipped because a waveform exists is
  // still made when the operator asks.
  madeFor_ = khz;
  if (FlashFileRecord* record = waveform_.get()->CreateTxWaveform(khz))
    Data()->SetSection(record, SectionCheck::kKeep);
}

// Saving the frequency edit first lets RefreshWaveform, which reads the data set, see a number
// just typed; a rejected entry ends the click. A null answer from the waveform editor leaves the
// stored waveform in place.
void CQuorinWizardPageTransducer::OnTxWaveform() {
  if (!ExchangeData(DdxDirection::kFromControls, kFrequency)) return;
  if (!waveform_) return;
  RefreshWaveform(WaveformRequest::kByOperator);
  if (FlashFileRecord* edited =
          waveform_.get()->EditTxWaveform(Data()->FindSection(kTxWaveformFile)))
    Data()->SetSection(edited, SectionCheck::kKeep);
}

// ---- step 3 ----

CQuorinWizardPageFluid::CQuorinWizardPageFluid(IQuorinHmiData* dataSet, QWidget* parent)
    : CWizardStep(dataSet, parent, StepTitle(3), "Fluid Properties"),
      database_(ProcessPropertyDatabase()) {
  AddCombo(kFluid, "Fluid Type:");
  AddEdit(kSoundSpeed, "Fluid SoundSpeed:", "!v");
  AddEdit(kViscosity, "Abs. Viscosity:", "cp");
  AddEdit(kGravity, "Spec. Gravity:");
}

// Follows the order of step 2 for the same reasons. The sound speed is the one value converted;
// viscosity stays in cp under either unit system.
void CQuorinWizardPageFluid::InitControls() {
  database_.EnsureLoaded();
  FillFluidCombo(FindControlAs<QComboBox>(this, kFluid), database_);
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  ShowInCurrentUnits(*this, setup, {sr::kFluidSoundSpeed});
  ExchangeData(DdxDirection::kToControls, kAllControls);
  ShowFluidChoice(*this, database_, setup);
  connect(FindControlAs<QComboBox>(this, kFluid), &QComboBox::currentIndexChanged, this, [this] {
    SectionView s = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
    ShowFluidChoice(*this, database_, s);
  });
}

void CQuorinWizardPageFluid::OnSetActive() {
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  ConvertShownUnitValues(*this, setup);
  CFixedPage::OnSetActive();
}

bool CQuorinWizardPageFluid::ExchangeData(DdxDirection direction, int control) {
  SectionView setup = AccessSection<CUserDataSection>(Data(), SectionAccess::kCreate);
  return ExchangeFluidRows(*this, setup, control, direction);
}

// ---- step 4 ----

CQuorinWizardPageFlow::CQuorinWizardPageFlow(IQuorinHmiData* dataSet, QWidget* parent)
    : CWizardStep(dataSet, parent, StepTitle(4), "Max Flow and Output Selection") {
  AddEdit(kMaxFlow, "Maximum Flow Rate:", "!f");
  AddRadios(*this, AddGroup(0, "Analog Outpup Mode:"), {"None", "PWM", "Freq"});
}

bool CQuorinWizardPageFlow::ExchangeData(DdxDirection direction, int control) {
  const bool save = direction == DdxDirection::kFromControls;
  // Opened as existing, whereas the other steps create their section when they access it.
  SectionView config = AccessSection<CSysConfigSection>(Data(), SectionAccess::kExisting);
  if (!Includes(control, kMaxFlow)) return true;
  float maxFlow = config.F32(measurement_config::kMaxFlow);
  // A rejected entry returns before SetF32, so the stored maximum stays and Finish keeps the page
  // open.
  if (!DdxPositive(kMaxFlow, maxFlow, 0, direction)) return false;
  if (save) config.SetF32(measurement_config::kMaxFlow, maxFlow);
  return true;
}

// ---- the sheet ----

CQuorinWizardSheet::CQuorinWizardSheet(IQuorinHmiData* dataSet, QWidget* owner)
    : QWizard(owner), data_(dataSet) {
  setWizardStyle(QWizard::ModernStyle);
  // Qt then leaves a page as it is when the operator goes back, instead of resetting it, which
  // suits steps that are built once.
  setOption(QWizard::IndependentPages);
  setOption(QWizard::HaveCustomButton1);
  setButtonText(QWizard::CustomButton1, "< Back");
  // Qt's own Back button is left out because it goes back without asking the page; the custom one
  // runs GoBack, where a step may refuse.
  setButtonLayout({QWizard::Stretch, QWizard::CustomButton1, QWizard::NextButton,
                   QWizard::FinishButton, QWizard::CancelButton});
  connect(this, &QWizard::customButtonClicked, this, [this](int which) {
    if (which == QWizard::CustomButton1) GoBack();
  });
  // These run later, from WizardFrame::initializePage, and read data_ through the captured sheet
  // at that time.
  const std::array<std::function<CWizardStep*()>, 4> makers = {
      [this] { return new CQuorinWizardPageIntroduction(data_); },
      [this] { return new CQuorinWizardPageTransducer(data_); },
      [this] { return new CQuorinWizardPageFluid(data_); },
      [this] { return new CQuorinWizardPageFlow(data_); },
  };
  const char* subtitles[] = {"Communication Status and Unit Selection",
                             "Transducer Selection and Configuration", "Fluid Properties",
                             "Max Flow and Output Selection"};
  // addPage numbers the pages from 0 in order, so a page id is also the index into steps_. Step
  // lookups by currentId depend on this.
  for (int i = 0; i < 4; ++i)
    addPage(new WizardFrame(StepTitle(i + 1), subtitles[i], makers[i], &steps_[i]));
  // On a page's first display Qt runs initializePage before this signal, so the step exists and
  // gets OnSetActive after InitPage. The id is -1 when no page is current.
  connect(this, &QWizard::currentIdChanged, this, [this](int id) {
    button(QWizard::CustomButton1)->setEnabled(id > 0);
    if (id >= 0 && steps_[id]) steps_[id]->OnSetActive();
  });
}

CWizardStep* CQuorinWizardSheet::Step(int index) const {
  return index >= 0 && index < 4 ? steps_[static_cast<std::size_t>(index)] : nullptr;
}

void CQuorinWizardSheet::GoBack() {
  CWizardStep* step = Step(currentId());
  // Page 0 and "no page" (-1) have nothing before them. A step that was made decides through
  // OnWizardBack; the transducer step agrees without saving.
  if (currentId() <= 0 || (step && !step->OnWizardBack())) return;
  back();
}

// Each Next writes into `data` as it goes, so 0 means that Finish was not reached, not that the
// data set is unchanged.
int RunFixedWizard(IQuorinHmiData* data, QWidget* owner) {
  CQuorinWizardSheet wizard(data, owner);
  return wizard.exec() == QDialog::Accepted ? 1 : 0;
}
