// The set-up wizard over a prepared data set with the program's communication and
// transmit-waveform objects played by the test: full passes in inch and in mm, Back and
// Finish validation, the communication poll, the waveform hooks and a cancelled wizard.
#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>

#include "comm/flash_file_record.h"
#include "plugins/fixed/fixed_host.h"
#include "plugins/fixed/ui/fixed_plugin.h"
#include "plugins/fixed/ui/wizard_sheet.h"
#include "support/page_test_support.h"

namespace {

// Plays the program's side. The factory is installed as a plain function and has no object to work
// on, so switches, counters and the last record are static. They outlive a test, and the Wizard
// fixture resets the switches and counters it relies on.
struct Host {
  static inline bool disconnected = true;
  static inline bool objects = true;
  static inline int setups = 0;
  static inline std::vector<std::int32_t> created;
  static inline int edits = 0;
  static inline bool editReturnsNull = false;
  // Owns the last created record. The waveform double hands out raw pointers to it, which hold
  // until the next creation replaces it.
  static inline FlashFileRecordPtr record;

  class Comm final : public platform::RefCountedImpl<IQuorinLinkObjComm> {
   public:
    std::int32_t IsDisconnected() override { return disconnected ? 1 : 0; }
    HRESULT SetupConnection() override {
      ++setups;
      return S_OK;
    }
  };
  class Waveform final : public platform::RefCountedImpl<IQuorinLinkObjTxWaveform> {
   public:
    FlashFileRecord* CreateTxWaveform(std::int32_t khz) override {
      created.push_back(khz);
      record = CreateFileRecord(12, 16, 1);
      // Marks the record with its frequency so that a test can recognise it in the section: 1000
      // kHz gives 10.
      FileRecordPayload(record.get())[0] = static_cast<std::uint8_t>(khz / 100);
      return record.get();
    }
    // Ignores the record passed in and gives back the one last created, or null to play an editor
    // that returned nothing.
    FlashFileRecord* EditTxWaveform(const FlashFileRecord*) override {
      ++edits;
      return editReturnsNull ? nullptr : record.get();
    }
    // There is nothing to release, since the record belongs to Host; the caller's pointer is just
    // cleared.
    HRESULT FreeBuffer(void** buffer) override {
      if (buffer) *buffer = nullptr;
      return S_OK;
    }
  };

  static HRESULT CreateObjImpl(std::int32_t type, IQuorinLinkObjBase** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Fails for every type, after the output has been cleared, so the caller is left with a null
    // pointer.
    if (!objects) return E_OUTOFMEMORY;
    if (type == kQuorinLinkObjComm)
      *out = new Comm;
    else if (type == kQuorinLinkObjTxWaveform)
      *out = new Waveform;
    else
      return E_INVALIDARG;
    return S_OK;
  }
};

// The base fixture prepares data_ before wizard_ is built on it. wizard_ in turn is built before
// the constructor body runs, so it is shown last, once the host state is reset and the fake
// factory is in place.
class Wizard : public ConfigPages {
 protected:
  Wizard() {
    Host::disconnected = false;
    Host::objects = true;
    Host::setups = 0;
    Host::created.clear();
    Host::edits = 0;
    Host::editReturnsNull = false;
    previousFactory_ = SetHostObjectFactory(&Host::CreateObjImpl);
    wizard_.show();
  }
  ~Wizard() override { SetHostObjectFactory(previousFactory_); }

  CWizardStep& Step(int i) { return *wizard_.Step(i); }
  void Next() { wizard_.next(); }

  // Step 1 to 4 with a custom transducer and a user-defined fluid, in the units chosen.
  enum class Units : bool { kEnglish = false, kMetric = true };
  // Drives the wizard from the first step to the fourth and leaves it open there, with the entries
  // validated but not finished; deriving the constants is up to the caller. It returns void
  // because the ASSERT macros leave a function with a plain return.
  void FullPass(Units units, const char* spacing, const char* diameter, const char* soundSpeed) {
    const bool metric = units == Units::kMetric;
    ASSERT_EQ(wizard_.currentId(), 0);
    // Chosen before the first Next, because the later steps take their unit labels from it: two on
    // the transducer step, one on the fluid step.
    FindControlAs<QRadioButton>(&Step(0), metric ? 21002 : 21001)->setChecked(true);
    Next();
    ASSERT_EQ(wizard_.currentId(), 1);
    EXPECT_EQ(UnitTexts(Step(1), {"in", "mm"}), QStringList(2, metric ? "mm" : "in"));
    // Rows are picked by item data, so the test does not depend on their order in the list.
    Combo(Step(1), 2195)->setCurrentIndex(Combo(Step(1), 2195)->findData(2));
    Type(Step(1), 2196, spacing);
    Type(Step(1), 2184, diameter);
    Type(Step(1), 1029, "1000");
    Next();
    ASSERT_EQ(wizard_.currentId(), 2);
    EXPECT_EQ(UnitTexts(Step(2), {"FPS", "MPS"}), QStringList(1, metric ? "MPS" : "FPS"));
    Combo(Step(2), 2191)->setCurrentIndex(Combo(Step(2), 2191)->findData(1));
    Type(Step(2), 2192, soundSpeed);
    Type(Step(2), 2178, "1.00");
    Type(Step(2), 2180, "1.000");
    Next();
    ASSERT_EQ(wizard_.currentId(), 3);
    Type(Step(3), 2066, "100");
    ASSERT_TRUE(wizard_.validateCurrentPage());
  }

  QuorinLinkCreateObjFn* previousFactory_ = nullptr;
  CQuorinWizardSheet wizard_{&data_};
};

}  // namespace

TEST_F(Wizard, InchAndMillimetrePassesGiveTheSameGeometry) {
  FullPass(Units::kEnglish, "2", "4", "4863.2");
  Picture(wizard_, "fixed_wizard_inch.png");
  DeriveConfiguration(&data_);
  // A copy, because the sections of data_ are exchanged before the second pass.
  const auto inch = data_.Bytes(6);

  FakeHmiData metricData;
  PrepareConfiguration(&metricData);
  // data_ keeps its address and receives the freshly prepared sections, while metricData takes the
  // inch ones. wizard_ still refers to data_ and is hidden below, so that the second wizard alone
  // is worked with.
  std::swap(data_.sections, metricData.sections);
  CQuorinWizardSheet metric(&data_);
  metric.show();
  wizard_.hide();
  // The second wizard on a fresh data set.
  auto step = [&](int i) -> CWizardStep& { return *metric.Step(i); };
  FindControlAs<QRadioButton>(&step(0), 21002)->setChecked(true);
  metric.next();
  ASSERT_EQ(metric.currentId(), 1);
  Combo(step(1), 2195)->setCurrentIndex(Combo(step(1), 2195)->findData(2));
  // The same lengths as in the inch pass: 2 in x 25.4 = 50.8 mm, and 4 in x 25.4 = 101.6 mm.
  Type(step(1), 2196, "50.800");
  Type(step(1), 2184, "101.600");
  Type(step(1), 1029, "1000");
  metric.next();
  ASSERT_EQ(metric.currentId(), 2);
  Combo(step(2), 2191)->setCurrentIndex(Combo(step(2), 2191)->findData(1));
  // 4863.2 ft/s x 0.3048 = 1482.303 m/s, rounded to one decimal.
  Type(step(2), 2192, "1482.3");
  Type(step(2), 2178, "1.00");
  Type(step(2), 2180, "1.000");
  metric.next();
  Type(step(3), 2066, "100");
  ASSERT_TRUE(metric.validateCurrentPage());
  Picture(metric, "fixed_wizard_mm.png");
  const auto setup = data_.Bytes(9);
  // A quantity begins with its unit code. The record keeps the unit the user chose; the conversion
  // takes place when the constants are derived.
  EXPECT_EQ(U32(setup, setup_record::kTransducerSpacing), unit_code::kMillimetres);
  EXPECT_EQ(U32(setup, setup_record::kFluidSoundSpeed), unit_code::kMetresPerSecond);
  DeriveConfiguration(&data_);
  const auto mm = data_.Bytes(6);
  for (std::size_t at :
       {measurement_config::kInsideDiameterIn, measurement_config::kPathLengthIn,
        measurement_config::kNominalTravelTime, measurement_config::kVelocityCoefficient}) {
    // The tolerance is a thousandth of the inch value. The rounded sound speed differs by about
    // two millionths, well inside it.
    EXPECT_NEAR(F32(mm, at), F32(inch, at), 1e-3 * std::abs(F32(inch, at))) << at;
  }
  // Two passes that both derived zero would agree as well, so one result is checked to be a real
  // length.
  EXPECT_GT(F32(inch, measurement_config::kPathLengthIn), 0.0f);
}

TEST_F(Wizard, CommunicationPollGatesTheFirstStep) {
  Host::disconnected = true;
  auto& intro = static_cast<CQuorinWizardPageIntroduction&>(Step(0));
  // The poll is called directly, so the test need not wait for the timer.
  intro.OnTimer();
  EXPECT_EQ(FindControl(&intro, 1010)->property("text").toString(),
            "Unable to communicate with the quorin module.");
  EXPECT_TRUE(FindControl(&intro, 1009)->isEnabled());
  FindControlAs<QPushButton>(&intro, 1009)->click();
  EXPECT_EQ(Host::setups, 1);
  // Chosen while the step is still blocked. The refusal must not lose it: the unit system read at
  // the end is 1.
  FindControlAs<QRadioButton>(&intro, 21002)->setChecked(true);
  Next();
  EXPECT_EQ(wizard_.currentId(), 0);
  EXPECT_EQ(prompt_->Asked().back().text,
            "Please make sure you can communicate with the module before proceeding");
  // The step learns of the restored connection at the next poll, which enables Next and disables
  // the set-up button.
  Host::disconnected = false;
  intro.OnTimer();
  EXPECT_EQ(FindControl(&intro, 1010)->property("text").toString(), "Communication with module OK");
  EXPECT_FALSE(FindControl(&intro, 1009)->isEnabled());
  Next();
  EXPECT_EQ(wizard_.currentId(), 1);
  EXPECT_EQ(AccessSection<CUserDataSection>(&data_, SectionAccess::kExisting)
                .U16(setup_record::kUnitSystem),
            1);
}

TEST_F(Wizard, BackAndFinishValidation) {
  Next();
  ASSERT_EQ(wizard_.currentId(), 1);
  Type(Step(1), 2196, "abc");
  wizard_.GoBack();  // the transducer step is left back without a check
  EXPECT_EQ(wizard_.currentId(), 0);
  EXPECT_EQ(Step(1).Beeps(), 0);
  // The first Next returns to the transducer step; the second tries to leave it forward and is
  // refused with a single beep.
  Next();
  Next();
  EXPECT_EQ(wizard_.currentId(), 1);
  EXPECT_EQ(Step(1).Beeps(), 1);
  Type(Step(1), 2196, "2");
  Type(Step(1), 2184, "4");
  Type(Step(1), 1029, "500");
  Next();
  ASSERT_EQ(wizard_.currentId(), 2);
  Type(Step(2), 2192, "");
  wizard_.GoBack();  // the fluid step checks even when left back
  EXPECT_EQ(wizard_.currentId(), 2);
  // With a fluid from the catalogue, the emptied sound speed no longer holds the step back.
  Combo(Step(2), 2191)->setCurrentIndex(Combo(Step(2), 2191)->findData(1000));
  Next();
  ASSERT_EQ(wizard_.currentId(), 3);
  EXPECT_FALSE(wizard_.validateCurrentPage());  // empty maximum flow
  EXPECT_EQ(Step(3).Beeps(), 1);
}

TEST_F(Wizard, WaveformsOnlyForARealFrequencyAndNeverOverTheInstrumentsUnasked) {
  Next();
  EXPECT_TRUE(Host::created.empty());  // stored frequency 0
  EXPECT_EQ(data_.FindSection(12), nullptr);
  Type(Step(1), 1029, "1000");
  // No waveform exists yet, so the button first has one created for the typed frequency and then
  // opens the editor on it.
  FindControlAs<QPushButton>(&Step(1), 1011)->click();
  EXPECT_EQ(Host::created, (std::vector<std::int32_t>{1000}));
  EXPECT_EQ(Host::edits, 1);
  ASSERT_NE(data_.FindSection(12), nullptr);
  EXPECT_EQ(data_.Bytes(12)[0], 10);
  Host::editReturnsNull = true;
  // A null from the editor leaves the stored waveform in place. The waveform already there is
  // edited, so the creation count stays at one.
  FindControlAs<QPushButton>(&Step(1), 1011)->click();  // an editor that gave nothing back
  EXPECT_EQ(Host::created.size(), 1u);
  ASSERT_NE(data_.FindSection(12), nullptr);

  // A data set with the instrument's waveform and a stored frequency: nothing replaced.
  FakeHmiData other;
  PrepareConfiguration(&other);
  AccessSection<CUserDataSection>(&other, SectionAccess::kCreate)
      .SetU32(setup_record::kFrequencyKhz, 500);
  // Put in place before the wizard opens. The 16 equal bytes differ from what the double would
  // create, so a replacement would be seen.
  other.Put(12, std::vector<std::uint8_t>(16, 7));
  CQuorinWizardSheet second(&other);
  second.show();
  second.next();
  // The one creation is from the first wizard; entering the step with 500 kHz stored added none.
  EXPECT_EQ(Host::created.size(), 1u);
  EXPECT_EQ(other.Bytes(12), std::vector<std::uint8_t>(16, 7));
}

TEST_F(Wizard, WithoutTheProgramsObjectsTheFirstStepDoesNotCommunicate) {
  // Set before this wizard is built, so it finds no communication object at any point.
  Host::objects = false;
  CQuorinWizardSheet lonely(&data_);
  lonely.show();
  auto& intro = static_cast<CQuorinWizardPageIntroduction&>(*lonely.Step(0));
  intro.OnTimer();
  EXPECT_FALSE(intro.Communicating());
  // With no object behind it, the button has nothing to call and must leave the step as it was;
  // Next is then refused.
  FindControlAs<QPushButton>(&intro, 1009)->click();
  lonely.next();
  EXPECT_EQ(lonely.currentId(), 0);
}

TEST_F(Wizard, ACancelledWizardChangesNothing) {
  const auto before = data_.sections.size();
  const std::vector<std::uint8_t> setup = data_.Bytes(9);
  // The fixture's own wizard is open too, but it is not modal, so the action finds the one the
  // export opens.
  WhenModal([](QWidget* modal) {
    auto* wizard = qobject_cast<QWizard*>(modal);
    ASSERT_NE(wizard, nullptr);
    FindControlAs<QRadioButton>(wizard->currentPage(), 21002)->setChecked(true);
    // Next leaves the first step with metric chosen, so the working record has been changed by the
    // time the wizard is rejected.
    wizard->next();
    wizard->reject();
  });
  EXPECT_EQ(FixedPluginWizard(0, nullptr, &data_), 1);
  EXPECT_EQ(data_.Bytes(9), setup);
  EXPECT_EQ(data_.sections.size(), before);
}
