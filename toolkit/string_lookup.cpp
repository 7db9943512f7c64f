#include "toolkit/string_lookup.h"

#include <memory>
#include <mutex>

#include "toolkit/program_strings.h"

namespace {

struct Lookups {
  std::mutex mutex;
  std::shared_ptr<const TextLookup> edition;
  std::shared_ptr<const TextLookup> program;
};

Lookups& State() {
  static Lookups lookups;
  return lookups;
}

std::shared_ptr<const TextLookup> Wrap(TextLookup lookup) {
  if (!lookup) return nullptr;
  return std::make_shared<const TextLookup>(std::move(lookup));
}

// Texts the toolkit itself relies on before the program installs its table: the colour
// scheme's name.
std::optional<std::string> BuiltInText(std::uint32_t id) {
  if (id != 4) return std::nullopt;
  return std::string(FindProgramString(id).value_or(""));
}

}  // namespace

void SetEditionTextLookup(TextLookup lookup) {
  auto wrapped = Wrap(std::move(lookup));
  std::lock_guard lock(State().mutex);
  State().edition = std::move(wrapped);
}

void SetProgramTextLookup(TextLookup lookup) {
  auto wrapped = Wrap(std::move(lookup));
  std::lock_guard lock(State().mutex);
  State().program = std::move(wrapped);
}

std::optional<std::string> FindText(std::uint32_t id) {
  std::shared_ptr<const TextLookup> edition;
  std::shared_ptr<const TextLookup> program;
  {
    // The lookups run outside the lock, so that one may itself ask for a text.
    std::lock_guard lock(State().mutex);
    edition = State().edition;
    program = State().program;
  }
  if (edition) {
    if (auto text = (*edition)(id)) return text;
  }
  if (program) {
    if (auto text = (*program)(id)) return text;
  }
  return BuiltInText(id);
}

std::string LoadText(std::uint32_t id) { return FindText(id).value_or(std::string()); }
