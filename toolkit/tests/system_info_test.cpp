#include "toolkit/system_info.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(GetModuleDirectory, IsTheProgramsFolderWithOrWithoutItsSeparator) {
  const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(GetModuleDirectory(false), folder);
  EXPECT_EQ(GetModuleDirectory(true), folder + "/");
  static_assert(IsWindowsNt() && !IsWindows9x());
}
