// The program's file version and the texts the title, the splash and the about box make of
// it.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/crash_dump.h"

// The four numbers of the running program's version record; 3, 10, 0, 0 when it has none.
FileVersionParts ProgramFileVersion();

// "Version %d.%02d.%04d.%04d" of the four numbers.
std::string VersionText(const FileVersionParts& version);

// What follows the second "." of a version text ("Version 4.10.2010.401" gives
// "2010.0401"); empty when the text has fewer dots.
std::string ShortVersionText(std::string_view versionText);

// ShortVersionText(VersionText(ProgramFileVersion())).
std::string ProgramShortVersion();
