// Full firmware loads through the real serial port against the simulated instrument: the
// unit query, the boot stream, erase, program, verify, run and the application back, with
// the faults an instrument on a real line shows.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "loader/flash_driver.h"
#include "loader/loader_settings.h"
#include "loader/quorin_loader.h"
#include "loader/unit_query.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "sim/pty_simulator.h"
#include "sim/testing/private_registry.h"
#include "support/code_file_fixture.h"

namespace {

// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest owns the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("quorin-loader-load"));

// The rate at which the host lends the line. It differs from the 115200 that Load uses by default,
// so a rate that was not put back shows in the BaudRate checks.
constexpr std::uint32_t kHostBaud = 38400;

// Collects what a load reports. Error texts keep their order, since some tests compare the whole
// list and others only the last entry; messages of another kind are dropped.
struct RecordingCallback final : IQuorinLoader2Callback {
  std::vector<std::string> errors;
  std::vector<int> phases;
  int cancelAtPhase = -1;
  int OnMessage(const char* text, int kind) override {
    if (kind == kLoaderMessageError) errors.emplace_back(text);
    return 0;
  }
  int OnStatus(int phase, int) override {
    phases.push_back(phase);
    // The answer 1 makes SetStatus throw, which LoadSoftware returns as S_FALSE.
    return phase == cancelAtPhase ? 1 : 0;
  }
  int OnProgress(int, int) override { return 0; }
};

class FirmwareLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(port_.Open(sim_.DevicePath()), ERROR_SUCCESS);
    platform::SerialLineSettings line;
    line.baudRate = kHostBaud;
    ASSERT_EQ(port_.Configure(line), ERROR_SUCCESS);
    platform::COMMTIMEOUTS timeouts;
    // A distinctive value that the full load test reads back, to show that the host's timeouts
    // were restored.
    timeouts.ReadIntervalTimeout = 7;
    port_.SetTimeouts(timeouts);
    // The driver's own waits (erase budget of 26 s, the settling pauses) pass at once; the
    // line keeps its real timing.
    loader::TheFlashDriver().SetClock(&clock_);
    // Each test starts without read-back, whatever an earlier one wrote to the registry.
    SetReadBack(false);
    // Static, so it counts across fixture objects: the tests get app1.qcf, app2.qcf and so on, and
    // none reads a file left by another.
    static int n = 0;
    path_ = PrivateRegistryEnvironment::Dir() / ("app" + std::to_string(++n) + ".qcf");
  }
  void TearDown() override {
    // The flash driver outlives the fixture while clock_ does not, so the pointer has to be
    // withdrawn before the members are destroyed.
    loader::TheFlashDriver().SetClock(nullptr);
    SetReadBack(false);
  }

  // The loader's setting "DoReadBackVerify" (the "RS485" box), as a load reads it.
  static void SetReadBack(bool on) {
    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, loader::kLoaderKey, 0,
                                       platform::KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const DWORD value = on ? 1 : 0;
    platform::RegSetValueEx(key, "DoReadBackVerify", platform::REG_DWORD, &value, sizeof value);
    platform::RegCloseKey(key);
    // LoadSoftware does not reload the settings itself, so the new value has to be taken up here.
    loader::ReloadSysCfg();
  }

  // Runs one load on a new loader object and releases it. The parameters can live on the stack
  // because LoadSoftware drops its pointer to them before it returns.
  HRESULT Load(const std::string& file, std::uint32_t baud = 115200, bool eraseConfig = false) {
    void* object = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_EQ(loader::CreateLoaderObject(kLoader2ObjectType, &object, kLoaderBuildCode), S_OK);
    auto* loader2 = static_cast<IQuorinLoader2*>(object);
    LoaderLoadParams params;
    params.address = 1;
    params.baudRate = static_cast<std::int32_t>(baud);
    params.fileName = file.c_str();
    params.eraseConfiguration = eraseConfig ? 1 : 0;
    params.callback = &callback_;
    const HRESULT hr = loader2->LoadSoftware(&port_, &params);
    loader2->Release();
    return hr;
  }

  // The target goes back to its application some time after the load has returned, so its mode is
  // polled every 10 ms for up to 3 s. The limit uses steady_clock, not the manual clock_ given to
  // the driver.
  bool WaitForApplication() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
      if (sim_.bootLoader().Mode(platform::Now()) == sim::TargetMode::Application) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The simulator's flash holds exactly the file's sections outside the configuration sector.
  void ExpectFlashHolds(const FixtureFile& file) {
    std::map<std::uint32_t, std::uint16_t> expected;
    for (const auto& s : file.application) {
      // The configuration sector, both ends included; a load without eraseConfiguration skips the
      // file's section there.
      if (s.wordAddress >= 0x3F4000 && s.wordAddress <= 0x3F5FFF) continue;
      // Words are stored low byte first: the bytes 0x34, 0x12 make 0x1234.
      for (std::size_t i = 0; i < s.bytes.size() / 2; ++i)
        expected[s.wordAddress + static_cast<std::uint32_t>(i)] =
            static_cast<std::uint16_t>(s.bytes[2 * i] | s.bytes[2 * i + 1] << 8);
    }
    // The whole maps are compared, so a stray word fails as surely as a missing one. A test that
    // put its own words into the flash must erase them first.
    EXPECT_EQ(sim_.instrument().Flash().Programmed(), expected);
  }

  FixtureFile DefaultFile() {
    // Sections in A, C and E, one in the configuration sector B, one longer than a chunk.
    auto sections = MakeSections({0x3F6000, 0x3F0000, 0x3F4000}, 96, 1);
    // 1000 bytes are 500 words, from 0x3E8000 to 0x3E81F3. The ProgramError case places its fault
    // inside this range.
    auto longer = MakeSections({0x3E8000}, 1000, 9);
    sections.insert(sections.end(), longer.begin(), longer.end());
    return WriteFixtureFile(path_, sections);
  }

  // Declared before port_, and members are destroyed in reverse order, so the simulated line is
  // still there when the port goes.
  sim::PtySimulator sim_{sim::InstrumentConfig{}, [] {
                           sim::SimulatorOptions o;
                           o.baudRate = kHostBaud;
                           return o;
                         }()};
  platform::SerialPort port_;
  platform::ManualClock clock_;
  RecordingCallback callback_;
  std::filesystem::path path_;
};

TEST_F(FirmwareLoadTest, FullLoadWritesTheSectionsAndGivesTheLineBack) {
  const FixtureFile file = DefaultFile();
  // This word lies inside the file's own section at 0x3F4000, whose 96 bytes reach up to 0x3F402F.
  // Erasing the sector or programming the section would both change it.
  sim_.instrument().Flash().Write(0x3F4010, std::vector<std::uint16_t>{0x1234});  // configuration

  ASSERT_EQ(Load(file.path.string()), S_OK)
      << (callback_.errors.empty() ? "" : callback_.errors[0]);
  EXPECT_TRUE(callback_.errors.empty());

  const sim::BootLoader::Record record = sim_.bootLoader().Recorded();
  EXPECT_EQ(record.bootStreams, 1);
  EXPECT_EQ(record.entryPoint, file.bootEntry);
  ASSERT_EQ(record.bootBlocks.size(), file.boot.size());
  EXPECT_EQ(record.bootBlocks[1].address, file.boot[1].wordAddress);
  EXPECT_EQ(record.bootBlocks[1].words.front(), file.boot[1].bytes[0] | file.boot[1].bytes[1] << 8);
  EXPECT_EQ(record.lastEraseMask, 0x3FFDu);
  EXPECT_EQ(record.verifies, 3);  // the configuration section is neither programmed nor verified
  EXPECT_EQ(record.runs, 1);

  // The configuration sector keeps what it held.
  EXPECT_EQ(sim_.instrument().Flash().Read(0x3F4010, 1).front(), 0x1234);
  // Clears the preserved word, which ExpectFlashHolds would otherwise count as one too many.
  sim_.instrument().Flash().Erase(0x02);
  ExpectFlashHolds(file);
  // The line is the host's again, at its own rate, and the application answers.
  EXPECT_EQ(port_.BaudRate(), kHostBaud);
  EXPECT_EQ(port_.GetTimeouts().ReadIntervalTimeout, 7u);
  // The unit query below is answered by the application, so the target must have left its boot
  // loader first.
  ASSERT_TRUE(WaitForApplication());
  loader::UnitQuery query(port_);
  std::uint32_t error = 0;
  const auto version = query.ReadUnitInfo(1, &error);
  ASSERT_TRUE(version.has_value()) << error;
  EXPECT_EQ(version->major, 2010);
}

TEST_F(FirmwareLoadTest, ReadBackEchoAndTheFlaggedUpgradeReplyLoadAlike) {
  const FixtureFile file = DefaultFile();
  sim::BootLoaderConfig config = sim_.bootLoader().Config();
  // The echo has to be on at both ends: here the target sends it, and SetReadBack makes the loader
  // expect it.
  config.echo = true;
  sim_.bootLoader().SetConfig(config);
  sim_.instrument().SetPrepareUpgradeFlag(true);  // answers 0x657D with sub-command 0xFD
  SetReadBack(true);
  // 38400 is also the host's rate, so this load runs without a change of speed.
  ASSERT_EQ(Load(file.path.string(), 38400), S_OK) << callback_.errors.back();
  ExpectFlashHolds(file);
}

// One injected fault and its expected outcome. An empty message also says that the load recovers,
// and then the flash contents are checked too.
struct FaultCase {
  const char* name;
  sim::BootFault fault;
  HRESULT result;
  const char* message;  // the last error text reported, or empty
};

class FirmwareLoadFaultTest : public FirmwareLoadTest,
                              public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FirmwareLoadFaultTest, FailsWithTheTextOrRecovers) {
  const FaultCase& c = GetParam();
  const FixtureFile file = DefaultFile();
  // An echo can only be corrupted when there is one, so this case alone switches it on in the
  // target and in the loader.
  if (c.fault.kind == sim::BootFaultKind::CorruptEcho) {
    sim::BootLoaderConfig config = sim_.bootLoader().Config();
    config.echo = true;
    sim_.bootLoader().SetConfig(config);
    SetReadBack(true);
  }
  sim_.bootLoader().Inject(c.fault);
  EXPECT_EQ(Load(file.path.string()), c.result);
  if (*c.message) {
    ASSERT_FALSE(callback_.errors.empty());
    EXPECT_EQ(callback_.errors.back(), c.message);
  } else {
    EXPECT_TRUE(callback_.errors.empty()) << callback_.errors.front();
    ExpectFlashHolds(file);
  }
  // Whatever happened, the host has its line back as it lent it.
  EXPECT_EQ(port_.BaudRate(), kHostBaud);
}

// The addresses in the texts follow from the faults: 114 is 0x72, so 0x3E8000 + 114 is reported as
// 003e8072. The lambda at the end turns each case's name into part of the test name, so names must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Faults, FirmwareLoadFaultTest,
    ::testing::Values(
        FaultCase{"LostAck", {sim::BootFaultKind::LostAck}, E_FAIL, "Send packet rejected\n"},
        FaultCase{"NakedRequest", {sim::BootFaultKind::NakRequest}, S_OK, ""},
        FaultCase{"RefusedReplyIsResent", {sim::BootFaultKind::BadReplyChecksum}, S_OK, ""},
        FaultCase{"CorruptEcho",
                  {sim::BootFaultKind::CorruptEcho, 0, 5},
                  E_FAIL,
                  "Failed to load boot code.\n"},
        FaultCase{"VerifyFailure",
                  {sim::BootFaultKind::VerifyFailure, 0x3F0000},
                  E_FAIL,
                  "Verify Failed, Address = 003f0000\n"},
        FaultCase{"ProgramError",
                  {sim::BootFaultKind::ProgramError, 0x3E8000 + 114},
                  E_FAIL,
                  "Write Failed, Address = 003e8072, Error = 5\n"},
        FaultCase{"EraseError", {sim::BootFaultKind::EraseError}, E_FAIL, "Erase Failed\n"}),
    [](const auto& fault) { return std::string(fault.param.name); });

TEST_F(FirmwareLoadTest, RefusedReplyIsResentWithItsOwnSequence) {
  const FixtureFile file = DefaultFile();
  sim_.bootLoader().Inject({sim::BootFaultKind::BadReplyChecksum, 0, 0, 3});
  ASSERT_EQ(Load(file.path.string()), S_OK) << callback_.errors.back();
  // The three refusals must reach the target as naks, and the load still has to succeed.
  EXPECT_EQ(sim_.bootLoader().Recorded().naksReceived, 3);
}

TEST_F(FirmwareLoadTest, PowerLossMidProgrammingFailsAndTheNextLoadWorks) {
  const FixtureFile file = DefaultFile();
  sim_.bootLoader().Inject({sim::BootFaultKind::PowerLoss, 0, 0, 3});
  EXPECT_EQ(Load(file.path.string()), E_FAIL);
  ASSERT_FALSE(callback_.errors.empty());
  // The full text also holds an address and an error number, so only its fixed beginning is looked
  // for.
  EXPECT_NE(callback_.errors.back().find("Write Failed"), std::string::npos);
  // The second load begins with a unit query, which needs the application running again.
  ASSERT_TRUE(WaitForApplication());
  callback_.errors.clear();
  ASSERT_EQ(Load(file.path.string()), S_OK);
  ExpectFlashHolds(file);
}

TEST_F(FirmwareLoadTest, UnitThatDoesNotEnterItsBootLoaderIsNotTouched) {
  const FixtureFile file = DefaultFile();
  sim::Fault silence;
  silence.kind = sim::FaultKind::Silence;
  // Only the upgrade command goes unanswered. The unit query before it succeeds, so the failure
  // comes from EnterBootLoader.
  silence.command = 0x657D;
  sim_.InjectFault(silence);
  EXPECT_EQ(Load(file.path.string()), E_FAIL);
  EXPECT_EQ(callback_.errors,
            (std::vector<std::string>{"Error Getting Device Id (Communication error)",
                                      "Unable to initialize firmware upgrade mode"}));
  EXPECT_EQ(sim_.bootLoader().Recorded().bootStreams, 0);
}

TEST_F(FirmwareLoadTest, ShortUnitInformationIsRefused) {
  sim::UnitInfoConfig unit = sim_.instrument().Unit();
  unit.form = sim::UnitInfoForm::Old48Qrne;
  sim_.instrument().SetUnit(unit);
  EXPECT_EQ(Load(DefaultFile().path.string()), E_FAIL);
  // The unit query itself fails here, so the general text is the one about connecting, not the one
  // about the upgrade mode.
  EXPECT_EQ(callback_.errors,
            (std::vector<std::string>{"Error Getting Device Id (Not enough bytes returned)",
                                      "Unable to connect to device"}));
}

TEST_F(FirmwareLoadTest, CancelDuringBootDownloadEndsAsCancelled) {
  // Phases are reported from within the program job, so the unit is already in its boot loader
  // when the cancel is thrown. The line must come back at the host's rate even then.
  callback_.cancelAtPhase = 1;
  EXPECT_EQ(Load(DefaultFile().path.string()), S_FALSE);
  EXPECT_TRUE(callback_.errors.empty());
  EXPECT_EQ(port_.BaudRate(), kHostBaud);
}

TEST_F(FirmwareLoadTest, DamagedFileIsReportedAndNothingIsErased) {
  const FixtureFile file = DefaultFile();
  // A marker in the first word of a section that the load would replace. If it is still there
  // afterwards, neither an erase nor a write took place.
  sim_.instrument().Flash().Write(0x3F6000, std::vector<std::uint16_t>{0xBEEF});
  // A code file made with another key fails its CRC.
  platform::HKEY key = nullptr;
  ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLoader",
                                     0, platform::KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  const char other[] = "AnotherMakersKey!";
  ASSERT_EQ(platform::RegSetValueEx(key, "CodeFileKey", platform::REG_SZ, other, sizeof other),
            ERROR_SUCCESS);
  const HRESULT hr = Load(file.path.string());
  // The result is checked only after the value is deleted, so a failed assertion on it cannot
  // leave the other key behind for later tests.
  platform::RegDeleteValue(key, "CodeFileKey");
  platform::RegCloseKey(key);
  EXPECT_EQ(hr, E_FAIL);
  ASSERT_FALSE(callback_.errors.empty());
  EXPECT_EQ(callback_.errors.back(), "Quorin Code File File is corrupted");
  EXPECT_EQ(sim_.instrument().Flash().Read(0x3F6000, 1).front(), 0xBEEF);
  // The file check throws before EnterBootLoader is called, so the unit was never asked to
  // prepare.
  EXPECT_FALSE(sim_.instrument().UpgradePrepared());
}

TEST_F(FirmwareLoadTest, ArgumentsAreCheckedBeforeThePortIsTouched) {
  void* object = nullptr;
  ASSERT_EQ(loader::CreateLoaderObject(kLoader2ObjectType, &object, kLoaderBuildCode), S_OK);
  auto* loader2 = static_cast<IQuorinLoader2*>(object);
  LoaderLoadParams params;
  // The file need not exist, as every call below is refused before it would be opened.
  params.fileName = "x.qcf";
  // The nearest values outside the accepted range of 1 to 127.
  for (int address : {0, 128}) {
    params.address = address;
    EXPECT_EQ(loader2->LoadSoftware(&port_, &params), E_INVALIDARG);
  }
  params.address = 1;
  EXPECT_EQ(loader2->LoadSoftware(reinterpret_cast<void*>(std::intptr_t{-1}), &params),
            E_INVALIDARG);
  EXPECT_EQ(loader2->LoadSoftware(nullptr, &params), E_INVALIDARG);
  EXPECT_EQ(loader2->LoadSoftware(&port_, nullptr), E_INVALIDARG);
  loader2->Release();
  // None of the refused calls may have sent a request to the unit.
  EXPECT_EQ(sim_.RequestCount(), 0u);
}

}  // namespace
