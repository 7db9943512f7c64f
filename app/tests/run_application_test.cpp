/*
 * Runs RunApplication against scripted application parts and checks the order of its steps, its
 * exit code and the text it shows the user. The parts put every step in a list before they may
 * throw, so a failing step is listed too and the list tells how far the start came and what was
 * taken down. Prompts go to a scripted service that answers at once and keeps the questions. A
 * table of throwing steps covers failures during start and in the message loop, while separate
 * tests cover a refused main window, a failing teardown step and an exception of a foreign type.
 */
#include "app/run_application.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/prompt.h"
#include "toolkit/scripted_prompt.h"

namespace {

// Records every step; a step named in `throwing` throws, `frameFails` makes the main window
// fail.
class ScriptedParts : public IApplicationParts {
 public:
  std::vector<std::string> steps;
  std::set<std::string> throwing;
  bool frameFails = false;
  int loopResult = 0;

  void InstallCrashHandler() override { Step("crash"); }
  void StartServices() override { Step("start services"); }
  void EndServices() override { Step("end services"); }
  void LoadResourceLibrary(const std::string& path) override { Step("resources " + path); }
  void SelectColourScheme() override { Step("colours"); }
  // Fails in two ways: by returning false when frameFails is set, or by throwing from Step like
  // the other parts. The step is listed in both cases.
  bool CreateMainFrame(const std::string& path) override {
    Step("frame " + path);
    return !frameFails;
  }
  void ShowMainFrame() override { Step("show"); }
  void CreateDataObject() override { Step("data"); }
  void CreateScheduleWorker() override { Step("schedule"); }
  int RunMessageLoop() override {
    Step("loop");
    return loopResult;
  }
  void DestroyScheduleWorker() override { Step("~schedule"); }
  void DeleteDataObject() override { Step("~data"); }
  void DestroyMainFrame() override { Step("~frame"); }

 private:
  // Matches the full name or its first word: "resources" catches "resources /e.rcc". For a name
  // without a space, find gives npos and substr returns the whole name, so both lookups are the
  // same.
  void Step(const std::string& name) {
    steps.push_back(name);
    // "resources /x" is matched by its first word.
    if (throwing.count(name) || throwing.count(name.substr(0, name.find(' '))))
      throw std::runtime_error("failed: " + name);
  }
};

using Steps = std::vector<std::string>;

class RunApplicationOrder : public ::testing::Test {
 protected:
  std::shared_ptr<ScriptedPrompt> prompt_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope scope_{prompt_};
  ScriptedParts parts_;
};

TEST_F(RunApplicationOrder, BringsUpInOrderAndTakesDownWhatUsesTheDataObjectFirst) {
  // Differs from the default 0, so the check proves that the loop's result is passed through.
  parts_.loopResult = 7;
  StartupOptions options;
  options.resourceLibraryPath = "/e.rcc";
  EXPECT_EQ(RunApplication(parts_, options), 7);
  // Teardown is not the plain reverse of the start: the services start before the frame and the
  // data object but end before both are destroyed.
  EXPECT_EQ(parts_.steps,
            (Steps{"crash", "start services", "resources /e.rcc", "colours", "frame /e.rcc", "show",
                   "data", "schedule", "loop", "~schedule", "end services", "~data", "~frame"}));
  EXPECT_EQ(prompt_->AskedCount(), 0u);
}

TEST_F(RunApplicationOrder, WithoutResourceLibraryNothingIsLoaded) {
  EXPECT_EQ(RunApplication(parts_, StartupOptions{}), 0);
  // Follows "crash" and "start services" directly, so no "resources " step with an empty path was
  // made.
  EXPECT_EQ(parts_.steps[2], "colours");
}

TEST_F(RunApplicationOrder, AMainWindowThatCannotBeMadeFailsTheStartAndEndsTheServices) {
  parts_.frameFails = true;
  EXPECT_EQ(RunApplication(parts_, StartupOptions{}), kExitStartFailed);
  EXPECT_NE(kExitStartFailed, 0);
  // No "~frame" here: a window that was not made is not destroyed, but the services already
  // started are ended.
  EXPECT_EQ(parts_.steps, (Steps{"crash", "start services", "colours", "frame ", "end services"}));
}

struct ThrowCase {
  const char* step;
  Steps expected;
};

class RunApplicationException : public RunApplicationOrder,
                                public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(RunApplicationException, ShowsTheTextEndsWithMinusOneAndTearsDownWhatWasBroughtUp) {
  // The table uses names exactly as recorded, hence "frame " with its trailing space for an empty
  // path; the expected message below is built from the same text.
  parts_.throwing = {GetParam().step};
  EXPECT_EQ(RunApplication(parts_, StartupOptions{}), kExitException);
  EXPECT_EQ(parts_.steps, GetParam().expected);
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].text, std::string("failed: ") + GetParam().step);
  EXPECT_EQ(prompt_->Asked()[0].type, MB_OK);
}

// Services and the data object are taken down even when their own start step threw, whereas a
// frame that threw is not destroyed. The schedule worker is destroyed only in the case that got as
// far as creating it.
INSTANTIATE_TEST_SUITE_P(
    Steps, RunApplicationException,
    ::testing::Values(
        ThrowCase{"loop",
                  {"crash", "start services", "colours", "frame ", "show", "data", "schedule",
                   "loop", "~schedule", "end services", "~data", "~frame"}},
        ThrowCase{"data",
                  {"crash", "start services", "colours", "frame ", "show", "data", "end services",
                   "~data", "~frame"}},
        ThrowCase{"start services", {"crash", "start services", "end services"}},
        ThrowCase{"frame ", {"crash", "start services", "colours", "frame ", "end services"}}));

TEST_F(RunApplicationOrder, AFailedTeardownStepIsReportedAndTheOthersStillRun) {
  parts_.throwing = {"end services"};
  EXPECT_EQ(RunApplication(parts_, StartupOptions{}), kExitException);
  // The failing step is third from the end, so the two entries after it show that teardown went
  // on.
  EXPECT_EQ(Steps(parts_.steps.end() - 4, parts_.steps.end()),
            (Steps{"~schedule", "end services", "~data", "~frame"}));
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].text, "failed: end services");
}

TEST_F(RunApplicationOrder, AnExceptionOfAnotherKindStillTearsDown) {
  struct Odd {};
  class OddParts : public ScriptedParts {
    // Throws without calling Step, so "loop" is not listed. Odd does not derive from
    // std::exception and has to reach the caller, but only after the teardown.
    int RunMessageLoop() override { throw Odd{}; }
  } parts;
  EXPECT_THROW(RunApplication(parts, StartupOptions{}), Odd);
  EXPECT_EQ(Steps(parts.steps.end() - 4, parts.steps.end()),
            (Steps{"~schedule", "end services", "~data", "~frame"}));
}

}  // namespace
