// The program's pictures, icons and documents, and an edition's resource bundle that is
// searched ahead of them (the -p option).
//
// A bundle is Qt binary resource data (made with `rcc --binary`): either a file of its own,
// or a program file that carries it as its resource of type "RCC" and name "EDITION"
// (quorin_embed_resources), so that a private-label launcher can pass its own path. Inside:
//   strings/<id>.txt    string <id> in UTF-8 (one line end at the end is dropped); only
//                       1 title, 2 loader title, 3 product name, 4 colour scheme and
//                       5 edition options are taken from a bundle
//   pictures/<id>.png   picture <id> (.svg also serves): 10 branding, 11 tab strip
//   icons/<id>.png      icon <id> (.svg also serves): 2 the main window's icon
//   <TYPE>/<NAME>       any other resource for ResourceData, both parts written as
//                       ResourceId keys (upper case; a number as #<n>), for example
//                       RT_RICHEDIT/RTF_KAVIX_INIT holding an HTML document (shown by
//                       toolkit/ui/rich_edit_dialog.h ahead of the program's own)
// Only data is read from a bundle, never code.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/hresult.h"

// Resource names of the program.
inline constexpr int kBrandingPictureId = 10;
inline constexpr int kTabStripPictureId = 11;
inline constexpr int kEditionIconId = 2;

// Opens the bundle at `path`, checks it and makes it the edition's: LoadText answers
// strings 1 to 5 and ResourceData the program's resources from it first. ERROR_SUCCESS,
// or the Win32 code of the failure, which is also the thread's last error
// (platform::GetLastError): ERROR_MOD_NOT_FOUND for a missing file, ERROR_BAD_EXE_FORMAT
// for a file that is neither a bundle nor carries one, ERROR_INVALID_DATA for a damaged
// bundle. On failure the previous state is kept. A loaded bundle stays for the whole run.
DWORD LoadEditionResources(const std::filesystem::path& path);

// True once a bundle is loaded.
bool HasEditionResources();

// Removes the bundle and its lookups again (tests, which load several in one process).
void UnloadEditionResources();

// The bundle's text of string `id` (1 to 5 only); nothing without a bundle or string.
std::optional<std::string> EditionText(std::uint32_t id);

// Picture `id`: the edition's for 10 and 11, else the program's own; null when neither
// has one.
QPixmap LoadProgramPicture(int id);

// The edition's icon `id`; null without a bundle or icon.
QIcon LoadEditionIcon(int id);
