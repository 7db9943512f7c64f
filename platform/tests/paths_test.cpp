#include "platform/paths.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(Paths, ProgramDirIsTheFolderOfTheRunningProgram) {
  fs::path dir = platform::ProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_TRUE(fs::exists(dir / fs::read_symlink("/proc/self/exe").filename()));
}

TEST(Paths, DataDirFollowsTheEnvironmentAndIsCreated) {
  TempDir tmp;
  ::setenv("QUORIN_DATA_DIR", (tmp.path() / "data").c_str(), 1);
  EXPECT_EQ(platform::DataDir(), tmp.path() / "data");
  EXPECT_TRUE(fs::is_directory(tmp.path() / "data"));
  EXPECT_EQ(platform::DataSubDir("MiniDump"), tmp.path() / "data" / "MiniDump");

  ::unsetenv("QUORIN_DATA_DIR");
  ::setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
  EXPECT_EQ(platform::DataDir(), tmp.path() / "Lumaric" / "QuorinLink");
  ::unsetenv("XDG_DATA_HOME");
}

TEST(AtomicFileWriter, ReplacesOnlyOnCommitAndLeavesNoTemporary) {
  TempDir tmp;
  fs::path target = tmp.path() / "config.xml";
  ASSERT_TRUE(platform::WriteFileAtomically(target, "old"));

  {
    platform::AtomicFileWriter w(target);
    ASSERT_TRUE(w.Write("new contents"));
    // Abandoned: the old file stays and the temporary goes.
  }
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(target, text));
  EXPECT_EQ(text, "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);

  ASSERT_TRUE(platform::WriteFileAtomically(target, "new"));
  ASSERT_TRUE(platform::ReadWholeFile(target, text));
  EXPECT_EQ(text, "new");
}

TEST(AtomicFileWriter, FailureInAMissingFolderKeepsNothingAndReportsTheCode) {
  TempDir tmp;
  DWORD err = 0;
  EXPECT_FALSE(platform::WriteFileAtomically(tmp.path() / "no" / "such.xml", "x", &err));
  EXPECT_EQ(err, ERROR_FILE_NOT_FOUND);
  std::string text;
  EXPECT_FALSE(platform::ReadWholeFile(tmp.path() / "missing", text, &err));
  EXPECT_EQ(err, ERROR_FILE_NOT_FOUND);
}

TEST(HResult, Win32CodesAndErrnoMapping) {
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), static_cast<HRESULT>(0x80070002));
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), E_INVALIDARG);
  struct Case { int err; DWORD code; } cases[] = {
      {ENOENT, 2}, {EACCES, 5}, {EBUSY, 32}, {ENOSPC, 112}, {EEXIST, 80}, {12345, 31}};
  for (const auto& c : cases) EXPECT_EQ(platform::Win32FromErrno(c.err), c.code) << c.err;
}

}  // namespace
