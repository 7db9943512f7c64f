// A settings store of the test program's own, so that no test reads or writes the user's
// settings. A test program registers it once:
//   [[maybe_unused]] ::testing::Environment* const kRegistry =
//       ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/registry.h"

class PrivateRegistryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("config-test-registry-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    platform::Registry::SetFilePath(dir_ / "registry.reg");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
};
