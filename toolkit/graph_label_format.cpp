#include "toolkit/graph_label_format.h"

#include "toolkit/printf_arguments.h"

namespace {

constexpr int kMaxWidthOrPrecision = 300;

// At most one conversion, of a double ("%f" or "%lf"), with a width and precision in bounds.
bool IsLabelFormat(std::string_view format) {
  const auto conversions = PrintfConversions(format);
  if (!conversions || conversions->size() > 1) return false;
  for (const PrintfConversion& c : *conversions)
    if ((c.argument != "f" && c.argument != "lf") || c.width > kMaxWidthOrPrecision ||
        c.precision > kMaxWidthOrPrecision)
      return false;
  return true;
}

}  // namespace

std::string FormatGraphLabel(std::string_view format, double value) {
  if (format.empty() || !IsLabelFormat(format)) return {};
  return FormatChecked(format, {value}).value_or(std::string());
}
