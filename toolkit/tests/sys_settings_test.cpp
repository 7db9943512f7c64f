/*
 * Runs CSysSettings against a registry file and an ini file in a temporary folder. A test writes
 * the stored text, builds a copy, changes fields and saves, then looks at the raw file text or at
 * a fresh copy. Building a copy already loads it, and the tests rely on that. Tests of the command
 * line and of the process-wide instance run in a child process, as the section chosen there would
 * otherwise carry over into the tests that follow.
 */
#include "toolkit/sys_settings.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/tests/support/temp_dir.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n\n";
constexpr const char* kProgramSection = "[HKEY_CURRENT_USER\\Software\\Lumaric\\QuorinLink]\n";

class SysSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path();
    // Both paths hold for the whole process, so they are pointed at this test's folder before any
    // settings object is built.
    Registry::SetFilePath(dir_ / "registry.reg");
    SetProgramIniPath(dir_ / "QuorinLink.ini");
  }

  void WriteRegistry(const std::string& body) {
    ASSERT_TRUE(WriteFileAtomically(dir_ / "registry.reg", kHeader + body));
  }
  // Reads the file directly, past the settings class, so that a check sees what was really written
  // and in which format.
  std::string RegistryText() const {
    std::string s;
    ReadWholeFile(dir_ / "registry.reg", s);
    return s;
  }
  static DWORD Stored(std::string_view subKey, std::string_view name) {
    // A start value that none of the checks expects, so that a read which stores nothing shows up
    // as a mismatch.
    DWORD v = 0xDEADBEEF;
    RegGetDword(HKEY_CURRENT_USER, subKey, name, &v);
    return v;
  }

  // The process-wide instance and the key path exist once per process: run fn in a fresh
  // one (the program started again, running only this test).
  template <typename Fn>
  void InFreshProcess(Fn fn) {
    // This style starts the test program again and runs the test from its beginning, so the code
    // before the InFreshProcess call runs in the child as well. The other style, "fast", would
    // fork and hand the parent's state to the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child leaves through std::exit, which does not run the destructors of local or fixture
    // objects, so it removes dir_ itself instead of leaving that to temp_.
    EXPECT_EXIT(
        {
          // The child's failures are reported through its standard error and exit code.
          ::testing::TestPartResultArray failures;
          {
            ::testing::ScopedFakeTestPartResultReporter reporter(&failures);
            fn();
          }
          for (int i = 0; i < failures.size(); ++i) {
            const auto& f = failures.GetTestPartResult(i);
            std::fprintf(stderr, "%s:%d: %s\n", f.file_name(), f.line_number(), f.message());
          }
          std::error_code ec;
          fs::remove_all(dir_, ec);
          std::exit(failures.size() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }

  TempDir temp_{"sys-settings-test"};
  fs::path dir_;
};

TEST_F(SysSettingsTest, FirstRunGivesEveryDefault) {
  CSysSettings s;
  // False because nothing is stored yet; the defaults are in place all the same.
  EXPECT_FALSE(s.LoadFromRegistry());
  EXPECT_EQ(SysSettingsKeyPath(), "Software\\Lumaric\\QuorinLink");
  EXPECT_EQ(s.id, 1u);
  EXPECT_EQ(s.comPort, 32021);
  EXPECT_EQ(s.comPortBaudRate, 19200);
  EXPECT_EQ(s.comPortAddress, 127);
  EXPECT_EQ(s.comQuorinTurnAround, 3);
  EXPECT_EQ(s.comQuorinWaitEraseFlash, 3000);
  EXPECT_EQ(s.comQuorinWaitWriteFile, 150);
  EXPECT_EQ(s.comQuorinWait, 100);
  EXPECT_EQ(s.manufacturingSupport, 0);
  EXPECT_EQ(s.histDataBufSize, 10000);
  EXPECT_EQ(s.expertModeMenu, 0);
  EXPECT_EQ(s.enableIpcServer, 0);
  EXPECT_EQ(s.enableWizardConfig, 0);
  EXPECT_EQ(s.logEnable, 0);
  EXPECT_EQ(s.logOptions, 127);
  EXPECT_EQ(s.logDirectory, "");
  EXPECT_EQ(s.logInterval, 30);
  EXPECT_EQ(s.logA2dData, 0);
  EXPECT_EQ(s.logA2dDataCount, 10);
  EXPECT_EQ(s.snapshotDir, "");
  EXPECT_EQ(s.snapshotShowOnlyWithCtrlKey, 0);
  EXPECT_EQ(s.enableLinearization, 1);
  EXPECT_TRUE(IsNullGuid(s.quorinHmiGuid));
  EXPECT_EQ(s.manufacturingIniFile, "");
  EXPECT_EQ(s.histGraphScaleX, 3);
  EXPECT_EQ(s.histGraphScaleY, 7);
  EXPECT_EQ(s.histGraphScaleCustomValue, 1.0);
  EXPECT_EQ(s.pidDiagShowFilteredData, 1);
  EXPECT_FALSE(s.specFeaturesProgSetpoint);
  EXPECT_FALSE(s.specFeaturesEnableGrams);

  // Nothing changed, nothing written.
  EXPECT_TRUE(s.SaveToRegistry());
  EXPECT_EQ(RegistryText().find("\"ComPort\""), std::string::npos);
}

// Each stored line is one case. Text where a number belongs, a number where text belongs, one byte
// for an eight-byte double and 20 bytes for a 16-byte GUID all give the default, without spoiling
// the good values beside them.
TEST_F(SysSettingsTest, StoredValuesLoadAndBadOnesTakeDefaults) {
  WriteRegistry(
      std::string(kProgramSection) +
      "\"HistDataBufSize\"=dword:000001f4\n"
      "\"LogOptions\"=dword:00012345\n"
      "\"SnapshotDir\"=\"/data/snap\"\n"
      "\"SpecFeatures_EnableGrams\"=dword:00000002\n"
      "\"ComPort\"=\"COM3\"\n"
      "\"ComPortBaudRate\"=hex:00,4b,00,00\n"
      "\"HistGraphScaleCustomValue\"=hex:01\n"
      "\"QuorinHmiGUID\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14\n"
      "\"LogDirectory\"=dword:00000001\n"
      "\"SpecFeatures_ProgSetpoint\"=\"1\"\n");
  CSysSettings s;
  EXPECT_TRUE(s.LoadFromRegistry());
  EXPECT_EQ(s.histDataBufSize, 500);  // a working copy sees no minimum
  // Of the stored 0x12345 the low 16 bits remain, 0x2345.
  EXPECT_EQ(s.logOptions, 0x2345);
  EXPECT_EQ(s.snapshotDir, "/data/snap");
  // Stored as 2: the switch is on for that value too, not just for 1.
  EXPECT_TRUE(s.specFeaturesEnableGrams);
  EXPECT_EQ(s.comPort, 32021);
  EXPECT_EQ(s.comPortBaudRate, 19200);
  EXPECT_EQ(s.histGraphScaleCustomValue, 1.0);
  EXPECT_TRUE(IsNullGuid(s.quorinHmiGuid));
  EXPECT_EQ(s.logDirectory, "");
  EXPECT_FALSE(s.specFeaturesProgSetpoint);
}

TEST_F(SysSettingsTest, SavesWriteOnlyWhatEachCopyChanged) {
  // Two copies loaded at the same time, as two dialogs or two instances hold them.
  CSysSettings a;
  CSysSettings b;
  a.logInterval = 60;
  a.quorinHmiGuid = MakeGuid("{DEAAE92E-292B-477D-AFF6-FF9050BA49D9}");
  ASSERT_TRUE(a.SaveToRegistry());
  b.snapshotDir = "/snap";
  b.histGraphScaleCustomValue = 0.25;
  // b still holds the old logInterval of 30. Its save must not put that back over the 60 that a
  // has just stored; c then shows the changes of both.
  ASSERT_TRUE(b.SaveToRegistry());

  CSysSettings c;
  EXPECT_EQ(c.logInterval, 60);
  EXPECT_EQ(c.snapshotDir, "/snap");
  EXPECT_EQ(c.histGraphScaleCustomValue, 0.25);
  EXPECT_EQ(c.quorinHmiGuid, a.quorinHmiGuid);
  std::string text = RegistryText();
  // The first three GUID fields are stored little-endian, so DEAAE92E becomes 2e,e9,aa,de, while
  // the last eight bytes keep the order of the text.
  EXPECT_NE(text.find("\"QuorinHmiGUID\"=hex:2e,e9,aa,de,2b,29,7d,47,af,f6,ff,90,50,ba,49,d9\n"),
            std::string::npos)
      << text;
  // 0.25 as a double is 0x3FD0000000000000, stored with its lowest byte first.
  EXPECT_NE(text.find("\"HistGraphScaleCustomValue\"=hex:00,00,00,00,00,00,d0,3f\n"),
            std::string::npos);
  EXPECT_EQ(text.find("\"ComPort\""), std::string::npos);
}

TEST_F(SysSettingsTest, SwitchesAreWrittenOnlyWhenChanged) {
  CSysSettings early;  // loaded before the switch below is set
  CSysSettings a;
  ASSERT_TRUE(a.SaveToRegistry());
  EXPECT_EQ(RegistryText().find("SpecFeatures_"), std::string::npos);

  a.specFeaturesEnableGrams = true;
  ASSERT_TRUE(a.SaveToRegistry());
  std::string text = RegistryText();
  EXPECT_NE(text.find("\"SpecFeatures_EnableGrams\"=dword:00000001"), std::string::npos);
  // The switches are judged one by one: changing one does not write the other.
  EXPECT_EQ(text.find("SpecFeatures_ProgSetpoint"), std::string::npos);

  // A copy that did not touch the switch leaves it as stored.
  early.specFeaturesProgSetpoint = true;
  ASSERT_TRUE(early.SaveToRegistry());
  bool progSetpoint = false, grams = false;
  ASSERT_TRUE(CSysSettings::LoadSpecFeatures(progSetpoint, grams));
  EXPECT_TRUE(progSetpoint);
  EXPECT_TRUE(grams);
}

TEST_F(SysSettingsTest, ManufacturingSupportComesFromTheIniFile) {
  // Section and key match in any case and with spaces around them, and 7 loads as 1. An Enabled
  // line under another section, or after a section line without its closing bracket, has no
  // effect.
  struct Case {
    const char* ini;  // null: no file
    int expected;
  } cases[] = {
      {nullptr, 0},
      {"[ManufacturingSupport]\nEnabled=1\n", 1},
      {"[manufacturingsupport]\n  enabled = 7 \n", 1},
      {"[ManufacturingSupport]\nEnabled=0\n", 0},
      {"[Configuration]\nEnabled=1\n", 0},
      {"\x01\x02garbage\n[ManufacturingSupport\nEnabled=1\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "(none)");
    // Clears the file of the round before. On the first round there is none, which fs::remove
    // answers with false, not with an error.
    fs::remove(dir_ / "QuorinLink.ini");
    if (c.ini) {
      ASSERT_TRUE(WriteFileAtomically(dir_ / "QuorinLink.ini", c.ini));
    }
    CSysSettings s;
    EXPECT_EQ(s.manufacturingSupport, c.expected);
    // Turns 0 into 1 or 1 into 0, so the save meets a real change that it must leave out. The
    // fresh copy below then still has the ini file's value.
    s.manufacturingSupport = 1 - c.expected;
    ASSERT_TRUE(s.SaveToRegistry());  // never written
    EXPECT_EQ(CSysSettings().manufacturingSupport, c.expected);
  }
}

// Three sources meet here: the command line (port 3, 57600 baud), the section of port 3 (port 9,
// 9600 baud, buffer 500) and the program's section (port 7). The process-wide instance puts the
// command line over the port's section, while a newly built copy shows the section alone.
TEST_F(SysSettingsTest, ProcessWideInstanceKeepsItsOverridesInMemory) {
  const std::string section = "Software\\Lumaric\\QuorinLink\\ComSec3";
  WriteRegistry(std::string(kProgramSection) +
                "\"ComPort\"=dword:00000007\n\n"
                "[HKEY_CURRENT_USER\\" +
                section +
                "]\n"
                "\"ComPort\"=dword:00000009\n"
                "\"ComPortBaudRate\"=dword:00002580\n"
                "\"HistDataBufSize\"=dword:000001f4\n");
  ASSERT_TRUE(WriteFileAtomically(dir_ / "QuorinLink.ini", "[ManufacturingSupport]\nEnabled=1\n"));
  InFreshProcess([&] {
    // Comes before any settings object is built, because it also decides which section they load
    // from.
    SetSysSettingsCommandLine(3, 57600);  // -c3 -b57600
    EXPECT_EQ(SysSettingsKeyPath(), section);
    CSysSettings& global = GetSysSettings();
    EXPECT_EQ(global.comPort, 3);
    EXPECT_EQ(global.comPortBaudRate, 57600);
    // The section holds 500; the process-wide instance raises it to its minimum of 1000.
    EXPECT_EQ(global.histDataBufSize, 1000);
    EXPECT_TRUE(IsManufacturingSupportEnabled());

    CSysSettings working;  // the preferences dialog's copy
    EXPECT_EQ(working.comPort, 9);
    EXPECT_EQ(working.comPortBaudRate, 9600);
    EXPECT_EQ(working.histDataBufSize, 500);

    // The preferences save must survive a later save of the process-wide instance.
    working.histDataBufSize = 20000;
    ASSERT_TRUE(working.SaveToRegistry());
    // Changes just this field, so the save must write neither the raised 1000 nor the port and
    // baud rate of the command line.
    global.pidDiagShowFilteredData = 0;
    ASSERT_TRUE(global.SaveToRegistry());
    EXPECT_EQ(Stored(section, "HistDataBufSize"), 20000u);
    EXPECT_EQ(Stored(section, "ComPort"), 9u);
    EXPECT_EQ(Stored(section, "ComPortBaudRate"), 9600u);
    EXPECT_EQ(Stored(section, "PidDiagShowFilteredData"), 0u);
    EXPECT_EQ(Stored("Software\\Lumaric\\QuorinLink", "ComPort"), 7u);

    // The communication set-up: a copy of the instance, saved, then the instance reloaded.
    CSysSettings sheet(global);
    // The copy starts with the command line's 57600, so 38400 is a change and gets stored, and the
    // reload then shows it. The port was not changed: it stays 3 in memory and 9 in the registry.
    sheet.comPortBaudRate = 38400;
    ASSERT_TRUE(sheet.SaveToRegistry());
    global.LoadFromRegistry();
    EXPECT_EQ(global.comPort, 3);  // not chosen by the operator: still the command line's
    EXPECT_EQ(global.comPortBaudRate, 38400);
    EXPECT_EQ(global.histDataBufSize, 20000);
    EXPECT_EQ(Stored(section, "ComPort"), 9u);

    // Another port chosen: the settings move to that port's section, whole.
    CSysSettings sheet2(global);
    sheet2.comPort = 5;
    ASSERT_TRUE(sheet2.SaveToRegistry());
    const std::string moved = "Software\\Lumaric\\QuorinLink\\ComSec5";
    // Saving another port switches the key path for the whole process, so the reload below already
    // reads ComSec5.
    EXPECT_EQ(SysSettingsKeyPath(), moved);
    EXPECT_EQ(SysSettingsSectionPort(), 5);
    global.LoadFromRegistry();
    EXPECT_EQ(global.comPort, 5);
    // sheet2 did not change this value. It is found in the new section because a move writes all
    // values, not just the changed ones.
    EXPECT_EQ(global.histDataBufSize, 20000);
    EXPECT_EQ(Stored(moved, "ComPort"), 5u);
    EXPECT_EQ(Stored(moved, "ComPortBaudRate"), 38400u);
    EXPECT_EQ(Stored(section, "ComPort"), 9u) << "the old port's section stays as it was";

    // The automatic port is no port of its own: the section stays.
    CSysSettings sheet3(global);
    sheet3.comPort = kComPortAuto;
    ASSERT_TRUE(sheet3.SaveToRegistry());
    EXPECT_EQ(SysSettingsKeyPath(), moved);
  });
}

TEST_F(SysSettingsTest, ProcessWideMinimumAppliesWithoutCommandLine) {
  WriteRegistry(std::string(kProgramSection) + "\"HistDataBufSize\"=dword:fffffffb\n");  // -5
  InFreshProcess([&] {
    EXPECT_EQ(SysSettingsKeyPath(), "Software\\Lumaric\\QuorinLink");
    // The minimum also catches a negative value, while the plain copy below keeps the -5.
    EXPECT_EQ(GetSysSettings().histDataBufSize, 1000);
    EXPECT_EQ(GetSysSettings().comPort, 32021);
    EXPECT_EQ(CSysSettings().histDataBufSize, -5);
    EXPECT_FALSE(IsManufacturingSupportEnabled());
  });
}

}  // namespace
