// The calibration tools as the program installs them: their commands' entries, and the
// check of the linearization units whenever a file manager takes over an instrument's files.
#include "app/tool_services.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "app/shell_services.h"
#include "comm/quorin_file_mgr.h"
#include "platform/byte_codec.h"
#include "support/app_test_application.h"

namespace {

// A linearization table of one point whose unit name was typed in lower case.
QuorinFileMgrPtr FilesWithTable(const char* unit, float factor) {
  std::array<std::uint8_t, 84> payload{};
  std::memcpy(payload.data(), unit, std::strlen(unit));
  platform::WriteLe16(payload, 64, 1);
  platform::WriteLeFloat(payload, 72, factor);
  const QuorinFileMgrPtr files = CQuorinFileMgr::CreateBlankFileMgr();
  EXPECT_TRUE(
      files->WriteFile(kLinearTableFile, payload.data(), Persistence::kPermanent, payload.size()));
  return files;
}

std::string UnitOf(CQuorinFileMgr& files) {
  std::array<std::uint8_t, 84> payload{};
  EXPECT_TRUE(files.ReadFile(kLinearTableFile, payload.data(), payload.size()));
  return std::string(reinterpret_cast<const char*>(payload.data()));
}

TEST(ToolServices, CommandsGetTheirToolsAndTakenOverTablesTheirUnits) {
  ShellServices services;
  InstallToolServices(services);
  EXPECT_TRUE(services.createFlowRateCalibration);
  EXPECT_TRUE(services.runOutputCalibrationWizard);
  EXPECT_TRUE(services.runFrequencyOutputTest);
  EXPECT_TRUE(services.runTxWaveformSheet);
  EXPECT_TRUE(services.editTxWaveform);

  const QuorinFileMgrPtr taken = CQuorinFileMgr::CreateBlankFileMgr();
  ASSERT_TRUE(SyncFileMgr(*FilesWithTable("gpm", 1.0f), *taken));
  EXPECT_EQ(UnitOf(*taken), "GPS") << "an unknown unit becomes gallons per second";

  RemoveToolServices();
  const QuorinFileMgrPtr untouched = CQuorinFileMgr::CreateBlankFileMgr();
  ASSERT_TRUE(SyncFileMgr(*FilesWithTable("gpm", 1.0f), *untouched));
  EXPECT_EQ(UnitOf(*untouched), "gpm");
}

}  // namespace
