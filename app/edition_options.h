// The edition's options, read from string 5 ("KAVIX=1" for the program itself): which
// optional parts of the user interface this edition shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct EditionOptions {
  std::int32_t kavix = 0;             // "KAVIX": 0 removes the PID menu and the Kavix pane
  std::int32_t altRunDataLayout = 0;  // "NEV": non-zero selects the two-line run-data strip
  std::string text;                   // string 5 as loaded
};

// Items separated by ";", each "KEY=value"; empty items and empty parts are dropped, an
// item of other than two parts is ignored, as are unknown keys and values that are not a
// decimal integer. A later item overrides an earlier one with the same key.
EditionOptions ParseEditionOptions(std::string_view text);

// The process-wide options, parsed from string 5 on the first call (the edition's string
// when its resources are installed, else the program's).
const EditionOptions& GetEditionOptions();
