// How a library running in the program's process reaches the program's own objects
// (config/quorin_link_objects.h): through the CreateObjImpl export of the running
// executable, looked up by name. Without that export every answer is "not available".
#pragma once

#include <string>

#include "config/quorin_link_objects.h"
#include "platform/com.h"

// The executable's factory, or null when it exports none.
QuorinLinkCreateObjFn* ProgramObjectFactory();

// A new object of the program (null when the factory is missing or fails). The factory is
// `factory`, else the executable's.
platform::BaseT<IQuorinLinkObjBase> CreateProgramObject(QuorinLinkObjType type,
                                                        QuorinLinkCreateObjFn* factory = nullptr);

// The program's special-features object, asked and released for each query.
platform::BaseT<IQuorinSpecialFeatures> GetSpecialFeatures(
    QuorinLinkCreateObjFn* factory = nullptr);
// Its feature set; all fields 0 when the object is not available or does not answer.
QuorinSpecialFeatureSet QuerySpecialFeatures(QuorinLinkCreateObjFn* factory = nullptr);
// The program's text for `text` (at most 99 bytes, as the program's buffer holds); the
// text itself when the object is not available or fails.
std::string MapFeatureText(const std::string& text, QuorinLinkCreateObjFn* factory = nullptr);
