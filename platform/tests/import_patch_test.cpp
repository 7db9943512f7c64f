#include "platform/import_patch.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/loaded_module.h"
#include "platform/module.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

int Replacement(int value) { return value * 100; }
int OtherReplacement(int value) { return -value; }
int Unused(int) { return -1; }
pid_t FakeParent() { return 4242; }

template <class F>
void* Address(F* function) {
  return reinterpret_cast<void*>(function);
}

std::string ProgramFileName() { return fs::read_symlink("/proc/self/exe").filename().string(); }

// module_test_caller.so, which imports QuorinTestCallee and QuorinTestCalleeData from
// module_test_callee.so.
struct Caller {
  platform::Module module;
  int (*callThrough)(int) = nullptr;
  int (*callDouble)(int) = nullptr;
  void* (*calleeAddress)() = nullptr;
  int* (*dataAddress)() = nullptr;
};

void LoadCaller(Caller& c) {
  ASSERT_EQ(c.module.Load(platform::ProgramDir() / "module_test_caller.so"), ERROR_SUCCESS)
      << c.module.ErrorText();
  c.callThrough = c.module.Function<int(int)>("QuorinTestCallThrough");
  c.callDouble = c.module.Function<int(int)>("QuorinTestCallDouble");
  c.calleeAddress = c.module.Function<void*()>("QuorinTestCalleeAddress");
  c.dataAddress = c.module.Function<int*()>("QuorinTestCalleeDataAddress");
  ASSERT_TRUE(c.callThrough && c.callDouble && c.calleeAddress && c.dataAddress);
  ASSERT_NE(c.module.Base(), nullptr);
}

TEST(PatchModuleImports, RedirectsALibrarysImportAndRefusesASecondPatch) {
  Caller c;
  LoadCaller(c);
  platform::Module callee;
  ASSERT_EQ(callee.Find(platform::ProgramDir() / "module_test_callee.so"), ERROR_SUCCESS);
  void* real = callee.Symbol("QuorinTestCallee");
  ASSERT_NE(real, nullptr);
  ASSERT_EQ(c.callThrough(3), 4);
  ASSERT_EQ(c.calleeAddress(), real);

  const platform::ImportPatch table[] = {{"QuorinTestCallee", Address(&Replacement)},
                                         {"NotImportedAtAll", Address(&Unused)},
                                         {"QuorinTestCalleeDouble", Address(&OtherReplacement)},
                                         {"QuorinTestCallThrough", nullptr}};
  void* old[4] = {Address(&Unused), Address(&Unused), Address(&Unused), Address(&Unused)};
  std::size_t patched = 99;
  platform::SetLastError(ERROR_GEN_FAILURE);
  ASSERT_TRUE(platform::PatchModuleImports(c.module.Base(), "MODULE_TEST_CALLEE.SO", 4, table, old,
                                           &patched))
      << platform::GetLastError();
  EXPECT_EQ(platform::GetLastError(), ERROR_SUCCESS);
  // At least one slot per function; the linker may give a function a call slot and an
  // address slot.
  EXPECT_GE(patched, 2u);
  const std::size_t redirected = patched;
  EXPECT_EQ(old[0], real);
  EXPECT_EQ(old[1], nullptr);
  EXPECT_EQ(old[2], callee.Symbol("QuorinTestCalleeDouble"));
  EXPECT_EQ(old[3], nullptr);

  // Calls now reach ours; the library's own function and the data import are untouched.
  EXPECT_EQ(c.callThrough(3), 300);
  EXPECT_EQ(c.callDouble(3), -3);
  EXPECT_EQ(c.calleeAddress(), Address(&Replacement));
  EXPECT_EQ(reinterpret_cast<int (*)(int)>(real)(3), 4);
  EXPECT_EQ(*c.dataAddress(), 7);

  EXPECT_FALSE(platform::PatchModuleImports(c.module.Base(), "module_test_callee.so", 1, table,
                                            nullptr, &patched));
  EXPECT_EQ(platform::GetLastError(), ERROR_ALREADY_INITIALIZED);
  EXPECT_EQ(patched, 0u);
  EXPECT_EQ(c.callThrough(3), 300);

  // Putting it back: the slots now lead into this program, so that is the library named.
  const platform::ImportPatch restore[] = {{"QuorinTestCallee", real},
                                           {"QuorinTestCalleeDouble", old[2]}};
  ASSERT_TRUE(platform::PatchModuleImports(c.module.Base(), ProgramFileName().c_str(), 2, restore,
                                           old, &patched))
      << platform::GetLastError();
  EXPECT_EQ(patched, redirected);
  EXPECT_EQ(old[0], Address(&Replacement));
  EXPECT_EQ(c.callThrough(3), 4);
  EXPECT_EQ(c.callDouble(3), 6);
}

TEST(PatchModuleImports, RedirectsTheProgramsOwnCallIntoTheCLibrary) {
  // The program has not called getppid yet: with lazy binding its slot still leads to the
  // program's own stub, and must be found all the same.
  const auto parent = static_cast<pid_t>(::syscall(SYS_getppid));
  const platform::ImportPatch table[] = {{"getppid", Address(&FakeParent)}};
  void* old = nullptr;
  std::size_t patched = 0;
  const void* program = platform::ProgramModule().base;
  ASSERT_TRUE(platform::PatchModuleImports(program, "libc.so.6", 1, table, &old, &patched))
      << platform::GetLastError();
  EXPECT_GE(patched, 1u);
  EXPECT_EQ(::getppid(), 4242);

  ASSERT_NE(old, nullptr);
  EXPECT_EQ(reinterpret_cast<pid_t (*)()>(old)(), parent);
  const platform::ImportPatch restore[] = {{"getppid", old}};
  ASSERT_TRUE(platform::PatchModuleImports(program, ProgramFileName().c_str(), 1, restore, nullptr,
                                           nullptr));
  EXPECT_EQ(::getppid(), parent);
}

TEST(PatchModuleImports, RefusesBadArgumentsModulesAndSlots) {
  Caller c;
  LoadCaller(c);
  platform::Module plain;
  ASSERT_EQ(plain.Load(platform::ProgramDir() / "module_test_plain.so"), ERROR_SUCCESS);
  int onTheStack = 0;
  const platform::ImportPatch good[] = {{"QuorinTestCallee", Address(&Replacement)}};
  const platform::ImportPatch data[] = {{"QuorinTestCalleeData", Address(&Replacement)}};

  struct Case {
    const char* what;
    const void* base;
    const char* library;
    std::size_t count;
    const platform::ImportPatch* table;
    DWORD expected;
  };
  const void* base = c.module.Base();
  const std::vector<Case> cases = {
      {"no module", nullptr, "module_test_callee.so", 1, good, ERROR_INVALID_ADDRESS},
      {"no library name", base, nullptr, 1, good, ERROR_INVALID_ADDRESS},
      {"empty library name", base, "", 1, good, ERROR_INVALID_ADDRESS},
      {"count 0", base, "module_test_callee.so", 0, good, ERROR_INVALID_ADDRESS},
      {"no table", base, "module_test_callee.so", 1, nullptr, ERROR_INVALID_ADDRESS},
      {"base outside every module", &onTheStack, "module_test_callee.so", 1, good,
       ERROR_BAD_EXE_FORMAT},
      {"base inside a module's code", Address(c.callThrough), "module_test_callee.so", 1, good,
       ERROR_INVALID_EXE_SIGNATURE},
      {"library not loaded", base, "module_test_absent.so", 1, good, ERROR_HOOK_NEEDS_HMOD},
      {"library not imported from", base, "module_test_plain.so", 1, good, ERROR_NOT_FOUND},
      {"slot holds data, not code", base, "module_test_callee.so", 1, data, ERROR_INVALID_ADDRESS},
  };
  for (const auto& k : cases) {
    std::size_t patched = 99;
    platform::SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(
        platform::PatchModuleImports(k.base, k.library, k.count, k.table, nullptr, &patched))
        << k.what;
    EXPECT_EQ(platform::GetLastError(), k.expected) << k.what;
    EXPECT_EQ(patched, 0u) << k.what;
  }
  EXPECT_EQ(c.callThrough(3), 4);
  EXPECT_EQ(*c.dataAddress(), 7);
}

}  // namespace
