// Switches the process to a German locale (decimal comma) for the life of the object, as
// Qt does from the environment, so number text in files can be proven locale-free.
#pragma once

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

class GermanLocale {
 public:
  GermanLocale() : before_(std::setlocale(LC_ALL, nullptr)), cppBefore_() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        try {
          std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {
        }
        active_ = true;
        return;
      }
    }
  }
  ~GermanLocale() {
    std::setlocale(LC_ALL, before_.c_str());
    std::locale::global(cppBefore_);
  }
  GermanLocale(const GermanLocale&) = delete;
  GermanLocale& operator=(const GermanLocale&) = delete;

  // False when no German locale is installed; callers then skip.
  bool Active() const { return active_; }

 private:
  std::string before_;
  std::locale cppBefore_;
  bool active_ = false;
};
