// A registry file and program folder settings of this test program's own, so that no test
// reads or writes the user's settings. Made before the first test, removed after the last.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "toolkit/sys_settings.h"

class TestRegistryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quorin-ui-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    platform::Registry::SetFilePath(dir_ / "registry.reg");
    SetProgramIniPath(dir_ / "QuorinLink.ini");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static const std::filesystem::path& Dir() { return dir_; }

 private:
  static inline std::filesystem::path dir_;
};

inline ::testing::Environment* const kTestRegistryEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestRegistryEnvironment);
