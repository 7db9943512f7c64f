// The tool dialogs' test programs share the environment of the program's windows.
#include <gtest/gtest.h>

#include "toolkit/ui/tests/support/program_windows_environment.h"

namespace {

[[maybe_unused]] testing::Environment* const kToolsUiEnvironment =
    testing::AddGlobalTestEnvironment(
        new ProgramWindowsEnvironment("tools-ui-test", "tools_ui_test"));

}  // namespace
