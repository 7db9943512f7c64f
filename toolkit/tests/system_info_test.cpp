/*
 * Compares GetModuleDirectory with the folder behind Linux's /proc/self/exe link, and checks the
 * answers about the Windows family at compile time.
 */
#include "toolkit/system_info.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(GetModuleDirectory, IsTheProgramsFolderWithOrWithoutItsSeparator) {
  const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(GetModuleDirectory(TrailingSeparator::kOmit), folder);
  EXPECT_EQ(GetModuleDirectory(TrailingSeparator::kKeep), folder + "/");
  static_assert(IsWindowsNt() && !IsWindows9x());
}
