// The arguments a printf format reads, so that a text replaced at run time (a translation
// of a string-table text) can be checked against what its callers pass.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The argument each conversion of the format takes, in order: 'i' an integer (d i u o x X
// c), 'f' a floating-point number (e E f F g G a A), 's' a text, 'p' a pointer, preceded by
// its length modifier ("i", "li", "lli", "hi", "Lf"). "%%" takes none. Nothing when a '%'
// starts no conversion that is safe to format: "%n", a '*' width or precision, a
// positional argument, a width or precision above three digits, an unknown letter, a '%'
// at the end.
std::optional<std::vector<std::string>> PrintfArguments(std::string_view format);
