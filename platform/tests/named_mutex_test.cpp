#include "platform/named_mutex.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own run-time folder, so parallel runs and other users never meet.
class NamedMutexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "quorin-mutex-XXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(dir_);
  }
  fs::path dir_;
  const std::string name_ = "QuorinLinkRunningMutexA14CE8EA";
};

TEST_F(NamedMutexTest, HeldByAnotherProcessUntilItDies) {
  platform_test::HoldingChild holder([&] {
    static platform::NamedMutex held;  // lives until the child is killed
    return held.Create(name_) == ERROR_SUCCESS;
  });
  ASSERT_TRUE(holder.Ready());
  EXPECT_TRUE(platform::NamedMutex::IsHeld(name_));
  {
    platform::NamedMutex second;
    EXPECT_EQ(second.Create(name_), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(second.IsOpen());
  }
  EXPECT_TRUE(platform::NamedMutex::IsHeld(name_)) << "closing the second must not free it";

  holder.Kill();
  EXPECT_FALSE(platform::NamedMutex::IsHeld(name_)) << "a dead process holds nothing";
  platform::NamedMutex again;
  EXPECT_EQ(again.Create(name_), ERROR_SUCCESS);

  struct stat st {};
  ASSERT_EQ(::stat((dir_ / name_).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(NamedMutexTest, StaysHeldWhileAnyHolderRemains) {
  platform::NamedMutex first, second;
  EXPECT_FALSE(platform::NamedMutex::IsHeld(name_));
  ASSERT_EQ(first.Create(name_), ERROR_SUCCESS);
  ASSERT_EQ(second.Create(name_), ERROR_ALREADY_EXISTS);
  first.Close();  // the first instance ends while the second still runs
  EXPECT_TRUE(platform::NamedMutex::IsHeld(name_));
  second.Close();
  EXPECT_FALSE(platform::NamedMutex::IsHeld(name_));
}

TEST_F(NamedMutexTest, NamesStayInsideTheRunTimeFolder) {
  platform::NamedMutex m;
  EXPECT_EQ(m.Create(""), ERROR_INVALID_NAME);
  EXPECT_EQ(m.Create(".."), ERROR_INVALID_NAME);
  EXPECT_FALSE(m.IsOpen());
  ASSERT_EQ(m.Create("../escape/x"), ERROR_SUCCESS);
  EXPECT_TRUE(fs::exists(dir_ / ".._escape_x"));
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape"));
}

TEST_F(NamedMutexTest, TheSharedTmpFallbackNamesTheUser) {
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(platform::NamedMutex::FilePath("QuorinLinkRunningMutexA14CE8EA"),
            fs::path("/tmp") / ("QuorinLinkRunningMutexA14CE8EA." + std::to_string(::geteuid())));
  ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  EXPECT_EQ(platform::NamedMutex::FilePath("QuorinLinkRunningMutexA14CE8EA"),
            dir_ / "QuorinLinkRunningMutexA14CE8EA");
}

TEST_F(NamedMutexTest, APlantedLinkIsNotFollowed) {
  fs::path target = dir_ / "victim";
  std::FILE* f = std::fopen(target.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ::chmod(target.c_str(), 0644);
  fs::create_symlink(target, dir_ / name_);
  platform::NamedMutex m;
  EXPECT_EQ(m.Create(name_), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(m.IsOpen());
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "the link's target must stay untouched";
}

}  // namespace
