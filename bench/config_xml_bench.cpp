// What a full configuration costs as XML: the seven sections read from a configuration
// text, written into the template, and the same through files (the save includes the
// temporary file, fsync and rename that protect the previous file).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "config/config_section.h"
#include "config/xml_config_file.h"

namespace {

namespace fs = std::filesystem;

// Every section with its template defaults and a user-data block, so that each field and
// the Base64 block are read and written.
void FillFullConfiguration(CXmlConfigFile& file, const std::string& templateText) {
  file.LoadText(templateText.c_str());
  std::span<std::uint8_t> userData = file.GetUserData();
  for (std::size_t i = 0; i < userData.size(); ++i)
    userData[i] = static_cast<std::uint8_t>(i * 31 + 7);
}

std::string FullConfigurationText(const std::string& templateText) {
  CXmlConfigFile file;
  FillFullConfiguration(file, templateText);
  std::ostringstream out;
  file.ExportText(out, templateText.c_str());
  return out.str();
}

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "config-xml-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path operator/(const char* name) const { return dir_ / name; }

 private:
  fs::path dir_;
};

void BM_LoadText(benchmark::State& state) {
  const std::string text = FullConfigurationText(RenderConfigTemplate());
  for (auto _ : state) {
    CXmlConfigFile file;
    file.LoadText(text.c_str());
    benchmark::DoNotOptimize(file.GetRecord(kSysConfigFileId));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadText);

// A filled configuration with its template and a folder to save it in.
struct Workbench {
  Workbench() { FillFullConfiguration(file, templateText); }
  std::string templateText = RenderConfigTemplate();
  ScratchFolder folder;
  CXmlConfigFile file;
};

void BM_ExportText(benchmark::State& state) {
  Workbench bench;
  for (auto _ : state) {
    std::ostringstream out;
    bench.file.ExportText(out, bench.templateText.c_str());
    benchmark::DoNotOptimize(out.str().size());
  }
}
BENCHMARK(BM_ExportText);

void BM_LoadFile(benchmark::State& state) {
  Workbench bench;
  bench.file.SaveFile(bench.folder / "config.xml", bench.templateText.c_str());
  for (auto _ : state) {
    CXmlConfigFile file;
    benchmark::DoNotOptimize(file.LoadFile(bench.folder / "config.xml"));
  }
}
BENCHMARK(BM_LoadFile);

void BM_SaveFile(benchmark::State& state) {
  Workbench bench;
  for (auto _ : state) bench.file.SaveFile(bench.folder / "config.xml", bench.templateText.c_str());
}
BENCHMARK(BM_SaveFile);

}  // namespace

BENCHMARK_MAIN();
