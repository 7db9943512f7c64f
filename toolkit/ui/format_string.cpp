/*
 * Formats printf-style text by measuring it first and then writing it into a string of the right
 * size, with the classic locale in force for both passes.
 */
#include "toolkit/ui/format_string.h"

#include "platform/classic_locale_scope.h"

#include <locale.h>
#include <algorithm>
#include <clocale>
#include <cstdio>

namespace {

// Cuts a UTF-8 text to at most `size` bytes without splitting a character.
void CutAtCharacter(std::string& text, std::size_t size) {
  // Cutting "aé" (61 C3 A9) to 2 bytes would split the é: byte 2 is a continuation byte, so the
  // size drops to 1 and "a" remains.
  if (text.size() <= size) return;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  text.resize(size);
}

}  // namespace

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatStringV(format, args);
  va_end(args);
  return text;
}

std::string FormatStringV(const char* format, va_list args) {
  if (!format) return {};
  platform::ClassicLocaleScope classic;
  va_list measure;
  // Measuring uses up an argument list, and args is needed again for the writing.
  va_copy(measure, args);
  const int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (needed <= 0) return {};
  // The few bytes beyond the limit let CutAtCharacter see whether the cut falls inside a
  // character.
  const std::size_t size =
      std::min<std::size_t>(static_cast<std::size_t>(needed), kMaxFormattedLength + 4);
  std::string text(size + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(std::min<std::size_t>(size, static_cast<std::size_t>(needed)));
  CutAtCharacter(text, kMaxFormattedLength);
  return text;
}
