// The configuration sheet with page doubles: pages made when first shown, a page that
// refuses to be left, OK applying only what the pages exchanged, and Load... and Save...
// through the host's data set.
#include <QPushButton>
#include <QTabWidget>

#include "plugins/fixed/fixed_configuration.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/tests/support/fake_hmi_data.h"
#include "plugins/fixed/ui/config_sheet.h"
#include "support/sheet_test_support.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

// Tests the sheet with three simple pages, each showing one 16-bit word of section 4, so that what
// the sheet does can be read from a few bytes. The factories in specs_ run when the sheet first
// needs a page, and they note it in made_, where a null entry means the page was never shown. The
// load callback of data_ plays the host's file dialog. prompt_ is declared before promptScope_
// because members are built in that order and the scope needs the prompt.
class ConfigSheet : public testing::Test {
 protected:
  ConfigSheet() : promptScope_(prompt_) {
    InstallFixedStrings();
    data_.Put(4, std::vector<std::uint8_t>(40, 0));
    for (std::size_t i = 0; i < 3; ++i) {
      specs_.push_back({100 + static_cast<int>(i), "Page " + std::to_string(i),
                        ConfigPageCondition::kAlways,
                        [this, i](IQuorinHmiData* dataSet, QWidget* parent) {
                          // Pages 0, 1 and 2 get the offsets 0, 2 and 4, so their words do not
                          // overlap. The index is captured by value because the factory runs long
                          // after this loop has ended.
                          auto* page = new FieldPage(dataSet, parent, 2 * i);
                          made_[i] = page;
                          return page;
                        }});
    }
  }

  // Puts the word together low byte first; the shift binds tighter than the or, so only the second
  // byte is moved up.
  std::uint16_t Word(std::size_t offset) {
    return static_cast<std::uint16_t>(data_.Bytes(4)[offset] | data_.Bytes(4)[offset + 1] << 8);
  }

  // A host whose "load a file" replaces the sections with these.
  void LoadGives(std::optional<std::vector<std::uint8_t>> setup, std::uint16_t word0) {
    // The callback keeps its own copies, as it runs after this function has returned.
    data_.load = [setup, word0](FakeHmiData& data) {
      std::vector<std::uint8_t> s4(40, 0);
      // Only the low byte is written, so the word must be below 256; the tests use 42.
      s4[0] = static_cast<std::uint8_t>(word0);
      data.Put(4, s4, 2);
      // Erased first, so that an empty setup leaves the host with no section 9 at all and not with
      // the old one.
      data.sections.erase(9);
      if (setup) data.Put(9, *setup);
      return true;
    };
  }
  // Builds the record in a separate host so that the data set under test stays untouched.
  std::vector<std::uint8_t> ValidSetup() {
    FakeHmiData scratch;
    SectionView s9 = AccessSection<CUserDataSection>(&scratch, SectionAccess::kCreate);
    ResetSetupRecord(s9);
    return scratch.Bytes(9);
  }

  FakeHmiData data_;
  std::shared_ptr<ScriptedPrompt> prompt_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope promptScope_;
  std::vector<ConfigPageSpec> specs_;
  // These pointers only observe the pages: an entry must not be used once its sheet is gone, until
  // a new sheet has made the page again.
  FieldPage* made_[3] = {};
};

}  // namespace

TEST_F(ConfigSheet, PagesAreMadeWhenFirstShownAndTitledAndButtoned) {
  CQuorinConfigSheet sheet(&data_, specs_, nullptr);
  EXPECT_EQ(sheet.windowTitle(), "Fixed Transducer Configuration");
  ASSERT_EQ(sheet.PageCount(), 3);
  EXPECT_EQ(sheet.Tabs()->tabText(1), "Page 1");
  ASSERT_NE(made_[0], nullptr);
  EXPECT_EQ(made_[0]->inits, 1);
  EXPECT_EQ(made_[0]->edit->text(), "0");
  // Opening the sheet makes just the first page, and jumping to page 2 does not make the one in
  // between.
  EXPECT_EQ(made_[1], nullptr);
  EXPECT_EQ(made_[2], nullptr);
  ASSERT_TRUE(sheet.SetCurrentPage(2));
  EXPECT_NE(made_[2], nullptr);
  EXPECT_EQ(made_[1], nullptr);
  EXPECT_EQ(made_[0]->saves, 1);  // left: its values were taken

  auto* load = FindControlAs<QPushButton>(&sheet, kLoadButtonId);
  auto* save = FindControlAs<QPushButton>(&sheet, kSaveButtonId);
  ASSERT_NE(load, nullptr);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(load->text(), "Load...");
  EXPECT_EQ(save->text(), "Save...");
  save->click();
  // The button goes straight through to the host's save.
  EXPECT_EQ(data_.saves, 1);
}

TEST_F(ConfigSheet, APageThatRefusesToBeLeftStaysCurrent) {
  CQuorinConfigSheet sheet(&data_, specs_, nullptr);
  made_[0]->refuse = true;
  EXPECT_FALSE(sheet.SetCurrentPage(1));
  // The tab bar has already moved when the sheet hears of the click, so the sheet has to put the
  // index back as well as keep its page.
  sheet.Tabs()->setCurrentIndex(2);  // as a click on the tab would
  EXPECT_EQ(sheet.CurrentPage(), 0);
  EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
  // The refusal comes first: the page that was asked for is not even created.
  EXPECT_EQ(made_[1], nullptr);
  EXPECT_EQ(made_[2], nullptr);
  made_[0]->refuse = false;
  EXPECT_TRUE(sheet.SetCurrentPage(1));
}

TEST_F(ConfigSheet, OkAppliesOnlyThePagesThatWereShown) {
  CQuorinConfigSheet sheet(&data_, specs_, nullptr);
  made_[0]->edit->setText("7");
  ASSERT_TRUE(sheet.SetCurrentPage(2));
  made_[2]->edit->setText("9");
  std::vector<std::uint8_t> s4 = data_.Bytes(4);
  // A sheet that applied all its pages would write page 1's old 0 over this value, so 0x55
  // surviving shows that unseen pages are left alone.
  s4[2] = 0x55;  // page 1's word, changed behind the never shown page
  data_.Put(4, s4, 2);
  sheet.accept();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_EQ(Word(0), 7);
  EXPECT_EQ(Word(2), 0x55);
  EXPECT_EQ(Word(4), 9);
}

TEST_F(ConfigSheet, OkStaysOpenOnARefusingPageOrAFailedCheck) {
  bool checkResult = false;
  // The check reads the variable by reference, so the test can change its answer while the sheet
  // is open.
  CQuorinConfigSheet sheet(&data_, specs_, nullptr, [&checkResult] { return checkResult; });
  ASSERT_TRUE(sheet.SetCurrentPage(1));
  made_[0]->applyResult = false;
  sheet.accept();
  EXPECT_NE(sheet.result(), QDialog::Accepted);
  // The refusing page was not the current one, so the sheet has to switch to it.
  EXPECT_EQ(sheet.CurrentPage(), 0);  // shown, to be put right

  made_[0]->applyResult = true;
  sheet.accept();
  // The pages now apply, and the sheet still stays open because the final check fails.
  EXPECT_NE(sheet.result(), QDialog::Accepted);
  checkResult = true;
  sheet.accept();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(ConfigSheet, LoadKeepsOrPutsBackTheFileAsTheOperatorDecides) {
  // One loaded file and what must come of it. An answer of 0 scripts no reply, and a message of 0
  // means that no prompt may appear.
  struct Case {
    const char* what;
    bool foreign;  // section 9 of another editor
    bool noSetup;  // no section 9 at all
    int answer;    // to the "load anyway" question
    bool kept;
    std::uint32_t message;
  };
  const Case cases[] = {
      {"valid file", false, false, 0, true, 0},
      {"foreign, loaded anyway", true, false, IDYES, true, fixed_text::kLoadIncompatible},
      {"foreign, refused", true, false, IDNO, false, fixed_text::kLoadIncompatible},
      {"no set-up record", false, true, 0, false, fixed_text::kLoadCorrupted},
  };
  for (const Case& c : cases) {
    // Sections 9 and 4 are set afresh in each round, because a file kept in the round before has
    // left 42 in the word.
    data_.Put(9, ValidSetup());
    std::vector<std::uint8_t> s4(40, 0);
    s4[0] = 3;
    data_.Put(4, s4, 2);
    std::vector<std::uint8_t> setup = ValidSetup();
    // Flipping every bit of the first byte changes it whatever it was, so the record no longer
    // looks like this editor's own.
    if (c.foreign) setup[0] ^= 0xFF;
    LoadGives(c.noSetup ? std::nullopt : std::optional(setup), 42);
    const std::vector<std::uint8_t> setupBefore = data_.Bytes(9);

    auto prompt = std::make_shared<ScriptedPrompt>(IDOK);
    if (c.answer) prompt->Answer({c.answer});
    // This prompt stands in front of the fixture's one for a single round, so its count starts at
    // zero.
    PromptServiceScope scope(prompt);
    CQuorinConfigSheet sheet(&data_, specs_, nullptr);
    ASSERT_EQ(made_[0]->edit->text(), "3") << c.what;
    FindControlAs<QPushButton>(&sheet, kLoadButtonId)->click();

    EXPECT_EQ(prompt->AskedCount(), c.message ? 1u : 0u) << c.what;
    if (c.message && prompt->AskedCount() == 1) {
      EXPECT_EQ(prompt->Asked()[0].textId, c.message) << c.what;
      EXPECT_EQ(prompt->Asked()[0].caption, "QuorinLink") << c.what;
    }
    // A refused file must leave no trace: the word returns from 42 to 3, and the whole of section
    // 9 is compared with the copy taken before loading.
    EXPECT_EQ(Word(0), c.kept ? 42 : 3) << c.what;
    EXPECT_EQ(made_[0]->edit->text(), c.kept ? "42" : "3") << c.what;
    EXPECT_EQ(made_[0]->copy, c.kept ? 42 : -1) << c.what;  // working copies reread too
    if (!c.kept) {
      EXPECT_EQ(data_.Bytes(9), setupBefore) << c.what;
    }
  }
}

TEST_F(ConfigSheet, NothingLoadedChangesNothing) {
  data_.load = [](FakeHmiData&) { return false; };
  CQuorinConfigSheet sheet(&data_, specs_, nullptr);
  sheet.LoadConfiguration();
  EXPECT_EQ(prompt_->AskedCount(), 0u);
  // The copy is still -1, so the page was not told to reread anything.
  EXPECT_EQ(made_[0]->copy, -1);
}

TEST(ConfigPageSet, PagesFollowTheFirmwareAndTheSetpointFeature) {
  // The factories are empty because choosing the pages needs only their conditions.
  const std::vector<ConfigPageSpec> catalogue = {
      {103, "Basic", ConfigPageCondition::kAlways, {}},
      {120, "PID Control", ConfigPageCondition::kNewerThan20061103, {}},
      {107, "Advanced", ConfigPageCondition::kAlways, {}},
      {124, "Auto/Manual Setpoint", ConfigPageCondition::kSetpointFeature, {}},
  };
  struct Case {
    std::uint32_t firmware;
    bool setpoint;
    std::vector<int> dialogs;
  };
  for (const Case& c :
       {Case{0x07D6044F, false, {103, 107}}, Case{0x07D60450, false, {103, 120, 107}},
        Case{0, true, {103, 107, 124}}, Case{0x07D80384, true, {103, 120, 107, 124}}}) {
    std::vector<int> dialogs;
    for (const ConfigPageSpec& spec : SelectConfigPages(catalogue, c.firmware, c.setpoint))
      dialogs.push_back(spec.dialogId);
    EXPECT_EQ(dialogs, c.dialogs) << std::hex << c.firmware << " " << c.setpoint;
  }
}
