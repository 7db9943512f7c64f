// The program's own string table: every text it shows by string-table number (message
// boxes, captions, file-dialog filters, status and column texts), as UTF-8 with the
// system's own wording. Strings 1 to 5 are the edition strings (title, loader title,
// product name, colour scheme, edition options), which an edition's resources replace.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct ProgramString {
  std::uint32_t id;
  std::string_view text;
};

// The whole table, in ascending id order.
std::span<const ProgramString> ProgramStrings();

// The text of string `id`, or nothing when the table has no such string.
std::optional<std::string_view> FindProgramString(std::uint32_t id);

// Makes the table the program's string table of LoadText (toolkit/string_lookup.h), which
// GetTranslatedString serves from. The shell calls it once at start, before any text is
// fetched.
void InstallProgramStrings();
