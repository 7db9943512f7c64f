#include "platform/paths.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

TEST(AtomicFileWriter, TheNextSaveRemovesTemporariesThatNoWriterHolds) {
  TempDir tmp;
  const fs::path target = tmp.path() / "unit.qfd";
  const auto make = [&](const std::string& name) {
    ASSERT_TRUE(platform::WriteFileAtomically(tmp.path() / name, "left by a killed save"));
  };
  make(".unit.qfd.a1B2c3");      // orphan of this target
  make(".unit.qfd.Zz9999");      // another orphan
  make(".other.qfd.a1B2c3");     // another target's: not ours to remove
  make(".unit.qfd.a1B2c3.bak");  // not the pattern

  // A writer still at work holds its temporary: it must survive.
  platform::AtomicFileWriter busy(target);
  ASSERT_EQ(busy.Open(), ERROR_SUCCESS);
  ASSERT_TRUE(busy.Write("in progress"));

  ASSERT_TRUE(platform::WriteFileAtomically(target, "saved"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmp.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {".other.qfd.a1B2c3", ".unit.qfd.a1B2c3.bak",
                                       busy.TempPath().filename().string(), "unit.qfd"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);

  ASSERT_TRUE(busy.Commit()) << "the busy writer still completes";
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(target, text));
  EXPECT_EQ(text, "in progress");
}

TEST(Paths, FileReadProblemNamesTheReason) {
  TempDir tmp;
  ASSERT_TRUE(platform::WriteFileAtomically(tmp.path() / "empty", ""));
  ASSERT_TRUE(platform::WriteFileAtomically(tmp.path() / "full", "x"));
  EXPECT_EQ(platform::FileReadProblem(tmp.path() / "missing"), "No such file or directory");
  EXPECT_EQ(platform::FileReadProblem(tmp.path() / "empty"), "the file is empty");
  EXPECT_EQ(platform::FileReadProblem(tmp.path()), "Is a directory");
  EXPECT_EQ(platform::FileReadProblem(tmp.path() / "full"), "");
  EXPECT_EQ(platform::Win32ErrorText(ERROR_FILE_NOT_FOUND), "No such file or directory");
  EXPECT_EQ(platform::Win32ErrorText(ERROR_ACCESS_DENIED), "Permission denied");
  EXPECT_EQ(platform::Win32ErrorText(99999), "error 99999");
}

TEST(HResult, Win32CodesAndErrnoMapping) {
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), static_cast<HRESULT>(0x80070002));
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), E_INVALIDARG);
  struct Case {
    int err;
    DWORD code;
  } cases[] = {{ENOENT, 2}, {EACCES, 5}, {EBUSY, 32}, {ENOSPC, 112}, {EEXIST, 80}, {12345, 31}};
  for (const auto& c : cases) EXPECT_EQ(platform::Win32FromErrno(c.err), c.code) << c.err;
}

}  // namespace
