#include "platform/reg_free_activation.h"

#include <mutex>
#include <system_error>

#include "platform/com.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace platform {

namespace {

constexpr RegFreeClass kClasses[] = {
    {kMonitorWindowClsid, "Dovrel.so"},
};

constexpr std::size_t kMaxServerPath = 260;

bool IsFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::once_flag& TableTaken() {
  static std::once_flag once;
  return once;
}

void TakeTable() {
  ClassMap& map = ClassMap::Instance();
  for (const RegFreeClass& entry : kClasses) {
    if (map.Find(entry.clsid)) continue;  // mapped on purpose already
    const std::filesystem::path beside = ProgramDir() / entry.library;
    if (IsFile(beside)) {
      map.Register(entry.clsid, beside);
    } else if (std::optional<std::filesystem::path> registered = RegisteredClassFile(entry.clsid);
               registered && IsFile(*registered)) {
      map.Register(entry.clsid, *registered);
    }
  }
}

}  // namespace

std::span<const RegFreeClass> RegFreeClasses() { return kClasses; }

std::string StripServerArguments(const std::string& value) {
  std::string text = Trim(value);
  if (!text.empty() && text.front() == '"') {
    const auto close = text.find('"', 1);
    return close == std::string::npos ? text.substr(1) : text.substr(1, close - 1);
  }
  // Unquoted: the longest prefix, ending before a blank, that is an existing file; else
  // the text up to the first blank.
  for (auto blank = text.rfind(' '); blank != std::string::npos && blank > 0;
       blank = text.rfind(' ', blank - 1)) {
    const std::string prefix = Trim(text.substr(0, blank));
    if (IsFile(prefix)) return prefix;
  }
  if (IsFile(text)) return text;
  return text.substr(0, text.find(' '));
}

std::optional<std::filesystem::path> RegisteredClassFile(const CLSID& clsid) {
  const std::string key = "Software\\Classes\\CLSID\\" + FormatGuid(clsid);
  for (const char* server : {"InProcServer32", "LocalServer32"}) {
    std::string value;
    if (RegGetString(HKEY_CURRENT_USER, key + "\\" + server, "", &value) != ERROR_SUCCESS) continue;
    if (value.size() > kMaxServerPath) value.resize(kMaxServerPath);
    const std::string file = StripServerArguments(value);
    if (!file.empty()) return std::filesystem::path(file);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> FindClassModule(const CLSID& clsid) {
  std::call_once(TableTaken(), TakeTable);
  return ClassMap::Instance().Find(clsid);
}

std::vector<std::filesystem::path> InstallRegFreeActivation() {
  std::vector<std::filesystem::path> loaded;
  FindClassModule(CLSID{});  // takes the table; the null class is never mapped
  for (const RegFreeClass& entry : kClasses) {
    const std::optional<std::filesystem::path> library = ClassMap::Instance().Find(entry.clsid);
    if (!library) continue;
    Module module;  // the library stays loaded when the handle goes
    if (module.Load(*library) == ERROR_SUCCESS) loaded.push_back(module.Path());
  }
  return loaded;
}

}  // namespace platform
