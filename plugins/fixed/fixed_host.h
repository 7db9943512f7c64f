// What the fixed-transducer plug-in takes from its surroundings: its own library file (the
// property database lies beside it), the translation of its texts by the utility library,
// and the program's objects (special features) through the program's CreateObjImpl.
#pragma once

#include <filesystem>

#include "config/quorin_link_objects.h"

// The file and the module handle (its ELF header) of the library this code is part of.
std::filesystem::path OwnModulePath();
const void* OwnModuleHandle();

// The program's factory the plug-in calls: the one installed here (tests), else the
// running executable's export. Returns the previous installed one.
QuorinLinkCreateObjFn* SetHostObjectFactory(QuorinLinkCreateObjFn* factory);
QuorinLinkCreateObjFn* HostObjectFactory();
// The program's features; all 0 when its object cannot be had.
QuorinSpecialFeatureSet HostFeatures();

// Installs the plug-in's string table and binds the translation of this module (once per
// process); without the utility library the texts stay the plug-in's own.
void BindFixedTranslation();
