// Every test program of the tools' dialogs: its own registry file, the program's strings
// and the application from before the first test to after the last one.
#include <gtest/gtest.h>

#include "sim/testing/private_registry.h"
#include "toolkit/program_strings.h"
#include "toolkit/ui/tests/support/test_application.h"

namespace {

class ToolsUiTestEnvironment : public PrivateRegistryEnvironment {
 public:
  ToolsUiTestEnvironment() : PrivateRegistryEnvironment("tools-ui-test") {}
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
  TestApplication application_{"tools_ui_test"};
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new ToolsUiTestEnvironment);

}  // namespace
