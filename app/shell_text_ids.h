// String-table ids of the texts the program's start-up and its small windows show.
#pragma once

#include <cstdint>

enum ShellTextId : std::uint32_t {
  kTextTitle = 1,  // "QuorinLink (Version: %s)"
  kTextProductName = 3,
  kTextColourScheme = 4,
  kTextEditionOptions = 5,           // "KAVIX=1"
  kTextProgramName = 128,            // every message box's caption
  kTextApiError = 18000,             // "%s failed with error %d: %s"
  kTextCommandLineArgError = 18045,  // "Command Line Arg Error"
  kTextError = 18075,                // "Error"
  kTextKavixInstructionsTitle = 18158,
  // Texts the program shows without a number of their own keep to 61000-61099.
  kTextCommandLineUsage = 61001,  // "Usage Args: ..."
  kTextAboutCaption = 61002,      // "About"
};
