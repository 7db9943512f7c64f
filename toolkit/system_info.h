// Where the program lives and which system family it runs on, for code that asks as it
// would on Windows.
#pragma once

#include <string>

enum class TrailingSeparator { kOmit, kKeep };
// The folder of the program file, with its trailing '/' when kKeep ("/opt/quorin/bin/" or
// "/opt/quorin/bin"); empty when the program's path is unknown.
std::string GetModuleDirectory(TrailingSeparator separator);

// The system answers as the NT family does: never Windows 9x.
constexpr bool IsWindows9x() { return false; }
constexpr bool IsWindowsNt() { return true; }
