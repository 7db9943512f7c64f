// The built plug-in library as the program binds it: found by the program's plug-in host
// in the program folder (this test program's, which holds a copy of the built library and
// its data), of an accepted version, showing its exports only, and keeping its argument
// contract across the library boundary.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "config/hmi_plugin_binding.h"
#include "config/hmi_plugin_host.h"
#include "platform/module.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBin = QUORIN_PLUGIN_FOLDER;
const fs::path kLibrary = kBin / "QuorinHmiRyk.so";

// Lists the defined dynamic symbols by running nm. Its error output is dropped, so a missing tool
// or file shows up as empty text, which the caller has to check before it counts anything.
std::string DynamicSymbols(const fs::path& file) {
  FILE* pipe = popen(("nm -D --defined-only '" + file.string() + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  std::string text;
  std::array<char, 4096> chunk{};
  // fread does not terminate the chunk, so just the n bytes read are appended; 0 at the end of the
  // output stops the loop.
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
    text.append(chunk.data(), n);
  pclose(pipe);
  return text;
}

}  // namespace

TEST(QuorinHmiRyk, ProgramsPluginHostFindsItInTheProgramFolder) {
  ASSERT_TRUE(fs::exists(kLibrary));
  EXPECT_TRUE(fs::exists(kBin / "QuorinHmiData.db"));
  EXPECT_TRUE(fs::exists(kBin / "QuorinConfigFixed.xml"));
  std::string message;
  // The verdict comes back in the message: empty means that the version is accepted.
  CheckPluginVersion(kLibrary, message);
  EXPECT_EQ(message, "") << "version rule";

  // The record source hands out an empty pointer; listing the plug-ins has to work without a
  // record.
  CHmiPluginHost host(kBin, [] { return FlashFileRecordPtr(); });
  host.EnumeratePlugins();
  const auto& entries = host.Entries();
  const auto it = std::find_if(entries.begin(), entries.end(), [](const HmiPluginEntry& e) {
    return e.fileName == "QuorinHmiRyk.so";
  });
  ASSERT_NE(it, entries.end());
  EXPECT_EQ(it->name, "Fixed Transducer Configuration");
  EXPECT_EQ(it->id, platform::MakeGuid("{DEAAE92E-292B-477D-AFF6-FF9050BA49D9}"));
  // Other plug-ins may lie in the folder, but this library must not be listed twice.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const HmiPluginEntry& e) { return e.fileName == "QuorinHmiRyk.so"; }),
            1);
}

TEST(QuorinHmiRyk, ShowsOnlyItsExportsAndChecksItsArguments) {
  const std::string symbols = DynamicSymbols(kLibrary);
  ASSERT_FALSE(symbols.empty()) << "nm failed";
  std::size_t functions = 0;
  // nm marks a global function in the code section with T, so each hit is one exported function.
  // An extra export raises the count and fails the test.
  for (std::size_t at = symbols.find(" T "); at != std::string::npos;
       at = symbols.find(" T ", at + 1))
    ++functions;
  EXPECT_EQ(functions, 3u) << symbols;
  // The leading mark and the line end pin the whole name: a mangled or longer name would not
  // match.
  EXPECT_NE(symbols.find(" T QuorinHmiWizard\n"), std::string::npos);
  EXPECT_NE(symbols.find(" T QuorinHmiGetInfo\n"), std::string::npos);
  EXPECT_NE(symbols.find(" T QuorinHmiConfig\n"), std::string::npos);

  // The module has to stay loaded as long as functions are called through the binding.
  platform::Module module;
  ASSERT_EQ(module.Load(kLibrary), ERROR_SUCCESS);
  HmiPluginBinding binding;
  ASSERT_TRUE(BindPlugin(module, binding));
  EXPECT_EQ(binding.getInfo(0, nullptr), E_INVALIDARG);
  HmiPluginInfo info{};
  EXPECT_EQ(binding.getInfo(1, &info), 1);
  // The record was zeroed before the call, so a null name shows that index 1 wrote nothing across
  // the boundary either.
  EXPECT_EQ(info.name, nullptr);
  EXPECT_EQ(binding.config(1, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(binding.config(0, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(binding.wizard(1, nullptr, nullptr), E_INVALIDARG);
  ASSERT_EQ(binding.getInfo(0, &info), 0);
  EXPECT_STREQ(info.wizardName, "Fixed Transducer");
}
