// The plug-in's message boxes (caption "QuorinLink", string 18035), the text a handler
// shows for a caught exception, and the program folder's files.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "toolkit/prompt.h"

// The text of string `id` (translated when translation is bound); the button pressed.
int ShowMessage(std::uint32_t id, std::uint32_t type = MB_OK, PromptOwner owner = nullptr);
int ShowTextMessage(std::string_view text, std::uint32_t type = MB_OK, PromptOwner owner = nullptr);

// A StreamingException's composed text, an IdException's string (translated), what() of
// any other exception.
std::string FixedExceptionText(const std::exception& error);

// The program folder with `name` appended; the folder alone for null.
std::filesystem::path ExePath(const char* name);
