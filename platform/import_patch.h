// Redirects functions that a loaded module imports: the slots of its global offset table
// through which it calls (R_X86_64_JUMP_SLOT) or takes the address of (R_X86_64_GLOB_DAT)
// a function of another library get a new address. Used to route a library's calls
// through our own replacement.
#pragma once

#include <cstddef>

namespace platform {

struct ImportPatch {
  const char* functionName;  // compared exactly: ELF symbol names have case
  void* newAddress;          // null leaves that function alone
};

// Rewrites, in the module whose ELF header lies at moduleBase, every slot of a function
// named in the table that is currently bound to the library libraryName (its file name,
// compared without case, e.g. "libfoo.so.1"). With oldAddresses (one entry per table
// entry) the previous targets are returned; patchedCount receives the number of slots
// written. Returns true on success with last error 0; on failure false with
// platform::GetLastError():
//   ERROR_INVALID_ADDRESS        invalid arguments, or a slot that does not hold code, or
//                                two slots of one name bound to different addresses
//   ERROR_BAD_EXE_FORMAT         no loaded module starts at moduleBase, or its header is
//                                not a valid ELF header of this machine
//   ERROR_INVALID_EXE_SIGNATURE  moduleBase lies inside a module but not at an ELF magic
//   ERROR_HOOK_NEEDS_HMOD        the library is not loaded
//   ERROR_NOT_FOUND              the module imports nothing from the library
//   ERROR_ALREADY_INITIALIZED    a slot already holds its new address
// Slots written before a failure keep their new address (as they are reported).
bool PatchModuleImports(const void* moduleBase, const char* libraryName, std::size_t count,
                        const ImportPatch* table, void** oldAddresses, std::size_t* patchedCount);

}  // namespace platform
