// The loader library's version text "Version a.bb.cccc.dddd" (from its own version record,
// 3.10.0.0 without one) and its tail after the second dot ("2010.0401").
#pragma once

#include <string>

namespace loader {

std::string VersionText();
std::string VersionTail();

}  // namespace loader
