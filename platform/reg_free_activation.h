// Creation of the program's own controls without any registration: a built-in table names
// the library of each class, found beside the program's executable (or, when it is not
// there, where the settings store's class entry says; only inside the program folder is it
// loaded). InstallRegFreeActivation fills the class map from the table once at start-up
// and loads those libraries; CoCreateInstance then creates their classes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/guid.h"
#include "platform/module.h"

namespace platform {

// The serial-monitor control.
inline constexpr CLSID kMonitorWindowClsid = MakeGuid("{3267198E-CD11-11D0-8256-444553540000}");

struct RegFreeClass {
  CLSID clsid;
  const char* library;  // its file name beside the executable
};

// The program's table.
std::span<const RegFreeClass> RegFreeClasses();

// The library serving clsid: the class map's entry; else, on the first call, the table is
// taken into the class map first (each class whose library is beside the executable, or
// whose settings-store entry names an existing file). None when the class stays unmapped.
std::optional<std::filesystem::path> FindClassModule(const CLSID& clsid);

// The file a class entry of the settings store names, from HKEY_CURRENT_USER
// "Software\Classes\CLSID\{id}": the default value of its "InProcServer32" subkey, else of
// its "LocalServer32" subkey (at most 260 characters), without command-line arguments or
// surrounding blanks. None when there is no entry.
std::optional<std::filesystem::path> RegisteredClassFile(const CLSID& clsid);

// The file part of a server entry: a quoted path, or the text up to the first blank that
// follows an existing file's name; surrounding blanks go.
std::string StripServerArguments(const std::string& value);

// Fills the class map and loads every mapped library of the table (they stay loaded until
// the process ends). Libraries that fail to load are left out; creating their class then
// fails with E_FAIL. Returns the libraries it loaded, in load order.
std::vector<std::filesystem::path> InstallRegFreeActivation();

}  // namespace platform
