// Switches the calling thread to the classic "C" locale for the life of the object, so that
// printf-style number text always uses '.' whatever locale Qt set for the process.
#pragma once

#include <locale.h>

namespace platform {

class ClassicLocaleScope {
 public:
  ClassicLocaleScope() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (classic) previous_ = uselocale(classic);
  }
  ~ClassicLocaleScope() {
    if (previous_) uselocale(previous_);
  }
  ClassicLocaleScope(const ClassicLocaleScope&) = delete;
  ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace platform
