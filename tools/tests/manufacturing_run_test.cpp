// The manufacturing station's run against the simulated instrument over the serial line:
// a profile with its software file, configuration and performance points runs to "Pass",
// and each way a module must not pass ends "Fail" with its log line.
#include "tools/manufacturing_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include "platform/clock.h"
#include "sim/boot_code_image.h"
#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/loader_registry.h"
#include "toolkit/code_file.h"
#include "toolkit/tone_service.h"
#include "tools/manufacturing_station.h"
#include "tools/manufacturing_texts.h"

// GoogleTest finds this overload through its argument's type, so it stands outside the unnamed
// namespace. With it, a failed row comparison prints the text and colour instead of raw bytes.
void PrintTo(const StationRow& row, std::ostream* out) {
  *out << "{\"" << row.text << "\", " << row.colour << "}";
}

namespace {

namespace fs = std::filesystem;

// The initialiser runs before main and registers the environment, whose setup GoogleTest calls
// ahead of the first test. GoogleTest owns and deletes the object; the pointer exists only to make
// the registration happen.
[[maybe_unused]] testing::Environment* const kRegistry =
    testing::AddGlobalTestEnvironment(new LoaderRegistryEnvironment("tools-manufacturing"));

constexpr int kComPort = 47;

// The mutex allows a tone to be played on one thread while another reads the list. Tones returns a
// copy made under the lock, so a comparison never sees the list change.
class RecordingTones : public ITonePlayer {
 public:
  void Play(std::uint32_t hz, std::uint32_t ms) override {
    std::lock_guard lock(mutex_);
    tones_.emplace_back(hz, ms);
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Tones() const {
    std::lock_guard lock(mutex_);
    return tones_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tones_;
};

// The defaults describe a module that passes; a test replaces or clears one field to get its case.
// A cleared configuration leaves an empty File entry, and cleared points leave an empty section.
struct ProfileFiles {
  std::string software = "software.qcf";
  std::string configuration = "config.xml";
  std::string points =
      "RxDelay = 10, 12\nRxGain = 3 4 ; two points\nTxSignalDivisor = 2,2\n"
      "ExpectedSigStrMin = 40, 40\nExpectedSigStrMax = 95 95\n"
      "A2dExpectedMin = 200, 200\n";
};

// The sampling rate of 2 is what the full run later looks for in the module's file 6.
constexpr const char* kConfigurationXml =
    "<OruLinkCfgFile Version=\"53\">\n<SystemConfiguration FileID=\"6\" Version=\"1\">\n"
    "<CoarseSamplingRate>2</CoarseSamplingRate>\n</SystemConfiguration>\n</OruLinkCfgFile>\n";

// The members are public because the fault table's lambdas reach them through a reference to this
// base class, which protected access would not allow even inside a derived test. Their order
// matters too: members are destroyed in reverse, so the station goes before the instrument data it
// was built on, and the tone scope before the fixture's hold on its player.
class ManufacturingRunTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Each test gets a folder named after itself, so files written by one test cannot be picked up
    // by the next.
    dir_ = PrivateRegistryEnvironment::Dir() /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no run starts on a line
    // that did not connect.
    ASSERT_TRUE(instrument_.ConnectAndReadFiles());
  }

  // The software file at the simulator's own firmware version unless told.
  std::string WriteProfile(const ProfileFiles& files, const std::string& version = "2010.0401") {
    std::vector<std::uint8_t> image(64, 0x5A);
    const codefile::CodeRegion regions[] = {{0x3F6000, image}};
    // All three files are written whatever the profile names, so a profile chooses a good or a
    // broken one by name alone. The default version equals the simulator's own, which makes the
    // run skip the software download.
    codefile::WriteCodeFile(dir_ / "software.qcf", sim::BootCodeImage(),
                            codefile::BuildCodeBlock(regions), "Version = 4.10." + version + "\n",
                            codefile::ConfiguredKey());
    std::ofstream(dir_ / "config.xml") << kConfigurationXml;
    std::ofstream(dir_ / "broken.xml") << "<OruLinkCfgFile Version=\"53\"><Sys";
    const fs::path path = dir_ / "station.qmi";
    std::ofstream out(path);
    out << "[QuorinFeatures]\nPartNumber = QL-2000-A\n[QuorinSoftware]\nFile=" << files.software
        << "\nBaudRate=115200\n[QuorinConfiguration]\nFile=" << files.configuration
        << "\n[PerformanceTest]\n"
        << files.points;
    // The stream closes as the function returns, so the profile is complete on disk before a
    // station can open it.
    return path.string();
  }

  // Starts a run and lets the test's thread serve the user interface until it has ended.
  StationSnapshot Run(const std::string& profile, const std::function<void()>& during = {}) {
    // The path is set before the start because the run begins by loading the profile.
    station_.SetProfilePath(profile);
    station_.StartWorker();
    station_.StartStop();
    // A fatal assertion cannot be used in a function that returns a value. After a timeout the
    // code therefore goes on, still takes the snapshot and still ends the worker.
    EXPECT_TRUE(instrument_.DrainUntil(
        [&] {
          // The hook is called at each check, ahead of the state test, so it has to cope with
          // being called many times.
          if (during) during();
          const StationState state = station_.State();
          return state == StationState::kPassed || state == StationState::kFailed;
        },
        std::chrono::seconds(40)));
    // The snapshot is taken before Quit, so it shows the run as it ended.
    const StationSnapshot view = station_.Snapshot();
    station_.Quit();
    return view;
  }

  static bool Logged(const StationSnapshot& view, const std::string& line) {
    // The whole line has to match; a longer line that merely contains the text does not count.
    return std::ranges::find(view.log, line) != view.log.end();
  }

  fs::path dir_;
  std::shared_ptr<RecordingTones> tones_ = std::make_shared<RecordingTones>();
  TonePlayerScope toneScope_{tones_};
  ConnectedInstrument instrument_{kComPort};
  ManufacturingStation station_{instrument_.Data()};
};

using Tone = std::pair<std::uint32_t, std::uint32_t>;
// Each pair is a frequency in hertz and a length in milliseconds. Tests compare the complete list,
// so a missing, extra or reordered tone fails them.
const std::vector<Tone> kPassTones = {{900, 200}};
const std::vector<Tone> kFailTones = {{600, 300}, {400, 350}};

TEST_F(ManufacturingRunTest, FullRunPasses) {
  // The default profile has two points with gains 3 and 4. The performance row is expected to show
  // Gain=4, that is, the last point tested.
  const StationSnapshot view = Run(WriteProfile({}));
  EXPECT_EQ(view.state, StationState::kPassed);
  EXPECT_EQ(view.partNumber, "QL-2000-A");
  EXPECT_EQ(view.rows.at(kRowSoftware), (StationRow{mfg_text::kSkippedSame, kRowPass}));
  EXPECT_EQ(view.rows.at(kRowConfiguration), (StationRow{mfg_text::kPass, kRowPass}));
  EXPECT_EQ(view.rows.at(kRowSelfTest), (StationRow{mfg_text::kPass, kRowPass}));
  // The simulator's strength ripples around 78.
  EXPECT_THAT(view.rows.at(kRowPerformance).text,
              ::testing::MatchesRegex(
                  R"(Pass \(Gain=4, TxDiv=2, SigStr=7[0-9]\.[0-9], expected = 40-95\))"));
  EXPECT_EQ(view.rows.at(kRowPerformance).colour, kRowPass);
  // Only the presence of these lines is checked, not their order.
  for (const char* line :
       {mfg_text::kLoadingProfile, mfg_text::kEstablishing, mfg_text::kSameVersion,
        mfg_text::kRestarting, mfg_text::kDownloadingConfiguration, mfg_text::kTestingPerformance,
        mfg_text::kSavingSelfTest})
    EXPECT_TRUE(Logged(view, line)) << line;
  EXPECT_TRUE(view.log.back().starts_with("Total time = ")) << view.log.back();
  EXPECT_EQ(tones_->Tones(), kPassTones);
  // The configuration reached the module, and file 4 was left cleared after the points.
  const auto sysConfig = instrument_.Instrument().File(6);
  ASSERT_TRUE(sysConfig);
  // The file's data starts after 8 leading bytes, and the byte at offset 4 of the data holds the
  // sampling rate of 2 from the XML.
  EXPECT_EQ((*sysConfig)[8 + 4], 2);
  const auto sysAux = instrument_.Instrument().File(4);
  ASSERT_TRUE(sysAux);
  EXPECT_TRUE(
      std::all_of(sysAux->begin() + 8, sysAux->begin() + 48, [](auto b) { return b == 0; }));
  // The cleared contents must also be left as a file that is not temporary.
  EXPECT_FALSE(instrument_.Instrument().IsFileTemporary(4));
  // The station has to work unattended, so a single question put to the operator counts as a
  // failure.
  EXPECT_EQ(instrument_.Prompts().AskedCount(), 0u);
}

TEST_F(ManufacturingRunTest, ProfileWithoutPointsOrConfigurationCanPass) {
  // With nothing to download or measure, both rows show the no-configuration text in the failing
  // colour, yet the run passes. A row's colour alone therefore does not decide the outcome.
  ProfileFiles files;
  files.configuration.clear();
  files.points.clear();
  const StationSnapshot view = Run(WriteProfile(files));
  EXPECT_EQ(view.state, StationState::kPassed);
  EXPECT_EQ(view.rows.at(kRowConfiguration), (StationRow{mfg_text::kNoConfiguration, kRowFail}));
  EXPECT_EQ(view.rows.at(kRowPerformance), (StationRow{mfg_text::kNoConfiguration, kRowFail}));
}

// Every case that must not pass a module, with the line that says why.
TEST_F(ManufacturingRunTest, FaultsEndFailedWithTheirLogLine) {
  // A row of 0 means that the case has no row to check, only its log line. The cases hold
  // functions and not paths because each one overwrites the same station.qmi and must write it
  // just before its own run.
  struct Case {
    const char* name;
    std::function<std::string(ManufacturingRunTest&)> prepare;
    std::string line;
    int row = 0;
    StationRow shown;  // its text a pattern
  };
  const std::vector<Case> cases = {
      {"missing profile",
       [](ManufacturingRunTest& t) { return (t.dir_ / "none.qmi").string(); },
       "*** Invalid or missing Manufacturing Profile Data. ***",
       0,
       {}},
      {"lists of unequal length",
       [](ManufacturingRunTest& t) {
         ProfileFiles files;
         // Three delays stand against two gains, and the other four lists are absent.
         files.points = "RxDelay = 10, 12, 14\nRxGain = 3 4\n";
         return t.WriteProfile(files);
       },
       "*** Invalid or missing Manufacturing Profile Data. ***",
       0,
       {}},
      {"missing software file",
       [](ManufacturingRunTest& t) {
         ProfileFiles files;
         // WriteProfile never creates a file of this name, so the profile itself is valid and only
         // the software file is missing.
         files.software = "absent.qcf";
         return t.WriteProfile(files);
       },
       "*** Invalid or missing software file ***",
       0,
       {}},
      {"configuration that does not load",
       [](ManufacturingRunTest& t) {
         ProfileFiles files;
         // The file exists but its XML breaks off inside a tag, so it is the loading that fails
         // and not the search for the file.
         files.configuration = "broken.xml";
         return t.WriteProfile(files);
       },
       "*** Unable to load config file ***", kRowConfiguration,
       StationRow{"Unable to load config file", kRowFail}},
      {"signal strength above the point's maximum",
       [](ManufacturingRunTest& t) {
         ProfileFiles files;
         // The simulator's strength of about 78 clears the minimum of 10 but exceeds the maximum
         // of 50, so only the upper limit can fail this point.
         files.points =
             "RxDelay=1\nRxGain=1\nTxSignalDivisor=1\nExpectedSigStrMin=10\n"
             "ExpectedSigStrMax=50\nA2dExpectedMin=0\n";
         return t.WriteProfile(files);
       },
       "*** Performance test failed ***", kRowPerformance,
       StationRow{R"(Fail \(Gain=1, TxDiv=1, SigStr=7[0-9]\.[0-9], expected range = 10-50\))",
                  kRowFail}},
  };
  // One connection serves the table: each case gets a fresh station.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh station has an empty log, so a line left by an earlier case cannot satisfy this one.
    // The fixture's own station is never started in this test.
    ManufacturingStation station(instrument_.Data());
    station.SetProfilePath(c.prepare(*this));
    station.StartWorker();
    station.StartStop();
    // Only the failed state ends the wait; a module that wrongly passed would run into the time
    // limit and fail the assertion.
    ASSERT_TRUE(instrument_.DrainUntil([&] { return station.State() == StationState::kFailed; },
                                       std::chrono::seconds(30)));
    const StationSnapshot view = station.Snapshot();
    // The station has to quit before the next case starts, or two workers would share the one
    // connection.
    station.Quit();
    EXPECT_TRUE(Logged(view, c.line)) << ::testing::PrintToString(view.log);
    if (c.row) {
      EXPECT_THAT(view.rows.at(c.row).text, ::testing::MatchesRegex(c.shown.text));
      EXPECT_EQ(view.rows.at(c.row).colour, c.shown.colour);
    }
  }
}

TEST_F(ManufacturingRunTest, UnreadableSelfTestRecordFails) {
  sim::SelfTestOutcome broken;
  // Three steps are needed to leave the run with no record: the self-test must not store a new
  // one, the instrument must lose its old one, and the copy read during SetUp must go as well. A
  // record left in either place could be judged instead.
  broken.keepsRecord = false;
  instrument_.Instrument().SetSelfTestOutcome(broken);
  instrument_.Instrument().RemoveFile(3);
  instrument_.Data().SetRecord(3, nullptr);  // and none is held from before
  ProfileFiles files;
  files.configuration.clear();
  const StationSnapshot view = Run(WriteProfile(files));
  EXPECT_EQ(view.state, StationState::kFailed);
  EXPECT_TRUE(Logged(view, mfg_text::kNoSelfTest));
  EXPECT_EQ(view.rows.at(kRowSelfTest), (StationRow{mfg_text::kFail, kRowFail}));
  EXPECT_EQ(tones_->Tones(), kFailTones);
}

TEST_F(ManufacturingRunTest, FailingSelfTestIsRetestedAndFails) {
  sim::SelfTestOutcome failing;
  // Setting one bit on top of the default outcome keeps its other flags as they are, so this is
  // the only difference from the default.
  failing.flags |= 0x0001;  // OTP memory
  instrument_.Instrument().SetSelfTestOutcome(failing);
  ProfileFiles files;
  files.configuration.clear();
  const StationSnapshot view = Run(WriteProfile(files));
  EXPECT_EQ(view.state, StationState::kFailed);
  EXPECT_TRUE(Logged(view, mfg_text::kSelfTestFailed));
  // One failing flag is enough to fail the row and the run, even though the record itself can be
  // read.
  EXPECT_EQ(view.rows.at(kRowSelfTest), (StationRow{mfg_text::kFail, kRowFail}));
  // One before the count, then three retests before the judgement.
  EXPECT_EQ(instrument_.Instrument().SelfTestsRun(), 4);
}

TEST_F(ManufacturingRunTest, ModuleSwappedMidRunIsCaught) {
  bool swapped = false;
  const StationSnapshot view = Run(WriteProfile({}), [&] {
    // The hook runs at each check, so the flag limits it to one swap. The restarting line is the
    // sign that the run is under way and has dealt with the first module.
    if (swapped) return;
    const StationSnapshot now = station_.Snapshot();
    if (std::ranges::find(now.log, mfg_text::kRestarting) != now.log.end()) {
      instrument_.Instrument().SwapModule(0x00BEEF01, platform::Now());
      swapped = true;
    }
  });
  // If the run ended before the restarting line appeared, the swap never took place and the checks
  // below would say nothing about it.
  ASSERT_TRUE(swapped);
  EXPECT_EQ(view.state, StationState::kFailed);
  EXPECT_TRUE(Logged(view, "*** Module changed in the middle of the manufacturing process ***"))
      << ::testing::PrintToString(view.log);
  EXPECT_EQ(tones_->Tones(), kFailTones);
}

// A new module after a pass starts the next run; the same module coming back does not.
TEST_F(ManufacturingRunTest, NewModuleAfterAPassStartsTheNextRun) {
  ProfileFiles files;
  files.configuration.clear();
  // The steps are written out here because Run ends with Quit, while this test needs the same
  // station to stay alive for a second run.
  station_.SetProfilePath(WriteProfile(files));
  station_.StartWorker();
  station_.StartStop();
  auto ended = [&] {
    const StationState state = station_.State();
    return state == StationState::kPassed || state == StationState::kFailed;
  };
  ASSERT_TRUE(instrument_.DrainUntil(ended, std::chrono::seconds(30)));
  ASSERT_EQ(station_.State(), StationState::kPassed);
  // The station must recognise the module it has just passed, or each new report of its
  // information would start another run.
  station_.OnUnitInformation();  // the same module again
  EXPECT_EQ(station_.State(), StationState::kPassed);

  instrument_.Instrument().SwapModule(0x00BEEF02, platform::Now());
  // The station is told only after the host's data carries the new serial number; before that, the
  // unit information would still describe the old module.
  ASSERT_TRUE(instrument_.DrainUntil(
      [&] { return instrument_.Data().GetUnitInfo().SerialNumber() == 0x00BEEF02u; }));
  station_.OnUnitInformation();
  // The running state is checked first, so the wait below cannot be satisfied by the first run's
  // pass.
  EXPECT_EQ(station_.State(), StationState::kRunning);
  // The new module also becomes the stored one, against which later unit information is compared.
  EXPECT_EQ(station_.StoredModule().SerialNumber(), 0x00BEEF02u);
  ASSERT_TRUE(instrument_.DrainUntil(ended, std::chrono::seconds(30)));
  EXPECT_EQ(station_.State(), StationState::kPassed);
  station_.Quit();
}

TEST_F(ManufacturingRunTest, StopWhileWaitingForASilentModuleFails) {
  // The fault is set after SetUp has connected and silences only the identify command, so the run
  // begins normally and then stays waiting for the module.
  sim::Fault silent;
  silent.kind = sim::FaultKind::Silence;
  silent.command = quorin::kCmdIdentify;
  silent.count = 1000;
  instrument_.Simulator().InjectFault(silent);
  station_.SetProfilePath(WriteProfile({}));
  station_.StartWorker();
  station_.StartStop();
  // Stop must arrive while the run is waiting for the module, so the test first waits for the line
  // that marks this stage.
  ASSERT_TRUE(instrument_.DrainUntil([&] {
    const StationSnapshot now = station_.Snapshot();
    return std::ranges::find(now.log, mfg_text::kEstablishing) != now.log.end();
  }));
  // The same call both starts and stops: the first one began the run, and this one ends it.
  station_.StartStop();  // Stop
  ASSERT_TRUE(instrument_.DrainUntil([&] { return station_.State() == StationState::kFailed; },
                                     std::chrono::seconds(10)));
  // A stop during the wait is logged like a module that does not answer, and the run counts as
  // failed.
  EXPECT_TRUE(Logged(station_.Snapshot(), "*** Unable to communicate with the module. ***"));
  instrument_.Simulator().ClearFaults();
}

}  // namespace
