/*
 * Looks texts up by id and guards printf formats against replacements that take other arguments.
 */
#include "views/table_text.h"

#include "toolkit/printf_arguments.h"
#include "toolkit/program_strings.h"
#include "toolkit/translated_strings.h"

std::string TableText(std::uint32_t id) { return GetTranslatedString(id); }

QString TableQText(std::uint32_t id) { return QString::fromStdString(TableText(id)); }

std::string CheckedTableFormat(std::uint32_t id) {
  const std::optional<std::string_view> own = FindProgramString(id);
  // Without an own text there is nothing to compare with, so the result is empty even if a
  // replacement exists.
  if (!own) return {};
  std::string shown = TableText(id);
  if (PrintfArguments(shown) != PrintfArguments(*own)) return std::string(*own);
  return shown;
}
