// The checks the main window makes on the unit information of each newly identified
// instrument, and when it lets the held notifications through.
#include <QCoreApplication>
#include <optional>

#include "app/shell_services.h"
#include "comm/quorin_file_mgr.h"
#include "comm/target_data_mgr.h"
#include "comm/target_data_services.h"
#include "support/frame_test_support.h"
#include "toolkit/program_strings.h"
#include "toolkit/string_lookup.h"

namespace {

class ManufacturingOpen : public ITargetDataServices {
 public:
  bool IsManufacturingDialogOpen() override { return true; }
};

class MainFrameUnitCheckTest : public testing::Test {
 protected:
  MainFrameUnitCheckTest() {
    InstallProgramStrings();
    // The file manager ends the program for newer data files; here only the frame's
    // question is looked at.
    previousGenerationHandler_ = SetUnsupportedGenerationHandler([] {});
    services_->createSoftwareUpgrade = [this] {
      ++upgrades_;
      return std::unique_ptr<ISoftwareUpgrade>();  // as when the loader cannot start
    };
  }

  ~MainFrameUnitCheckTest() override {
    SetUnsupportedGenerationHandler(std::move(previousGenerationHandler_));
  }

  // A frame that has been through its start-up before the data object exists, so that
  // no communication starts; then the data object.
  void MakeFrame() {
    data_.reset();
    frame_ = std::make_unique<CMainFrame>(TestFrameOptions());
    QCoreApplication::processEvents();
    data_ = std::make_unique<CTargetDataMgr>();
    DbNotifyReset();
  }

  // The instrument identifies itself; the notification is delivered at once.
  void Identify(const sim::UnitInfoConfig& unit) {
    ASSERT_TRUE(data_->SetUnitInfo(UnitBytes(unit)));
  }

  // Whether the frame has been closed (the close it posts has run).
  bool Closed() {
    QCoreApplication::processEvents();
    return GetMainWindow() != frame_.get();
  }

  std::shared_ptr<ShellServices> services_ = std::make_shared<ShellServices>();
  ShellServicesScope servicesScope_{services_};
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>(IDNO);
  PromptServiceScope promptScope_{prompts_};
  UnsupportedGenerationHandler previousGenerationHandler_;
  int upgrades_ = 0;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CTargetDataMgr> data_;
};

TEST_F(MainFrameUnitCheckTest, EachProblemHasItsQuestionAndItsOutcome) {
  struct Case {
    const char* name;
    std::uint16_t flags = 0;
    std::uint16_t dataFileVersion = 2;
    std::uint16_t firmwareYear = 2010;
    bool manufacturingOpen = false;
    std::optional<int> answer = std::nullopt;
    // The box: by its string id, or the string id its literal text ends with.
    std::uint32_t boxTextId = 0;
    std::uint32_t boxEndsWithId = 0;
    std::uint32_t boxType = MB_OK;
    bool ready = true;
    bool closed = false;
    int upgrades = 0;
  };
  const Case cases[] = {
      {.name = "a sound instrument"},
      {.name = "OTP memory corrupted", .flags = 0x0002, .boxTextId = 18251, .ready = false},
      {.name = "manufacturing dialog open",
       .flags = 0x8000,
       .manufacturingOpen = true,
       .ready = false},
      {.name = "firmware corrupted, declined",
       .flags = 0x8000,
       .answer = IDNO,
       .boxEndsWithId = 18112,
       .boxType = MB_YESNO | MB_ICONERROR,
       .ready = false,
       .closed = true},
      {.name = "firmware corrupted, upgrade",
       .flags = 0x8000,
       .answer = IDYES,
       .boxEndsWithId = 18112,
       .boxType = MB_YESNO | MB_ICONERROR,
       .upgrades = 1},
      {.name = "newer data files, exit",
       .dataFileVersion = 3,
       .answer = IDYES,
       .boxEndsWithId = 18313,
       .boxType = MB_YESNO | MB_ICONERROR,
       .closed = true},
      {.name = "newer data files, stay",
       .dataFileVersion = 3,
       .answer = IDNO,
       .boxEndsWithId = 18313,
       .boxType = MB_YESNO | MB_ICONERROR},
      {.name = "firmware too old, upgrade",
       .firmwareYear = 2004,
       .answer = IDYES,
       .boxEndsWithId = 18314,
       .boxType = MB_YESNO | MB_ICONERROR,
       .upgrades = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFrame();
    const std::size_t before = prompts_->AskedCount();
    upgrades_ = 0;
    if (c.answer) prompts_->Answer({*c.answer});
    std::optional<TargetDataServicesScope> manufacturing;
    if (c.manufacturingOpen) manufacturing.emplace(std::make_shared<ManufacturingOpen>());
    sim::UnitInfoConfig unit;
    unit.flags = c.flags;
    unit.generation = c.dataFileVersion;
    unit.firmwareYear = c.firmwareYear;

    Identify(unit);

    const std::vector<PromptRequest> asked = prompts_->Asked();
    const bool boxExpected = c.boxTextId != 0 || c.boxEndsWithId != 0;
    ASSERT_EQ(asked.size(), before + (boxExpected ? 1 : 0));
    if (boxExpected) {
      const PromptRequest& box = asked.back();
      EXPECT_EQ(box.type, c.boxType);
      if (c.boxTextId) {
        EXPECT_EQ(box.textId, c.boxTextId);
      }
      if (c.boxEndsWithId) {
        EXPECT_TRUE(box.text.ends_with(LoadText(c.boxEndsWithId))) << box.text;
      }
    }
    EXPECT_EQ(DbNotifyIsReady(), c.ready);
    EXPECT_EQ(upgrades_, c.upgrades);
    EXPECT_EQ(Closed(), c.closed);
    EXPECT_EQ(prompts_->Unused(), 0u);
  }
}

TEST_F(MainFrameUnitCheckTest, TheSameInstrumentIsCheckedOnceAndAnotherOneAgain) {
  MakeFrame();
  sim::UnitInfoConfig unit;
  unit.flags = 0x0002;  // corrupted OTP memory: a box for each check

  Identify(unit);
  EXPECT_EQ(AskedTextIds(*prompts_), std::vector<std::uint32_t>{18251});
  EXPECT_FALSE(DbNotifyIsReady());

  // The same instrument again (a reconnect, the next cyclic identification): no box, and
  // the held notifications are let through now.
  Identify(unit);
  Identify(unit);
  EXPECT_EQ(prompts_->AskedCount(), 1u);
  EXPECT_TRUE(DbNotifyIsReady());

  // Another instrument is checked again.
  DbNotifyReset();
  unit.SetSerialNumber(unit.SerialNumber() + 1);
  Identify(unit);
  EXPECT_EQ(AskedTextIds(*prompts_), (std::vector<std::uint32_t>{18251, 18251}));
  EXPECT_FALSE(DbNotifyIsReady());
}

TEST_F(MainFrameUnitCheckTest, AnInvalidIdentificationChangesNothing) {
  MakeFrame();
  std::vector<std::uint8_t> bytes = UnitBytes({});
  bytes[4] = 10;  // a format version this program does not read in 52 bytes
  EXPECT_FALSE(data_->SetUnitInfo(bytes));
  DbNotifySend(kDbNotifyUnitInfo, 0);
  EXPECT_FALSE(DbNotifyIsReady());
  EXPECT_EQ(prompts_->AskedCount(), 0u);
}

// While the firmware question is open the instrument identifies itself again (a
// transfer asks for that): the held notifications still wait for the operator's answer.
TEST_F(MainFrameUnitCheckTest, AnIdentificationDuringTheQuestionsReleasesNothing) {
  class AnswerLater : public IPromptService {
   public:
    explicit AnswerLater(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}
    int Show(const PromptRequest&) override {
      meanwhile_();
      readyWhileAsked = DbNotifyIsReady();
      return IDNO;
    }
    bool readyWhileAsked = true;

   private:
    std::function<void()> meanwhile_;
  };
  MakeFrame();
  sim::UnitInfoConfig unit;
  unit.flags = 0x8000;  // firmware corrupted: the question, declined
  auto prompt = std::make_shared<AnswerLater>([&] { Identify(unit); });
  const PromptServiceScope scope(prompt);

  Identify(unit);
  EXPECT_FALSE(prompt->readyWhileAsked);
  EXPECT_FALSE(DbNotifyIsReady());
  EXPECT_TRUE(Closed());
}

}  // namespace
