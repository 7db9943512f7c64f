// XML configuration text as an operator's file brings it: whatever loads must leave sealed
// records, and what the program then writes from them must load again and write the same
// text, so that saving and reopening a configuration never changes or loses it.
#include <cstdint>
#include <sstream>
#include <string>

#include "config/config_file_error.h"
#include "config/config_section.h"
#include "config/xml_config_file.h"
#include "support/foreign_locale.h"
#include "support/fuzz_check.h"

namespace {

// The file ids of the XML configuration file's sections.
constexpr int kSectionIds[] = {10, 5, 6, 4, 7, 19, 9};

const std::string& Template() {
  static const std::string text = RenderConfigTemplate("\n");
  return text;
}

std::string Export(CXmlConfigFile& file) {
  std::ostringstream out;
  file.ExportText(out, Template().c_str());
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseForeignLocale();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // LoadText takes a zero-ended text, as the data set hands it on.
  const std::string text(reinterpret_cast<const char*>(data), size);
  CXmlConfigFile file;
  try {
    file.LoadText(text.c_str());
  } catch (const ConfigFileError&) {
    return 0;
  }
  for (int id : kSectionIds) {
    const FlashFileRecordPtr record = file.GetRecord(id);
    if (record) FUZZ_CHECK(IsValidFileRecord(record.get()) && record->FileId() == id);
  }

  const std::string written = Export(file);
  CXmlConfigFile reread;
  reread.LoadText(written.c_str());  // throws, and so fails, when the output is not readable
  FUZZ_CHECK(Export(reread) == written);
  return 0;
}
