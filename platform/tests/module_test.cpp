#include "platform/module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/loaded_module.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

fs::path TestLibrary(const char* name) { return platform::ProgramDir() / name; }

// A file in the program folder that lives as long as the test.
class ProgramDirFile {
 public:
  explicit ProgramDirFile(const std::string& stem)
      : path_(platform::ProgramDir() / (stem + "_" + std::to_string(::getpid()) + ".so")) {}
  ~ProgramDirFile() {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(Module, LoadsALibraryOfTheProgramFolderByFullPath) {
  platform::Module module;
  ASSERT_EQ(module.Load(TestLibrary("module_test_plain.so")), ERROR_SUCCESS) << module.ErrorText();
  EXPECT_TRUE(module.IsLoaded());
  EXPECT_EQ(module.Path(), fs::canonical(TestLibrary("module_test_plain.so")));

  auto* answer = module.Function<int()>("QuorinTestAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);

  EXPECT_EQ(module.Symbol("NoSuchExport"), nullptr);
  EXPECT_NE(module.ErrorText().find("NoSuchExport"), std::string::npos) << module.ErrorText();

  // Its base is the ELF header in memory, the same the loaded-module list reports.
  const void* base = module.Base();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(std::memcmp(base,
                        "\x7f"
                        "ELF",
                        4),
            0);
  auto listed = platform::LoadedModuleOfFile(module.Path());
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->base, base);
  EXPECT_TRUE(listed->Contains(reinterpret_cast<const void*>(answer)));

  // A path through ".." that resolves back into the program folder is fine.
  platform::Module again;
  const fs::path roundabout =
      platform::ProgramDir() / ".." / platform::ProgramDir().filename() / "module_test_plain.so";
  EXPECT_EQ(again.Load(roundabout), ERROR_SUCCESS) << again.ErrorText();
  EXPECT_EQ(again.Handle(), module.Handle());
}

TEST(Module, RefusesNamesAndPathsOutsideTheProgramFolder) {
  TempDir outside;
  const fs::path copy = outside / "module_test_plain.so";
  fs::copy_file(TestLibrary("module_test_plain.so"), copy);
  ProgramDirFile linkOut("module_test_link_out");
  fs::create_symlink(copy, linkOut.path());

  struct Case {
    const char* what;
    fs::path path;
    DWORD expected;
  };
  const std::vector<Case> cases = {
      {"bare name", "module_test_plain.so", ERROR_MOD_NOT_FOUND},
      {"relative path", fs::path(".") / "module_test_plain.so", ERROR_MOD_NOT_FOUND},
      {"missing file", TestLibrary("module_test_missing.so"), ERROR_MOD_NOT_FOUND},
      {"copy outside the folder", copy, ERROR_ACCESS_DENIED},
      {"'..' out of the folder", platform::ProgramDir() / ".." / "lib" / "libplatform.a",
       ERROR_ACCESS_DENIED},
      {"link in the folder to a file outside", linkOut.path(), ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    platform::Module module;
    EXPECT_EQ(module.Load(c.path), c.expected) << c.what;
    EXPECT_FALSE(module.IsLoaded()) << c.what;
    EXPECT_FALSE(module.ErrorText().empty()) << c.what;
  }
}

TEST(Module, AFileThatIsNoLibraryGivesTheLinkersReason) {
  ProgramDirFile damaged("module_test_damaged");
  std::ofstream(damaged.path()) << "\x7f"
                                   "ELF but not really";
  platform::Module module;
  EXPECT_EQ(module.Load(damaged.path()), ERROR_BAD_EXE_FORMAT);
  EXPECT_FALSE(module.IsLoaded());
  EXPECT_FALSE(module.ErrorText().empty());
}

TEST(Module, FindsOnlyWhatIsAlreadyLoaded) {
  const fs::path path = TestLibrary("module_test_versioned.so");
  platform::Module found;
  EXPECT_EQ(found.Find(path), ERROR_MOD_NOT_FOUND);
  EXPECT_FALSE(found.IsLoaded());

  platform::Module loaded;
  ASSERT_EQ(loaded.Load(path), ERROR_SUCCESS) << loaded.ErrorText();
  ASSERT_EQ(found.Find(path), ERROR_SUCCESS) << found.ErrorText();
  EXPECT_EQ(found.Handle(), loaded.Handle());

  // Freed, the library stays mapped: its code must stay callable for whoever kept a pointer.
  auto* getVersion = loaded.Symbol("DllGetVersion");
  ASSERT_NE(getVersion, nullptr);
  loaded.Free();
  found.Free();
  EXPECT_TRUE(platform::LoadedModuleContaining(getVersion).has_value());
  EXPECT_EQ(found.Find(path), ERROR_SUCCESS);
}

}  // namespace
