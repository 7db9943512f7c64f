// A registry file and program ini file of the test program's own, so that no test reads or
// writes the user's settings: made before the first test, removed after the last. A test
// program registers it once:
//   [[maybe_unused]] ::testing::Environment* const kRegistry =
//       ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);
// An environment that needs more (an application, program strings) derives from it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "toolkit/sys_settings.h"

class PrivateRegistryEnvironment : public ::testing::Environment {
 public:
  explicit PrivateRegistryEnvironment(std::string name = "quorin-test") : name_(std::move(name)) {}

  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / (name_ + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    platform::Registry::SetFilePath(dir_ / "registry.reg");
    SetProgramIniPath(dir_ / "QuorinLink.ini");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The folder of the registry and ini files, free for the tests' own files too.
  static const std::filesystem::path& Dir() { return dir_; }

 private:
  std::string name_;
  static inline std::filesystem::path dir_;
};
