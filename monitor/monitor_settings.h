// The monitor window's settings, kept per user in the settings store under
// HKEY_CURRENT_USER "Software\Lumaric\Dovrel\Settings": the save folder, the pane's line
// limit, its font and the window's placement. Values that cannot be read fall back to
// their defaults.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

inline constexpr const char* kSettingsKey = "Software\\Lumaric\\Dovrel\\Settings";
constexpr int kDefaultMaxLines = 256;
constexpr std::size_t kMaxFaceChars = 31;

struct FontSetting {
  std::string face = "Courier";
  int points = 8;
  int weight = 400;
  bool italic = false;
  bool operator==(const FontSetting&) const = default;
};

// "face,points,weight,italic"; the face may hold only letters and blanks (at most 31), and
// all four fields must be there.
std::optional<FontSetting> ParseFont(std::string_view text);
std::string FormatFont(const FontSetting& font);

// Show command, placement flags, minimised x and y, maximised x and y, then the normal
// rectangle as left, right, top, bottom (the stored order).
struct WindowPlacement {
  int showCommand = 1;  // 1 normal, 2 minimised, 3 maximised
  int flags = 0;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const WindowPlacement&) const = default;
};
// Exactly ten integers separated by commas.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text);
std::string FormatWindowPlacement(const WindowPlacement& placement);
// The placement is used only when its normal rectangle meets the screen's.
bool IntersectsScreen(const WindowPlacement& placement, int screenWidth, int screenHeight);

struct MonitorSettings {
  std::string directory;  // empty: none
  int maxLines = kDefaultMaxLines;
  FontSetting font;
  std::optional<WindowPlacement> window;

  // The stored values; MaxLines below 2 becomes 2.
  static MonitorSettings Load();
  void Save() const;
};

}  // namespace monitor
