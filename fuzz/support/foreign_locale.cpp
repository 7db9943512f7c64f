/*
 * Tries two spellings of the German locale and, once setlocale accepts one, sets the C++ global
 * locale as well.
 */
#include "support/foreign_locale.h"

#include <clocale>
#include <locale>
#include <stdexcept>

namespace fuzz {

void UseForeignLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
    if (std::setlocale(LC_ALL, name) == nullptr) continue;
    try {
      std::locale::global(std::locale(name));
    } catch (const std::runtime_error&) {
    }
    return;
  }
}

}  // namespace fuzz
