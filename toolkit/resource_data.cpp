#include "toolkit/resource_data.h"

#include <charconv>
#include <mutex>
#include <optional>

#include "platform/elf_notes.h"
#include "platform/loaded_module.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

struct Edition {
  std::mutex mutex;
  std::shared_ptr<const EditionResourceLookup> lookup;
};

Edition& EditionState() {
  static Edition edition;
  return edition;
}

std::shared_ptr<const EditionResourceLookup> CurrentEdition() {
  std::lock_guard lock(EditionState().mutex);
  return EditionState().lookup;
}

// The resource (type, name) among a module's resource notes: descriptor = type, zero,
// name, zero, bytes.
std::optional<std::string_view> FindInModule(const platform::LoadedModule& module,
                                             const std::string& typeKey,
                                             const std::string& nameKey) {
  std::optional<std::string_view> found;
  platform::ForEachLoadedNote(module, [&](const platform::ElfNote& note) {
    if (note.owner != platform::kQuorinNoteOwner || note.type != platform::kResourceNoteType)
      return true;
    const std::size_t typeEnd = note.desc.find('\0');
    if (typeEnd == std::string_view::npos) return true;
    const std::size_t nameEnd = note.desc.find('\0', typeEnd + 1);
    if (nameEnd == std::string_view::npos) return true;
    if (ResourceId::KeyOf(note.desc.substr(0, typeEnd)) == typeKey &&
        ResourceId::KeyOf(note.desc.substr(typeEnd + 1, nameEnd - typeEnd - 1)) == nameKey) {
      found = note.desc.substr(nameEnd + 1);
    }
    return !found;
  });
  return found;
}

}  // namespace

ResourceId::ResourceId(std::string_view name) : key_(KeyOf(name)) {}

ResourceId::ResourceId(int number) : key_("#" + std::to_string(number)) {}

std::string ResourceId::KeyOf(std::string_view text) {
  if (text.size() > 1 && text[0] == '#') {
    unsigned number = 0;
    const char* first = text.data() + 1;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, number);
    if (ec == std::errc{} && end == last) return "#" + std::to_string(number);
  }
  return platform::ToUpperAscii(text);
}

void SetEditionResourceLookup(EditionResourceLookup lookup) {
  auto wrapped =
      lookup ? std::make_shared<const EditionResourceLookup>(std::move(lookup)) : nullptr;
  std::lock_guard lock(EditionState().mutex);
  EditionState().lookup = std::move(wrapped);
}

ResourceData::ResourceData(ResourceId type, ResourceId name, ModuleHandle module)
    : type_(std::move(type)), name_(std::move(name)), module_(module) {}

const void* ResourceData::GetData(std::size_t& size) const {
  size = 0;
  const platform::LoadedModule program = platform::ProgramModule();
  if (module_ == nullptr || module_ == program.base) {
    if (auto edition = CurrentEdition()) {
      if (auto bytes = (*edition)(type_.Key(), name_.Key())) {
        edition_ = std::move(bytes);
        size = edition_->size();
        return edition_->data();
      }
    }
  }
  std::optional<platform::LoadedModule> module =
      module_ == nullptr ? std::optional(program) : platform::LoadedModuleAt(module_);
  if (!module) return nullptr;
  auto found = FindInModule(*module, type_.Key(), name_.Key());
  if (!found) return nullptr;
  size = found->size();
  return found->data();
}

bool ResourceData::Exists() const {
  std::size_t size = 0;
  return GetData(size) != nullptr && size > 0;
}

std::string ResourceData::GetAsText() const {
  std::size_t size = 0;
  const void* data = GetData(size);
  return data ? std::string(static_cast<const char*>(data), size) : std::string();
}

bool ResourceData::SaveToFile(const std::filesystem::path& path) const {
  std::size_t size = 0;
  const void* data = GetData(size);
  if (data == nullptr) return false;
  return platform::WriteFileAtomically(path,
                                       std::string_view(static_cast<const char*>(data), size));
}

HRESULT ResourceData::GetAsStream(std::istringstream& stream) const {
  std::size_t size = 0;
  const void* data = GetData(size);
  if (data == nullptr || size == 0) return E_FAIL;
  stream.str(std::string(static_cast<const char*>(data), size));
  stream.clear();
  stream.seekg(0);
  return S_OK;
}
