#include "platform/loaded_module.h"

#include <link.h>
#include <sys/stat.h>

#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

fs::path ProgramPath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

int Collect(struct dl_phdr_info* info, std::size_t, void* data) {
  auto* modules = static_cast<std::vector<LoadedModule>*>(data);
  LoadedModule m;
  m.bias = info->dlpi_addr;
  m.phdr = info->dlpi_phdr;
  m.phnum = info->dlpi_phnum;
  for (std::size_t i = 0; i < m.phnum; ++i) {
    // The segment that maps file offset 0 holds the ELF header.
    if (m.phdr[i].p_type == PT_LOAD && m.phdr[i].p_offset == 0) {
      m.base = reinterpret_cast<const void*>(m.bias + m.phdr[i].p_vaddr);
      break;
    }
  }
  m.isProgram = modules->empty();
  if (m.isProgram) {
    m.path = ProgramPath();
  } else if (info->dlpi_name != nullptr) {
    m.path = info->dlpi_name;
  }
  modules->push_back(std::move(m));
  return 0;
}

bool SameFile(const struct stat& a, const fs::path& b) {
  struct stat sb {};
  return !b.empty() && ::stat(b.c_str(), &sb) == 0 && a.st_dev == sb.st_dev &&
         a.st_ino == sb.st_ino;
}

}  // namespace

bool LoadedModule::Contains(const void* address, std::size_t size,
                            std::uint32_t requiredFlags) const {
  const auto a = reinterpret_cast<std::uintptr_t>(address);
  for (std::size_t i = 0; i < phnum; ++i) {
    const Elf64_Phdr& p = phdr[i];
    if (p.p_type != PT_LOAD || (p.p_flags & requiredFlags) != requiredFlags) continue;
    const std::uintptr_t start = bias + p.p_vaddr;
    if (a >= start && a - start <= p.p_memsz && size <= p.p_memsz - (a - start)) return true;
  }
  return false;
}

const Elf64_Phdr* LoadedModule::FindSegment(std::uint32_t type) const {
  for (std::size_t i = 0; i < phnum; ++i) {
    if (phdr[i].p_type == type) return &phdr[i];
  }
  return nullptr;
}

std::vector<LoadedModule> LoadedModules() {
  std::vector<LoadedModule> modules;
  ::dl_iterate_phdr(Collect, &modules);
  return modules;
}

LoadedModule ProgramModule() {
  auto modules = LoadedModules();
  return modules.empty() ? LoadedModule{} : modules.front();
}

std::optional<LoadedModule> LoadedModuleAt(const void* base) {
  if (base == nullptr) return std::nullopt;
  for (auto& m : LoadedModules()) {
    if (m.base == base) return m;
  }
  return std::nullopt;
}

std::optional<LoadedModule> LoadedModuleContaining(const void* address) {
  for (auto& m : LoadedModules()) {
    if (m.Contains(address)) return m;
  }
  return std::nullopt;
}

std::optional<LoadedModule> LoadedModuleOfFile(const fs::path& path) {
  struct stat target {};
  if (path.empty() || ::stat(path.c_str(), &target) != 0) return std::nullopt;
  for (auto& m : LoadedModules()) {
    if (m.base != nullptr && SameFile(target, m.path)) return m;
  }
  return std::nullopt;
}

}  // namespace platform
