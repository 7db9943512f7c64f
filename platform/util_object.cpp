#include "platform/util_object.h"

#include <cstring>

#include "platform/module.h"
#include "platform/paths.h"

namespace platform {

namespace {

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte, so that
// ill-formed text is still copied byte for byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

void CopyTextBounded(std::string_view text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return;
  std::size_t used = 0;
  while (used < text.size()) {
    std::size_t length = SequenceLength(static_cast<unsigned char>(text[used]));
    if (length > text.size() - used) length = 1;  // cut off at the end: copy what is there
    if (length > size - used) break;
    used += length;
  }
  std::memcpy(buffer, text.data(), used);
  std::memset(buffer + used, 0, size - used);
}

HRESULT BindFactorySymbol(const std::filesystem::path& library, void** factory) {
  if (!factory) return E_POINTER;
  *factory = nullptr;
  const std::filesystem::path path = library.has_parent_path() ? library : ProgramDir() / library;
  // The library stays mapped when this reference goes: objects it made live on.
  Module module;
  if (DWORD error = module.Load(path); error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
  void* symbol = module.Symbol(kCreateObjImplName);
  if (!symbol) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  *factory = symbol;
  return S_OK;
}

}  // namespace platform
