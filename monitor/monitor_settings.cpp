/*
 * Reads and writes the settings as registry values and converts the font and window placement to
 * and from comma-separated text. Load fetches raw strings and hands them to the parsers, which
 * split at commas, convert the fields and reject the whole value if one field is bad. Save goes
 * the other way through the Format functions, so a parser and its formatter must change together.
 */
#include "monitor/monitor_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "platform/registry.h"

namespace monitor {

using namespace platform;

namespace {

// Strips blanks at both ends, then demands that the whole rest is one integer: " 12 " gives 12,
// while "4x", "+4", an empty text or a number too large for int gives none.
std::optional<int> ParseInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// Gives one part more than there are commas, so "1,,2" yields three with an empty middle one and
// an empty text yields one empty part. The parts are views into the caller's text.
std::vector<std::string_view> SplitCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

std::string ReadString(const char* name) {
  std::string value;
  if (platform::RegGetString(HKEY_CURRENT_USER, kSettingsKey, name, &value) != ERROR_SUCCESS)
    return {};
  return value;
}

}  // namespace

std::optional<FontSetting> ParseFont(std::string_view text) {
  // The face runs to the first character that is not a letter or a blank, which must be
  // the comma before the size.
  std::size_t face = 0;
  while (face < text.size() &&
         (std::isalpha(static_cast<unsigned char>(text[face])) || text[face] == ' '))
    ++face;
  // The size test must precede text[face], since the scan may have run to the end. In "Courier New
  // 2,9,400,0" the scan stops at the digit, index 12, which is no comma, so the value is refused.
  if (face == 0 || face > kMaxFaceChars || face >= text.size() || text[face] != ',')
    return std::nullopt;
  const std::vector<std::string_view> numbers = SplitCommas(text.substr(face + 1));
  if (numbers.size() != 3) return std::nullopt;
  const auto points = ParseInt(numbers[0]);
  const auto weight = ParseInt(numbers[1]);
  const auto italic = ParseInt(numbers[2]);
  if (!points || !weight || !italic || *points <= 0) return std::nullopt;
  return FontSetting{std::string(text.substr(0, face)), *points, *weight, *italic != 0};
}

std::string FormatFont(const FontSetting& font) {
  return font.face + "," + std::to_string(font.points) + "," + std::to_string(font.weight) + "," +
         (font.italic ? "1" : "0");
}

std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text) {
  const std::vector<std::string_view> parts = SplitCommas(text);
  if (parts.size() != 10) return std::nullopt;
  std::array<int, 10> v{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto value = ParseInt(parts[i]);
    if (!value) return std::nullopt;
    v[i] = *value;
  }
  // Filled by position, so the member order of WindowPlacement is also the stored order.
  return WindowPlacement{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
}

std::string FormatWindowPlacement(const WindowPlacement& p) {
  std::string text;
  for (int value :
       {p.showCommand, p.flags, p.minX, p.minY, p.maxX, p.maxY, p.left, p.right, p.top, p.bottom}) {
    if (!text.empty()) text += ',';
    text += std::to_string(value);
  }
  return text;
}

// Edges that merely touch do not count: a right edge of 0 is off screen. An empty or inverted
// rectangle never meets the screen.
bool IntersectsScreen(const WindowPlacement& p, int screenWidth, int screenHeight) {
  return p.left < screenWidth && p.right > 0 && p.top < screenHeight && p.bottom > 0 &&
         p.left < p.right && p.top < p.bottom;
}

MonitorSettings MonitorSettings::Load() {
  MonitorSettings settings;
  settings.directory = ReadString("Directory");
  DWORD maxLines = 0;
  // The upper bound is applied while the value is still unsigned; 0xFFFFFFFF becomes 1073741824
  // instead of turning negative in the cast.
  if (platform::RegGetDword(HKEY_CURRENT_USER, kSettingsKey, "MaxLines", &maxLines) ==
      ERROR_SUCCESS)
    settings.maxLines = std::max(2, static_cast<int>(std::min<DWORD>(maxLines, 1u << 30)));
  if (auto font = ParseFont(ReadString("Font"))) settings.font = *font;
  settings.window = ParseWindowPlacement(ReadString("Window"));
  return settings;
}

void MonitorSettings::Save() const {
  HKEY key = nullptr;
  if (platform::RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS)
    return;
  auto putString = [&](const char* name, const std::string& value) {
    platform::RegSetValueEx(key, name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
  };
  putString("Directory", directory);
  const DWORD lines = static_cast<DWORD>(maxLines);
  platform::RegSetValueEx(key, "MaxLines", REG_DWORD, &lines, sizeof lines);
  putString("Font", FormatFont(font));
  // Without a placement the value already stored stays as it is.
  if (window) putString("Window", FormatWindowPlacement(*window));
  platform::RegCloseKey(key);
}

}  // namespace monitor
