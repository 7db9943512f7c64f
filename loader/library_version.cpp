#include "loader/library_version.h"

#include <dlfcn.h>

#include <cstdio>

#include "loader/loader_texts.h"
#include "toolkit/module_version.h"

namespace loader {

std::string VersionText() {
  unsigned parts[4] = {3, 10, 0, 0};
  Dl_info info{};
  // The file this code was linked into: the library, or a test program that holds it.
  if (::dladdr(reinterpret_cast<void*>(&VersionText), &info) != 0 && info.dli_fname) {
    CModuleVersion version;
    if (version.ReadModuleVersion(info.dli_fname) && version.FileVersionPart(0) != 0)
      for (int i = 0; i < 4; ++i) parts[i] = version.FileVersionPart(i);
  }
  char text[64];
  std::snprintf(text, sizeof text, LoaderText(kTxtVersionFormat).c_str(), parts[0], parts[1],
                parts[2], parts[3]);
  return text;
}

std::string VersionTail() {
  const std::string text = VersionText();
  const std::size_t first = text.find('.');
  const std::size_t second = first == std::string::npos ? first : text.find('.', first + 1);
  return second == std::string::npos ? std::string() : text.substr(second + 1);
}

}  // namespace loader
