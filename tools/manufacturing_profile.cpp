#include "tools/manufacturing_profile.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/ini_file.h"

namespace {

// The buffer sizes of the profile-string reads: 259 and 511 characters and the zero.
constexpr DWORD kTextBuffer = 260;
constexpr DWORD kListBuffer = 512;

constexpr const char* kListSection = "PerformanceTest";

std::string ReadText(const platform::IniFile& ini, const char* section, const char* key,
                     const char* defaultValue, DWORD size) {
  std::string buffer(size, '\0');
  const DWORD n = ini.GetPrivateProfileString(section, key, defaultValue, buffer.data(), size);
  buffer.resize(n);
  return buffer;
}

// The folder of the profile, ending in its separator; empty when the path names none.
std::string FolderOf(const std::string& path) {
  const std::size_t last = path.find_last_of("/\\");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string Beside(const std::string& folder, const std::string& name) {
  return name.empty() ? std::string() : folder + name;
}

}  // namespace

std::optional<std::vector<std::int64_t>> ParseProfileList(const std::string& value,
                                                          std::int64_t minimum,
                                                          std::int64_t maximum,
                                                          std::string* error) {
  std::string text = value.substr(0, value.find(';'));
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  std::vector<std::int64_t> numbers;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t begin = text.find_first_not_of(" ,\t\n", at);
    if (begin == std::string::npos) break;
    std::size_t end = text.find_first_of(" ,\t\n", begin);
    if (end == std::string::npos) end = text.size();
    const std::string token = text.substr(begin, end - begin);
    std::int64_t number = 0;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (token.size() > 1 && token[0] == '+' && token[1] != '-') ++first;  // an explicit sign
    const auto [stop, problem] = std::from_chars(first, last, number);
    if (problem != std::errc() || stop != last || first == last || number < minimum ||
        number > maximum) {
      if (error)
        *error = "'" + token + "' is not a number from " + std::to_string(minimum) + " to " +
                 std::to_string(maximum);
      return std::nullopt;
    }
    numbers.push_back(number);
    at = end;
  }
  return numbers;
}

ManufacturingProfileRead ReadManufacturingProfile(const std::string& path) {
  ManufacturingProfileRead read;
  const std::string folder = FolderOf(path);
  std::error_code code;
  if (path.empty() || folder.empty() || !std::filesystem::is_regular_file(path, code)) {
    read.error = kInvalidProfileText;
    return read;
  }
  const platform::IniFile ini(path);
  ManufacturingProfile profile;
  profile.partNumber = ReadText(ini, "QuorinFeatures", "PartNumber", "N/A", kTextBuffer);
  profile.software.softwareFile =
      Beside(folder, ReadText(ini, "QuorinSoftware", "File", "", kTextBuffer));
  profile.software.baudRate =
      static_cast<std::int32_t>(ini.GetPrivateProfileInt("QuorinSoftware", "BaudRate", 19200));
  profile.software.verify =
      static_cast<std::int32_t>(ini.GetPrivateProfileInt("QuorinSoftware", "VerifyFlash", 1));
  profile.software.eraseConfiguration = 1;
  profile.configurationFile =
      Beside(folder, ReadText(ini, "QuorinConfiguration", "File", "", kTextBuffer));

  struct List {
    const char* key;
    std::int64_t minimum;
    std::int64_t maximum;
    std::vector<std::int64_t> numbers;
  };
  constexpr std::int64_t kU16 = std::numeric_limits<std::uint16_t>::max();
  List lists[] = {
      {"RxDelay", 0, kU16, {}},
      {"RxGain", 0, kU16, {}},
      {"TxSignalDivisor", 0, kU16, {}},
      {"ExpectedSigStrMin", 0, kU16, {}},
      {"ExpectedSigStrMax", 0, kU16, {}},
      {"A2dExpectedMin",
       std::numeric_limits<std::int32_t>::min(),
       std::numeric_limits<std::int32_t>::max(),
       {}},
  };
  for (List& list : lists) {
    std::string problem;
    const std::optional<std::vector<std::int64_t>> numbers =
        ParseProfileList(ReadText(ini, kListSection, list.key, "", kListBuffer), list.minimum,
                         list.maximum, &problem);
    if (!numbers) {
      read.error = std::string("[") + kListSection + "] " + list.key + ": " + problem;
      return read;
    }
    list.numbers = *numbers;
  }
  const std::size_t count = lists[0].numbers.size();
  for (const List& list : lists) {
    if (list.numbers.size() != count) {
      read.error = kInvalidProfileText;
      return read;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    PerformancePoint point;
    point.rxDelay = static_cast<std::uint16_t>(lists[0].numbers[i]);
    point.rxGain = static_cast<std::uint16_t>(lists[1].numbers[i]);
    point.txSignalDivisor = static_cast<std::uint16_t>(lists[2].numbers[i]);
    point.expectedSigStrMin = static_cast<std::uint16_t>(lists[3].numbers[i]);
    point.expectedSigStrMax = static_cast<std::uint16_t>(lists[4].numbers[i]);
    point.a2dExpectedMin = static_cast<std::int32_t>(lists[5].numbers[i]);
    profile.points.push_back(point);
  }
  read.profile = std::move(profile);
  return read;
}
