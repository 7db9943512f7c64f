// The arguments a printf format reads, so that a text replaced at run time (a translation
// of a string-table text) can be checked against what its callers pass, and a formatter
// that fills a format only once it has checked that every conversion gets an argument of
// its kind.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One conversion of a format: where it stands (from its '%' to its letter), what it reads
// (as PrintfArguments lists it), its letter and its width and precision (-1 when absent).
struct PrintfConversion {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the conversion letter
  std::string argument;
  char letter = 0;
  int width = -1;
  int precision = -1;
};

// The conversions of the format in order ("%%" is none); nothing when a '%' starts no
// conversion that is safe to format (see PrintfArguments).
std::optional<std::vector<PrintfConversion>> PrintfConversions(std::string_view format);

// The argument each conversion of the format takes, in order: 'i' an integer (d i u o x X
// c), 'f' a floating-point number (e E f F g G a A), 's' a text, 'p' a pointer, preceded by
// its length modifier ("i", "li", "lli", "hi", "Lf"). "%%" takes none. Nothing when a '%'
// starts no conversion that is safe to format: "%n", a '*' width or precision, a
// positional argument, a width or precision above three digits, an unknown letter, a '%'
// at the end.
std::optional<std::vector<std::string>> PrintfArguments(std::string_view format);

// An argument of FormatChecked: an integer, a floating-point number or a text.
using FormatArgument = std::variant<long long, double, std::string_view>;

// The format filled with `args` in the classic locale, once every conversion it holds has
// been checked to read the argument of its kind given at its place: an integer conversion
// (any length but 'L') an integer, a floating-point one (no 'L') a number, "%s" a text.
// Arguments beyond the conversions are not read. Nothing when the format holds a zero
// byte, a conversion PrintfConversions refuses, a pointer or a long double, more
// conversions than arguments or an argument of another kind.
std::optional<std::string> FormatChecked(std::string_view format,
                                         std::initializer_list<FormatArgument> args);
