// The tool dialogs' test programs: one application from before the first test to after the
// last, the program's string table, and a registry file of the program's own.
#include <gtest/gtest.h>

#include "sim/testing/private_registry.h"
#include "toolkit/program_strings.h"
#include "toolkit/ui/tests/support/test_application.h"

namespace {

class ToolsUiEnvironment : public PrivateRegistryEnvironment {
 public:
  ToolsUiEnvironment() : PrivateRegistryEnvironment("tools-ui-test") {}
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

[[maybe_unused]] testing::Environment* const kToolsUiEnvironment =
    testing::AddGlobalTestEnvironment(new ToolsUiEnvironment);

}  // namespace
