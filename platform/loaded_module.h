// The modules (program and shared libraries) mapped into this process, as the dynamic
// linker lists them. A module is known by its base: the address of its ELF header in
// memory, which plays the part of a Windows module handle.
#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

struct LoadedModule {
  const void* base = nullptr;  // its ELF header in memory
  std::uintptr_t bias = 0;     // added to the file's virtual addresses
  std::filesystem::path path;  // its file; the program's own for the main program
  const Elf64_Phdr* phdr = nullptr;
  std::size_t phnum = 0;
  bool isProgram = false;

  // True when [address, address + size) lies inside one of its loaded segments whose
  // flags include all of requiredFlags (PF_R, PF_W, PF_X).
  bool Contains(const void* address, std::size_t size = 1, std::uint32_t requiredFlags = 0) const;
  // The module's program header of this type, or null.
  const Elf64_Phdr* FindSegment(std::uint32_t type) const;
};

// Every module in the order the dynamic linker keeps them (the program first).
std::vector<LoadedModule> LoadedModules();

// The running program itself.
LoadedModule ProgramModule();

// The module whose ELF header lies at base.
std::optional<LoadedModule> LoadedModuleAt(const void* base);

// The module one of whose loaded segments holds the address.
std::optional<LoadedModule> LoadedModuleContaining(const void* address);

// The loaded module whose file is this one (same file, whatever path led to it).
std::optional<LoadedModule> LoadedModuleOfFile(const std::filesystem::path& path);

}  // namespace platform
