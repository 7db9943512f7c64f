// The settings store's text form (a registry export): whatever Parse accepts, Format must
// write so that it reads back as the same tree, and a refused text must leave the tree
// as it was and say why.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_tree.h"
#include "support/fuzz_check.h"

namespace {

bool SameKey(const platform::RegistryKey& a, const platform::RegistryKey& b) {
  if (a.Name() != b.Name() || a.Values().size() != b.Values().size() ||
      a.Children().size() != b.Children().size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.Values().size(); ++i) {
    const platform::RegistryValue& x = a.Values()[i];
    const platform::RegistryValue& y = b.Values()[i];
    if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
  }
  for (std::size_t i = 0; i < a.Children().size(); ++i) {
    if (!SameKey(a.Children()[i], b.Children()[i])) return false;
  }
  return true;
}

// The first path component of every "[...]" line.
std::vector<std::string> RootNames(std::string_view text) {
  std::vector<std::string> roots;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t open = line.find_first_not_of(" \t");
    if (open == std::string_view::npos || line[open] != '[') continue;
    line.remove_prefix(open + 1);
    if (!line.empty() && line.front() == '-') line.remove_prefix(1);
    roots.emplace_back(line.substr(0, line.find_first_of("\\]")));
  }
  return roots;
}

// A tree with one value, to see that a refused text leaves it alone.
platform::RegistryTree Marked() {
  platform::RegistryTree tree;
  tree.Create("HKEY_CURRENT_USER", {"Software", "Lumaric"})
      .SetValue("Mark", 4, std::string("\x01\0\0\0", 4));
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::RegistryTree tree = Marked();
  std::string error;
  if (!platform::RegistryTree::Parse(text, &tree, &error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(tree.Format() == Marked().Format());
    return 0;
  }

  const std::string written = tree.Format();
  platform::RegistryTree reread;
  FUZZ_CHECK(platform::RegistryTree::Parse(written, &reread, &error));
  FUZZ_CHECK(reread.Format() == written);
  // Key by key: Format and Parse agree on every name, type and byte, in order, for every
  // root the text names (keys that hold only sub-keys come back through them).
  for (const std::string& root : RootNames(text)) {
    const platform::RegistryKey* a = tree.Find(root, {});
    const platform::RegistryKey* b = reread.Find(root, {});
    FUZZ_CHECK((a == nullptr) == (b == nullptr));
    if (a) FUZZ_CHECK(SameKey(*a, *b));
  }
  return 0;
}
