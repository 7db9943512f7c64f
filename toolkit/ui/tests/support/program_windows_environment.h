// The environment of a test program that shows the program's windows: a registry file of
// its own (no test reads or writes the user's settings), the program's string table, and
// one application from before the first test to after the last one.
#pragma once

#include <string>
#include <utility>

#include "sim/testing/private_registry.h"
#include "toolkit/program_strings.h"
#include "toolkit/ui/tests/support/test_application.h"

class ProgramWindowsEnvironment : public PrivateRegistryEnvironment {
 public:
  // `registryName` names the registry folder, `programName` the application.
  ProgramWindowsEnvironment(std::string registryName, const char* programName)
      : PrivateRegistryEnvironment(std::move(registryName)), application_(programName) {}
  void SetUp() override {
    PrivateRegistryEnvironment::SetUp();
    InstallProgramStrings();
    application_.Make();
  }
  void TearDown() override {
    application_.Destroy();
    PrivateRegistryEnvironment::TearDown();
  }

 private:
  TestApplication application_;
};
