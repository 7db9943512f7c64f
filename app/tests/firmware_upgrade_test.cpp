// "Upgrade Software..." as the program runs it: the bridge binds the built loader library,
// hands it the open port of the worker and answers its callbacks through the worker, and
// the unattended load leaves the simulator's flash equal to the code file.
#include <filesystem>

#include <gtest/gtest.h>

#include "config/quorin_software_loader.h"
#include "platform/registry.h"
#include "sim/boot_code_image.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/loader_registry.h"
#include "support/app_test_application.h"
#include "toolkit/code_file.h"
#include "toolkit/id_exception.h"

namespace {

// This initialiser runs before the tests start, so the environment is registered in time.
// GoogleTest owns the object; the pointer just gives the call a place to run.
[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new LoaderRegistryEnvironment("quorin-firmware-upgrade"));

constexpr int kComPort = 41;
// The copy of the library in the tests' own folder (libraries load only from there).
const std::filesystem::path kLoaderLibrary = kLoaderLibraryName;

// Fills the caller's vector as well as the file, so the test can compare the flash with it
// afterwards. The pattern i * 3 + 1 wraps at 256 (byte 0 is 1, byte 1 is 4, byte 85 is 0) and
// gives neighbouring bytes different values, so swapped bytes show up.
std::filesystem::path WriteApplicationFile(std::vector<std::uint8_t>& bytes) {
  bytes.resize(600);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
  const codefile::CodeRegion regions[] = {{0x3F6000, bytes}};
  const auto path = PrivateRegistryEnvironment::Dir() / "firmware.qcf";
  codefile::WriteCodeFile(path, sim::BootCodeImage(), codefile::BuildCodeBlock(regions),
                          "Version = 4.10.2010.0401\n", codefile::ConfiguredKey());
  return path;
}

TEST(FirmwareUpgradeTest, UnattendedLoadThroughTheProgramsOwnPort) {
  ConnectedInstrument instrument(kComPort);
  ASSERT_TRUE(instrument.Identify());
  std::vector<std::uint8_t> bytes;
  SoftwareUpgradeOptions options;
  options.softwareFile = WriteApplicationFile(bytes).string();
  options.baudRate = 115200;

  CQuorinSoftwareLoader loader(instrument.Data(), "Lumaric QuorinModule Software Loader",
                               kLoaderLibrary);
  ASSERT_TRUE(loader.CheckTarget());
  CodeFileInfo info;
  EXPECT_TRUE(loader.CheckSoftwareFile(options.softwareFile, &info));
  // The year is the third number of the version text written into the file, 4.10.2010.0401.
  EXPECT_EQ(info.versionYear, 2010);
  // SetPolling returns the state it replaces. Polling is switched on here, so a true from the call
  // after the load shows that it is on again; that call also puts the earlier state back.
  const bool polling = instrument.Data().SetPolling(true);
  ASSERT_TRUE(loader.LoadSoftware(nullptr, &options));
  EXPECT_TRUE(instrument.Data().SetPolling(polling));  // polling came back on

  // Flash is read in words, so 600 bytes are 300 words. The first byte of a pair is the low half:
  // bytes 1 and 4 make word 0 equal to 0x0401.
  const auto words = instrument.Instrument().Flash().Read(0x3F6000, bytes.size() / 2);
  for (std::size_t i = 0; i < words.size(); ++i)
    ASSERT_EQ(words[i], bytes[2 * i] | bytes[2 * i + 1] << 8) << i;
  EXPECT_TRUE(instrument.Instrument().UpgradePrepared());
  EXPECT_EQ(instrument.Simulator().bootLoader().Recorded().runs, 1);
  // The worker talks to the application again on its own line.
  EXPECT_TRUE(loader.CheckTarget());
}

TEST(FirmwareUpgradeTest, UnitOnItsSecondPortIsRefused) {
  sim::InstrumentConfig config;
  config.unit.flags = sim::kUnitFlagComB;
  ConnectedInstrument instrument(kComPort, config);
  ASSERT_TRUE(instrument.Identify());
  CQuorinSoftwareLoader loader(instrument.Data(), "title", kLoaderLibrary);
  EXPECT_FALSE(loader.CheckTarget());
  // This has to stop the test on failure, because front() on an empty list is undefined.
  ASSERT_EQ(instrument.Prompts().AskedCount(), 1u);
  EXPECT_EQ(instrument.Prompts().Asked().front().textId, 18311u);
}

TEST(FirmwareUpgradeTest, MissingLibraryIsReported) {
  ConnectedInstrument instrument(kComPort);
  try {
    // The constructor itself throws when the library cannot be bound, so FAIL() is reached only if
    // it returned normally.
    CQuorinSoftwareLoader loader(instrument.Data(), "title",
                                 PrivateRegistryEnvironment::Dir() / "QuorinLoaderUtil.so");
    FAIL() << "no error";
  } catch (const IdException& error) {
    EXPECT_EQ(error.TextId(), 18282u);
  }
}

TEST(FirmwareUpgradeTest, LibraryObjectsThroughTheExport) {
  LoaderCreateObjFn* factory = nullptr;
  ASSERT_EQ(platform::BindFactory(kLoaderLibrary, &factory), S_OK);
  void* object = nullptr;
  EXPECT_EQ(factory(3, &object, kLoaderBuildCode), E_OUTOFMEMORY);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(factory(kLoaderObjectType, &object, kLoaderBuildCode), S_OK);
  auto* loader = static_cast<IQuorinLoader*>(object);
  EXPECT_EQ(loader->CheckVersion(10), 0);
  EXPECT_EQ(loader->CheckVersion(11), 1);
  EXPECT_EQ(loader->UpgradeSoftware(nullptr, nullptr, UpgradeRun::kUnattended), E_INVALIDARG);
  // A default-made info gets past the null check tried above, but the call is still refused.
  LoaderUpgradeInfo info;
  EXPECT_EQ(loader->UpgradeSoftware(nullptr, &info, UpgradeRun::kUnattended),
            E_INVALIDARG);  // no port lent
  char text[8];
  // The text fills all 8 characters and leaves no room for a terminating zero, so the string below
  // is built with an explicit length.
  loader->GetErrorText(E_FAIL, text, sizeof text);
  EXPECT_EQ(std::string(text, sizeof text), "???? Get");
  // The object came from the library's factory, so it is given back through Release and not
  // deleted.
  loader->Release();
}

}  // namespace
