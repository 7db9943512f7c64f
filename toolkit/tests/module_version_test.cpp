/*
 * Checks how CModuleVersion reads a module's version record, formats the file version and asks a
 * library for its version through its export. The subjects are the test program itself, a library
 * with a record, one without, a missing file and a text file. The libraries must lie in the
 * program folder, since the tests name them without a path. Failed calls are made on objects that
 * already hold data, to show that nothing old remains.
 */
#include "toolkit/module_version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/loaded_module.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The cast to the base limits the comparison to the fixed record; the path, language and strings
// that the class adds are checked separately.
bool FixedRecordIsZero(const CModuleVersion& v) {
  const VS_FIXEDFILEINFO zero{};
  return std::memcmp(static_cast<const VS_FIXEDFILEINFO*>(&v), &zero, sizeof zero) == 0;
}

TEST(CModuleVersion, ReadsTheRunningProgramsRecord) {
  // The project version must have exactly four numeric parts, or the test stops here.
  unsigned expected[4] = {};
  ASSERT_EQ(std::sscanf(QUORIN_TEST_PROJECT_VERSION, "%u.%u.%u.%u", &expected[0], &expected[1],
                        &expected[2], &expected[3]),
            4);
  CModuleVersion version;
  EXPECT_EQ(version.GetVersionString("ProductName"), "");  // nothing read yet
  // Code page 1252 and language 0 are the values of an object that has read nothing; a failed read
  // must return to them.
  EXPECT_EQ(version.GetCodePage(), 1252);
  EXPECT_EQ(version.GetLanguage(), 0);

  // A null name stands for the running program.
  ASSERT_TRUE(version.ReadModuleVersion(nullptr));
  EXPECT_EQ(version.dwSignature, 0xFEEF04BDu);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(version.FileVersionPart(i), expected[i]) << i;
  EXPECT_EQ(version.GetModulePath(), fs::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(version.GetLanguage(), 0x0409);
  EXPECT_EQ(version.GetCodePage(), 65001);
  EXPECT_EQ(version.GetVersionString("ProductName"), "QuorinLink");
  EXPECT_EQ(version.GetVersionString("FileVersion"), QUORIN_TEST_PROJECT_VERSION);
  EXPECT_EQ(version.GetVersionString("NoSuchValue"), "");
}

TEST(CModuleVersion, FormatsTheFileVersionText) {
  struct Case {
    unsigned parts[4];
    const char* text;
  };
  // The minor number is padded to two digits and the last two parts to four, so 3, 1, 5, 7 becomes
  // 3.01.0005.0007. Longer numbers are kept whole, as 65535 shows.
  const std::vector<Case> cases = {
      {{4, 10, 2026, 1231}, "Version 4.10.2026.1231"},
      {{4, 10, 2010, 401}, "Version 4.10.2010.0401"},
      {{3, 1, 5, 7}, "Version 3.01.0005.0007"},
      {{65535, 65535, 65535, 65535}, "Version 65535.65535.65535.65535"},
  };
  for (const auto& c : cases) {
    CModuleVersion version;
    // Each 32-bit field holds two parts, the first in the high half: 4 and 10 give 0x0004000A. No
    // module is read, so the text comes from these two fields alone.
    version.dwFileVersionMS = (c.parts[0] << 16) | c.parts[1];
    version.dwFileVersionLS = (c.parts[2] << 16) | c.parts[3];
    EXPECT_EQ(version.GetFileVersionText(), c.text);
  }
}

TEST(CModuleVersion, ReadsALibraryFromItsFileWithoutLoadingItThenFromMemory) {
  const fs::path path = platform::ProgramDir() / "module_test_versioned.so";
  CModuleVersion fromFile;
  ASSERT_TRUE(fromFile.ReadModuleVersion("module_test_versioned.so"));
  // Has to stand before library.Load below. It shows that reading the record left the library out
  // of the process.
  EXPECT_FALSE(platform::LoadedModuleOfFile(path).has_value());
  EXPECT_EQ(fromFile.GetModulePath(), path.string());
  EXPECT_EQ(fromFile.GetVersionString("FileDescription"), "QuorinLink test library");
  EXPECT_EQ(fromFile.dwFileType, 2u);

  platform::Module library;
  ASSERT_EQ(library.Load(path), ERROR_SUCCESS);
  CModuleVersion fromMemory;
  // The library is now loaded and is named by its full path. The record must match, byte for byte,
  // the one read from the file.
  ASSERT_TRUE(fromMemory.ReadModuleVersion(path.c_str()));
  EXPECT_EQ(std::memcmp(static_cast<VS_FIXEDFILEINFO*>(&fromMemory),
                        static_cast<VS_FIXEDFILEINFO*>(&fromFile), sizeof(VS_FIXEDFILEINFO)),
            0);
  EXPECT_EQ(fromMemory.GetVersionString("OriginalFilename"), "module_test_versioned.so");
}

TEST(CModuleVersion, AModuleWithoutARecordGivesFalseAndAZeroRecord) {
  TempDir tmp;
  const fs::path text = tmp / "notes.txt";
  ASSERT_TRUE(platform::WriteFileAtomically(text, "not a program"));
  const std::vector<std::string> modules = {"module_test_plain.so", "module_test_missing.so",
                                            text.string()};
  for (const auto& name : modules) {
    CModuleVersion version;
    // A good read first: nothing of it may survive the failed one.
    ASSERT_TRUE(version.ReadModuleVersion(nullptr));
    EXPECT_FALSE(version.ReadModuleVersion(name.c_str())) << name;
    EXPECT_TRUE(FixedRecordIsZero(version)) << name;
    EXPECT_EQ(version.GetVersionString("ProductName"), "") << name;
    EXPECT_EQ(version.GetCodePage(), 1252) << name;
    EXPECT_EQ(version.GetLanguage(), 0) << name;
  }
}

TEST(CModuleVersion, GetDllVersionCallsTheExportOfALibraryInTheProgramFolder) {
  DLLVERSIONINFO info{};
  ASSERT_TRUE(CModuleVersion::GetDllVersion("module_test_versioned.so", info));
  // 20 bytes are the five 32-bit fields of DLLVERSIONINFO.
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwMajorVersion, 4u);
  EXPECT_EQ(info.dwMinorVersion, 10u);
  EXPECT_EQ(info.dwBuildNumber, 2026u);

  TempDir outside;
  // The copy has the same content and the same export as the accepted library; it is refused
  // because of where it lies.
  const fs::path copy = outside / "module_test_versioned.so";
  fs::copy_file(platform::ProgramDir() / "module_test_versioned.so", copy);
  const std::vector<std::string> refused = {"module_test_plain.so", "module_test_missing.so",
                                            copy.string()};
  for (const auto& name : refused) {
    // Set before every call so that the 0 expected below can only come from the refused call
    // clearing the structure.
    info.dwMajorVersion = 99;
    EXPECT_FALSE(CModuleVersion::GetDllVersion(name.c_str(), info)) << name;
    EXPECT_EQ(info.dwMajorVersion, 0u) << name;
  }
  EXPECT_FALSE(CModuleVersion::GetDllVersion(nullptr, info));
}

}  // namespace
