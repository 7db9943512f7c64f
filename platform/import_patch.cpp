#include "platform/import_patch.h"

#include <dlfcn.h>
#include <elf.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/hresult.h"
#include "platform/loaded_module.h"
#include "platform/text.h"

namespace platform {

namespace {

#if defined(__x86_64__)
constexpr std::uint16_t kMachine = EM_X86_64;
#else
#error "import patching knows the relocations of x86-64 only"
#endif

bool Fail(DWORD code) {
  SetLastError(code);
  return false;
}

std::string_view FileNameOf(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The protection of the page that holds address, as /proc/self/maps reports it.
std::optional<int> PageProtection(std::uintptr_t address) {
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (maps == nullptr) return std::nullopt;
  std::optional<int> result;
  char line[512];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char perms[5] = {};
    if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s", &start, &end, perms) != 3) continue;
    if (address < start || address >= end) continue;
    int prot = PROT_NONE;
    if (perms[0] == 'r') prot |= PROT_READ;
    if (perms[1] == 'w') prot |= PROT_WRITE;
    if (perms[2] == 'x') prot |= PROT_EXEC;
    result = prot;
    break;
  }
  std::fclose(maps);
  return result;
}

// Writes one slot, making its page writable for the moment when it is not.
DWORD WriteSlot(void** slot, void* value) {
  const auto address = reinterpret_cast<std::uintptr_t>(slot);
  auto prot = PageProtection(address);
  if (!prot) return ERROR_INVALID_ADDRESS;
  const std::uintptr_t pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  void* page = reinterpret_cast<void*>(address & ~(pageSize - 1));
  const bool unprotect = (*prot & PROT_WRITE) == 0;
  if (unprotect && ::mprotect(page, pageSize, *prot | PROT_WRITE) != 0)
    return Win32FromErrno(errno);
  __atomic_store_n(slot, value, __ATOMIC_SEQ_CST);
  if (unprotect) ::mprotect(page, pageSize, *prot);  // back to read-only (RELRO)
  return ERROR_SUCCESS;
}

// What the dynamic section of a loaded module tells about its relocations.
struct DynamicInfo {
  const Elf64_Rela* jmprel = nullptr;
  std::size_t jmprelCount = 0;
  const Elf64_Rela* rela = nullptr;
  std::size_t relaCount = 0;
  const Elf64_Sym* symtab = nullptr;
  const char* strtab = nullptr;
  std::size_t strsz = 0;
};

// The dynamic linker stores most addresses of the dynamic section already relocated;
// some modules keep them as file addresses. Either way the result must lie in the module.
const void* ModuleAddress(const LoadedModule& m, Elf64_Addr value) {
  if (m.Contains(reinterpret_cast<const void*>(value))) return reinterpret_cast<const void*>(value);
  const auto moved = reinterpret_cast<const void*>(m.bias + value);
  return m.Contains(moved) ? moved : nullptr;
}

std::optional<DynamicInfo> ReadDynamic(const LoadedModule& m) {
  const Elf64_Phdr* dynamic = m.FindSegment(PT_DYNAMIC);
  if (dynamic == nullptr) return std::nullopt;
  const auto* dyn = reinterpret_cast<const Elf64_Dyn*>(m.bias + dynamic->p_vaddr);
  const std::size_t count = dynamic->p_memsz / sizeof(Elf64_Dyn);
  if (!m.Contains(dyn, count * sizeof(Elf64_Dyn), PF_R)) return std::nullopt;

  Elf64_Addr jmprel = 0, rela = 0, symtab = 0, strtab = 0;
  std::uint64_t pltrelsz = 0, pltrel = DT_RELA, relasz = 0, relaent = sizeof(Elf64_Rela), strsz = 0;
  for (std::size_t i = 0; i < count && dyn[i].d_tag != DT_NULL; ++i) {
    const auto v = dyn[i].d_un.d_val;
    switch (dyn[i].d_tag) {
      case DT_JMPREL: jmprel = v; break;
      case DT_PLTRELSZ: pltrelsz = v; break;
      case DT_PLTREL: pltrel = v; break;
      case DT_RELA: rela = v; break;
      case DT_RELASZ: relasz = v; break;
      case DT_RELAENT: relaent = v; break;
      case DT_SYMTAB: symtab = v; break;
      case DT_STRTAB: strtab = v; break;
      case DT_STRSZ: strsz = v; break;
      default: break;
    }
  }
  DynamicInfo info;
  info.symtab = static_cast<const Elf64_Sym*>(ModuleAddress(m, symtab));
  info.strtab = static_cast<const char*>(ModuleAddress(m, strtab));
  info.strsz = strsz;
  if (info.symtab == nullptr || info.strtab == nullptr || !m.Contains(info.strtab, strsz, PF_R) ||
      relaent != sizeof(Elf64_Rela)) {
    return std::nullopt;
  }
  if (jmprel != 0 && pltrel == DT_RELA) {
    info.jmprel = static_cast<const Elf64_Rela*>(ModuleAddress(m, jmprel));
    info.jmprelCount = pltrelsz / sizeof(Elf64_Rela);
    if (info.jmprel == nullptr ||
        !m.Contains(info.jmprel, info.jmprelCount * sizeof(Elf64_Rela), PF_R)) {
      return std::nullopt;
    }
  }
  if (rela != 0) {
    info.rela = static_cast<const Elf64_Rela*>(ModuleAddress(m, rela));
    info.relaCount = relasz / sizeof(Elf64_Rela);
    if (info.rela == nullptr || !m.Contains(info.rela, info.relaCount * sizeof(Elf64_Rela), PF_R)) {
      return std::nullopt;
    }
  }
  return info;
}

// The name of the relocation's symbol, or nothing when it has none or lies outside.
std::optional<std::string_view> SymbolName(const LoadedModule& m, const DynamicInfo& info,
                                           const Elf64_Rela& r) {
  const std::size_t index = ELF64_R_SYM(r.r_info);
  if (index == 0) return std::nullopt;
  if (index > SIZE_MAX / sizeof(Elf64_Sym)) return std::nullopt;
  const Elf64_Sym* sym = info.symtab + index;
  if (!m.Contains(sym, sizeof *sym, PF_R)) return std::nullopt;
  if (sym->st_name >= info.strsz) return std::nullopt;
  const char* name = info.strtab + sym->st_name;
  const std::size_t length = ::strnlen(name, info.strsz - sym->st_name);
  if (length == info.strsz - sym->st_name) return std::nullopt;
  return std::string_view(name, length);
}

class ImportPatcher {
 public:
  ImportPatcher(const LoadedModule& module, std::vector<LoadedModule> libraries, std::size_t count,
                const ImportPatch* table, void** oldAddresses)
      : module_(module),
        libraries_(std::move(libraries)),
        count_(count),
        table_(table),
        old_(oldAddresses) {}

  DWORD Run(const DynamicInfo& info, std::size_t& patched) {
    for (std::size_t i = 0; i < info.jmprelCount; ++i) {
      if (DWORD e = Visit(info, info.jmprel[i], patched)) return e;
    }
    for (std::size_t i = 0; i < info.relaCount; ++i) {
      if (DWORD e = Visit(info, info.rela[i], patched)) return e;
    }
    return importsFromLibrary_ ? ERROR_SUCCESS : ERROR_NOT_FOUND;
  }

 private:
  bool InLibrary(const void* address, std::uint32_t flags = 0) const {
    for (const auto& lib : libraries_) {
      if (lib.Contains(address, 1, flags)) return true;
    }
    return false;
  }

  // A call slot not bound yet (lazy binding) still points into the module's own PLT; it
  // imports from the library when the library defines the name.
  void* LazyTarget(std::string_view name) const {
    for (const auto& lib : libraries_) {
      void* handle = ::dlopen(lib.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
      if (handle == nullptr) continue;
      void* symbol = ::dlsym(handle, std::string(name).c_str());
      ::dlclose(handle);
      if (symbol != nullptr && lib.Contains(symbol)) return symbol;
    }
    return nullptr;
  }

  DWORD Visit(const DynamicInfo& info, const Elf64_Rela& r, std::size_t& patched) {
    const auto type = ELF64_R_TYPE(r.r_info);
    if (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT) return ERROR_SUCCESS;
    auto** slot = reinterpret_cast<void**>(module_.bias + r.r_offset);
    if (reinterpret_cast<std::uintptr_t>(slot) % alignof(void*) != 0 ||
        !module_.Contains(slot, sizeof(void*), PF_R)) {
      return ERROR_SUCCESS;
    }
    auto name = SymbolName(module_, info, r);
    if (!name) return ERROR_SUCCESS;

    void* current = __atomic_load_n(slot, __ATOMIC_SEQ_CST);
    const ImportPatch* entry = nullptr;
    std::size_t index = 0;
    for (; index < count_; ++index) {
      if (table_[index].functionName != nullptr && table_[index].newAddress != nullptr &&
          *name == table_[index].functionName) {
        entry = &table_[index];
        break;
      }
    }
    if (entry != nullptr && current == entry->newAddress) return ERROR_ALREADY_INITIALIZED;

    void* target = current;
    if (!InLibrary(target)) {
      if (type != R_X86_64_JUMP_SLOT || !module_.Contains(target, 1, PF_X)) return ERROR_SUCCESS;
      target = LazyTarget(*name);
      if (target == nullptr) return ERROR_SUCCESS;
    }
    importsFromLibrary_ = true;
    if (entry == nullptr) return ERROR_SUCCESS;

    if (!InLibrary(target, PF_X)) return ERROR_INVALID_ADDRESS;
    if (old_ != nullptr) {
      void* recorded = old_[index];
      if (recorded != nullptr && recorded != target && recorded != entry->newAddress) {
        return ERROR_INVALID_ADDRESS;
      }
      old_[index] = target;
    }
    if (DWORD e = WriteSlot(slot, entry->newAddress)) return e;
    ++patched;
    return ERROR_SUCCESS;
  }

  const LoadedModule& module_;
  std::vector<LoadedModule> libraries_;
  std::size_t count_;
  const ImportPatch* table_;
  void** old_;
  bool importsFromLibrary_ = false;
};

std::mutex& PatchMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

bool PatchModuleImports(const void* moduleBase, const char* libraryName, std::size_t count,
                        const ImportPatch* table, void** oldAddresses, std::size_t* patchedCount) {
  if (patchedCount != nullptr) *patchedCount = 0;
  if (moduleBase == nullptr || libraryName == nullptr || *libraryName == '\0' || count == 0 ||
      table == nullptr) {
    return Fail(ERROR_INVALID_ADDRESS);
  }
  if (oldAddresses != nullptr) std::fill(oldAddresses, oldAddresses + count, nullptr);

  std::lock_guard lock(PatchMutex());
  std::vector<LoadedModule> modules = LoadedModules();
  const LoadedModule* module = nullptr;
  for (const auto& m : modules) {
    if (m.base == moduleBase) module = &m;
  }
  if (module == nullptr) {
    for (const auto& m : modules) {
      if (m.Contains(moduleBase, SELFMAG, PF_R) && std::memcmp(moduleBase, ELFMAG, SELFMAG) != 0) {
        return Fail(ERROR_INVALID_EXE_SIGNATURE);
      }
    }
    return Fail(ERROR_BAD_EXE_FORMAT);
  }
  if (!module->Contains(moduleBase, sizeof(Elf64_Ehdr), PF_R)) return Fail(ERROR_BAD_EXE_FORMAT);
  const auto* header = static_cast<const Elf64_Ehdr*>(moduleBase);
  if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0) return Fail(ERROR_INVALID_EXE_SIGNATURE);
  if (header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_ident[EI_DATA] != ELFDATA2LSB ||
      header->e_machine != kMachine || (header->e_type != ET_DYN && header->e_type != ET_EXEC)) {
    return Fail(ERROR_BAD_EXE_FORMAT);
  }

  std::vector<LoadedModule> libraries;
  const std::string_view wanted = FileNameOf(libraryName);
  for (const auto& m : modules) {
    if (!m.path.empty() && EqualsNoCase(FileNameOf(m.path.native()), wanted))
      libraries.push_back(m);
  }
  if (libraries.empty()) return Fail(ERROR_HOOK_NEEDS_HMOD);

  auto info = ReadDynamic(*module);
  if (!info) return Fail(ERROR_NOT_FOUND);

  const LoadedModule self = *module;
  ImportPatcher patcher(self, std::move(libraries), count, table, oldAddresses);
  std::size_t patched = 0;
  const DWORD result = patcher.Run(*info, patched);
  if (patchedCount != nullptr) *patchedCount = patched;
  SetLastError(result);
  return result == ERROR_SUCCESS;
}

}  // namespace platform
