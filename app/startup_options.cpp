#include "app/startup_options.h"

#include <cctype>
#include <climits>
#include <string_view>

#include "app/shell_text_ids.h"
#include "toolkit/prompt.h"
#include "toolkit/string_lookup.h"

namespace {

StartupOptions& Options() {
  static StartupOptions options;
  return options;
}

// The leading decimal integer of the text, as atoi reads it: blanks, a sign, digits; what
// follows is ignored, no digits give 0 and a value beyond the 32-bit range is clamped.
std::int32_t LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

CommandLineReading ReadCommandLine(std::span<const std::string> args) {
  CommandLineReading reading;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
    const char letter = arg.size() > 1 ? arg[1] : '\0';
    const std::string_view value = arg.size() > 2 ? arg.substr(2) : std::string_view{};
    switch (letter) {
      case 'd': reading.options.commDebug = true; break;
      case 'c': reading.options.comPort = LeadingInteger(value); break;
      case 'b': reading.options.baudRate = LeadingInteger(value); break;
      case 'p': reading.options.resourceLibraryPath = std::string(value); break;
      default: reading.understood = false; return reading;
    }
  }
  return reading;
}

bool ParseCommandLine(std::span<const std::string> args) {
  const CommandLineReading reading = ReadCommandLine(args);
  Options() = reading.options;
  if (!reading.understood) {
    // No owner: the main window does not exist yet.
    MessageBoxWithCaption(LoadText(kTextCommandLineUsage), kTextCommandLineArgError,
                          MB_OK | MB_ICONINFORMATION);
  }
  return reading.understood;
}

const StartupOptions& GetStartupOptions() { return Options(); }
