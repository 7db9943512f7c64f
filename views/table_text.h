// String-table texts as the views show them: the translated or the edition's text where
// there is one, else the program's own.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

std::string TableText(std::uint32_t id);
QString TableQText(std::uint32_t id);

// A text the views format with printf arguments. A replacement (edition or translation)
// that reads other arguments than the program's own text would make the formatting read
// what was never passed, so then the program's own text is used.
std::string CheckedTableFormat(std::uint32_t id);
