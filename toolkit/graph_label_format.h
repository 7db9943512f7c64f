// Tick-label text: a printf-style format applied to one double ("%.0f", "%.2f", "%g us").
#pragma once

#include <string>
#include <string_view>

// The format applied to the value, in the classic locale whatever the process locale
// (labels read "1.50", never "1,50"). The format may hold literal text, "%%" and at most
// one conversion of a double (e, E, f, F, g, G, a, A with flags, width, precision and an
// optional 'l'). Any other conversion, a second one, a '*' or a width or precision above
// 300 would make printf read arguments that are not there: such a format gives an empty
// text, which shows no labels.
std::string FormatGraphLabel(std::string_view format, double value);
