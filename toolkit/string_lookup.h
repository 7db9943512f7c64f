// Texts of the string table by number. The program's table and the edition's table are
// installed at start-up; the edition's text wins where it has one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Answers the text of a string id, or nothing when the table has no such string.
using TextLookup = std::function<std::optional<std::string>(std::uint32_t id)>;

// The edition's strings (its resource file), asked first. An empty function removes it.
void SetEditionTextLookup(TextLookup lookup);
// The program's own string table, asked next. An empty function removes it.
void SetProgramTextLookup(TextLookup lookup);

// The text of a string id: the edition's, else the program's, else the toolkit's few
// built-in texts (string 4 "Normal"); nothing when no table has it.
std::optional<std::string> FindText(std::uint32_t id);

// FindText, with an empty text for a missing string.
std::string LoadText(std::uint32_t id);
