// The plug-in's contract as the host sees it, on a fake data set and a fake program
// factory: the information record, the argument checks, a missing database, cancel and OK.
#include <filesystem>

#include "plugins/fixed/engineering_units.h"
#include "plugins/fixed/fixed_configuration.h"
#include "plugins/fixed/fixed_host.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/property_database.h"
#include "plugins/fixed/tests/support/fake_hmi_data.h"
#include "plugins/fixed/ui/config_sheet.h"
#include "plugins/fixed/ui/fixed_plugin.h"
#include "support/sheet_test_support.h"
#include "toolkit/scripted_prompt.h"

namespace {

namespace fs = std::filesystem;
using namespace unit_code;

fs::path ShippedDatabase() { return fs::path(QUORIN_TEST_BIN_DIR) / kPropertyDatabaseFile; }

// The object factory, the property database and the page catalogue belong to the process, not to a
// test. The constructor sets them up anew for each test; the destructor restores the factory and
// empties the catalogue. The database path is not put back, so a test may leave it on another
// file, because the next constructor selects the shipped one again.
class FixedPlugin : public testing::Test {
 protected:
  FixedPlugin() : promptScope_(prompt_) {
    previousFactory_ = SetHostObjectFactory(&FakeHost::CreateObjImpl);
    FakeHost::features = {};
    ProcessPropertyDatabase().UseFile(ShippedDatabase());
    // Two page doubles replace the real pages. They edit different 16-bit words, at offsets 0 and
    // 2, and the second is offered only when the program reports the set-point feature.
    ConfigPageCatalogue() = {
        {103, "Basic", ConfigPageCondition::kAlways,
         [](IQuorinHmiData* d, QWidget* p) { return new FieldPage(d, p, 0); }},
        {124, "Auto/Manual Setpoint", ConfigPageCondition::kSetpointFeature,
         [](IQuorinHmiData* d, QWidget* p) { return new FieldPage(d, p, 2); }},
    };
    // Section 9 starts with bytes that are not a set-up record of this plug-in. Tests compare
    // against them to see whether the host got its own contents back.
    std::vector<std::uint8_t> foreign(256, 0x33);
    data_.Put(9, foreign);
  }
  ~FixedPlugin() override {
    SetHostObjectFactory(previousFactory_);
    ConfigPageCatalogue().clear();
  }

  // A set-up record of this plug-in with a geometry the constants come from.
  void GoodGeometry() {
    FakeHmiData scratch;
    SectionView s9 = AccessSection<CUserDataSection>(&data_, SectionAccess::kCreate);
    // The reset comes first: a reset record has no geometry, so resetting after the fields are set
    // would lose them.
    ResetSetupRecord(s9);
    s9.SetU8(setup_record::kMountTraverses, 2);
    s9.SetUnit(setup_record::kTransducerSpacing, {kInches, 2.0f});
    s9.SetUnit(setup_record::kInsideDiameter, {kInches, 0.5f});
    s9.SetUnit(setup_record::kFluidSoundSpeed, {kFeetPerSecond, 4860.0f});
  }

  FakeHmiData data_;
  std::shared_ptr<ScriptedPrompt> prompt_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope promptScope_;
  QuorinLinkCreateObjFn* previousFactory_ = nullptr;
};

}  // namespace

TEST_F(FixedPlugin, InformationRecord) {
  HmiPluginInfo info{};
  EXPECT_EQ(FixedPluginGetInfo(0, nullptr), E_INVALIDARG);
  // The null check comes before the index check: index 5 without a record is an invalid argument,
  // not the end of the list.
  EXPECT_EQ(FixedPluginGetInfo(5, nullptr), E_INVALIDARG);
  info.name = "untouched";
  // Past the single entry the answer is 1 and the record is left as the caller filled it, so the
  // name set above must still be there.
  EXPECT_EQ(FixedPluginGetInfo(1, &info), 1);
  EXPECT_STREQ(info.name, "untouched");
  ASSERT_EQ(FixedPluginGetInfo(0, &info), 0);
  EXPECT_STREQ(info.name, "Fixed Transducer Configuration");
  EXPECT_STREQ(info.description, "Blah blah....");
  EXPECT_EQ(info.id, platform::MakeGuid("{DEAAE92E-292B-477D-AFF6-FF9050BA49D9}"));
}

TEST_F(FixedPlugin, BadArgumentsTouchNothing) {
  const std::vector<std::uint8_t> before = data_.Bytes(9);
  EXPECT_EQ(FixedPluginConfig(1, nullptr, &data_), E_INVALIDARG);
  EXPECT_EQ(FixedPluginConfig(0, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(data_.Bytes(9), before);
  // The one section is the fixture's section 9: a refused call has not created others on the way.
  EXPECT_EQ(data_.sections.size(), 1u);
  EXPECT_EQ(prompt_->AskedCount(), 0u);
}

TEST_F(FixedPlugin, WithoutDatabaseTheEditorDoesNotOpenAndTheNextCallTriesAgain) {
  const fs::path file = fs::path(testing::TempDir()) / "plugin_retry.db";
  // A file left by an earlier run would let the first call succeed.
  fs::remove(file);
  ProcessPropertyDatabase().UseFile(file);
  const std::vector<std::uint8_t> before = data_.Bytes(9);
  EXPECT_EQ(FixedPluginConfig(0, nullptr, &data_), E_FAIL);
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].text, "Unable to open config database");
  EXPECT_EQ(prompt_->Asked()[0].caption, "QuorinLink");
  EXPECT_EQ(data_.Bytes(9), before);  // the failed step's changes were put back

  // The file appears at the path already in use and UseFile is not called again, so success here
  // shows that the failed load was not remembered.
  fs::copy_file(ShippedDatabase(), file);
  // Armed before the call, since FixedPluginConfig does not return until its modal sheet is
  // closed. The timer runs inside the sheet's event loop and rejects it, which gives the result 1.
  WhenModal([](QWidget* sheet) { static_cast<QDialog*>(sheet)->reject(); });
  EXPECT_EQ(FixedPluginConfig(0, nullptr, &data_), 1);
  fs::remove(file);
}

TEST_F(FixedPlugin, CancelGivesTheHostItsSectionsBack) {
  const std::vector<std::uint8_t> before = data_.Bytes(9);
  std::size_t pages = 0;
  QString title;
  // The locals are captured by reference and filled while the call below is running; they are
  // checked after it returns.
  WhenModal([&](QWidget* modal) {
    auto* sheet = static_cast<CQuorinConfigSheet*>(modal);
    pages = static_cast<std::size_t>(sheet->PageCount());
    title = sheet->windowTitle();
    // The prepare step ran: the editor sees its own, reset record.
    EXPECT_TRUE(
        IsValidSetupRecord(AccessSection<CUserDataSection>(&data_, SectionAccess::kExisting)));
    sheet->reject();
  });
  EXPECT_EQ(FixedPluginConfig(0, nullptr, &data_), 1);
  EXPECT_EQ(pages, 1u);  // no set-point feature in the program
  EXPECT_EQ(title,
            "Fixed Transducer Configuration");  // no utility library: the plug-in's own texts
  EXPECT_EQ(data_.Bytes(9), before);
  // FieldPage opens section 4 with kCreate, so going back to the old state also means dropping
  // what the editor added, not just restoring section 9.
  for (int id : {4, 6, 7, 10}) EXPECT_TRUE(data_.Bytes(id).empty()) << id;
}

TEST_F(FixedPlugin, OkDerivesTheConstantsOnlyFromACompleteGeometry) {
  // With the feature reported, the second catalogue entry passes its condition and the sheet has
  // two pages instead of one.
  FakeHost::features.setpointFeature = 1;
  // The reset record has no geometry: OK is refused with a message, the sheet stays.
  int pages = 0;
  WhenModal([&](QWidget* modal) {
    auto* sheet = static_cast<CQuorinConfigSheet*>(modal);
    pages = sheet->PageCount();
    // The refused OK shows its message through the scripted prompt, which answers at once. The
    // sheet is then still open and has to be rejected, or the call would not return.
    sheet->accept();
    EXPECT_TRUE(sheet->isVisible());
    sheet->reject();
  });
  EXPECT_EQ(FixedPluginConfig(0, nullptr, &data_), 1);
  EXPECT_EQ(pages, 2);
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].textId, fixed_text::kGeometryIncomplete);

  // The cancelled call put the foreign bytes back, so a complete record is written now. The
  // preparing step keeps it, as the accepted OK shows.
  GoodGeometry();
  WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
  EXPECT_EQ(FixedPluginConfig(0, nullptr, &data_), 0);
  const SectionView s6 = AccessSection<CSysConfigSection>(&data_, SectionAccess::kExisting);
  ASSERT_FALSE(s6.IsNull());
  // The travel time is not among the values GoodGeometry writes; it is derived from them on OK.
  EXPECT_GT(s6.F32(measurement_config::kNominalTravelTime), 0.0f);
  EXPECT_EQ(s6.Text(measurement_config::kFlowUnitName, 20), "Gal/Min");
}

TEST_F(FixedPlugin, AFailureInsideIsShownAndReportedAsFailure) {
  GoodGeometry();
  // The page factory throws while the sheet is being built. The exception has to stop inside the
  // plug-in: the host gets E_FAIL, the user sees the text of what(), and section 9 is put back.
  ConfigPageCatalogue() = {
      {103, "Basic", ConfigPageCondition::kAlways,
       [](IQuorinHmiData*, QWidget*) -> CConfigPage* { throw std::runtime_error("page broke"); }}};
  const std::vector<std::uint8_t> before = data_.Bytes(9);
  EXPECT_EQ(FixedPluginConfig(0, nullptr, &data_), E_FAIL);
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].text, "page broke");
  EXPECT_EQ(data_.Bytes(9), before);

  // An int is not a std::exception and has no text of its own, so the general message is shown.
  // The prompt count goes on from the first failure, hence two.
  ConfigPageCatalogue() = {{103, "Basic", ConfigPageCondition::kAlways,
                            [](IQuorinHmiData*, QWidget*) -> CConfigPage* { throw 42; }}};
  EXPECT_EQ(FixedPluginConfig(0, nullptr, &data_), E_FAIL);
  ASSERT_EQ(prompt_->AskedCount(), 2u);
  EXPECT_EQ(prompt_->Asked()[1].text, "Unexpected error");
}

TEST_F(FixedPlugin, TheWizardExportRunsTheInstalledWizardUnderTheSameContract) {
  // The runner is process-wide, so the plug-in's own is kept here and put back at the end.
  const FixedWizardRunner installed = FixedSetupWizard();
  ASSERT_TRUE(installed);  // the plug-in's own
  FixedSetupWizard() = nullptr;
  HmiPluginInfo info{};
  ASSERT_EQ(FixedPluginGetInfo(0, &info), 0);
  EXPECT_EQ(info.wizardName, nullptr);
  EXPECT_EQ(FixedPluginWizard(0, nullptr, &data_), E_NOTIMPL);
  // The index is checked before the wizard is looked for: with no runner installed, index 1 is
  // still an invalid argument and not E_NOTIMPL.
  EXPECT_EQ(FixedPluginWizard(1, nullptr, &data_), E_INVALIDARG);

  int finish = 0;
  // finish is captured by reference, so changing it below changes the outcome without a new
  // runner: 0 counts as cancelled and the export returns 1, while 1 counts as finished and the
  // export returns 0.
  FixedSetupWizard() = [&finish](IQuorinHmiData*, QWidget*) { return finish; };
  ASSERT_EQ(FixedPluginGetInfo(0, &info), 0);
  EXPECT_STREQ(info.wizardName, "Fixed Transducer");
  const std::vector<std::uint8_t> before = data_.Bytes(9);
  EXPECT_EQ(FixedPluginWizard(0, nullptr, &data_), 1);  // cancelled: sections as handed over
  EXPECT_EQ(data_.Bytes(9), before);
  // A finished wizard derives the constants as OK does in the sheet, and that needs a complete
  // geometry. The runner itself writes nothing.
  GoodGeometry();
  finish = 1;
  EXPECT_EQ(FixedPluginWizard(0, nullptr, &data_), 0);
  EXPECT_GT(AccessSection<CSysConfigSection>(&data_, SectionAccess::kExisting)
                .F32(measurement_config::kPathLengthIn),
            0.0f);
  FixedSetupWizard() = installed;
}
