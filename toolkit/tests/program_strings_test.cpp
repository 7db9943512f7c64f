/*
 * Checks the program's built-in text table: its order, some texts as callers receive them through
 * LoadText, and whether its placeholders can be formatted. A change to the table may need a
 * matching change in the lists here.
 */
#include "toolkit/program_strings.h"

#include <gtest/gtest.h>

#include <set>

#include "toolkit/printf_arguments.h"
#include "toolkit/string_lookup.h"

namespace {

TEST(ProgramStrings, EachIdHasOneText) {
  // Ids must rise strictly, so a repeated id fails as well. Starting at 0 also rules out 0 as an
  // id.
  std::uint32_t previous = 0;
  for (const ProgramString& entry : ProgramStrings()) {
    EXPECT_GT(entry.id, previous) << "ids out of order or repeated at " << entry.id;
    EXPECT_FALSE(entry.text.empty()) << entry.id;
    previous = entry.id;
  }
}

TEST(ProgramStrings, KnownTextsReachLoadTextWordForWord) {
  // LoadText answers through a program-wide lookup. It is installed here and removed at the end so
  // that other tests do not see these texts.
  InstallProgramStrings();
  struct Known {
    std::uint32_t id;
    const char* text;
  };
  const Known known[] = {
      {1, "QuorinLink (Version: %s)"},
      {4, "Normal"},
      {5, "KAVIX=1"},
      {18043, "CommSetup"},
      {18044, "Comma Separated Value Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
      {18049, "DAC Calibration is not available for Firmware version earlier than 2008.1122"},
      {18135, "No SysOut Abailable"},
      {18143, "OK"},
      {18245,
       "The flowmeter has an older firmware version(%4d.%04d).\nPlease upgrade to the latest "
       "version (%4d.%04d or higher)."},
      {18288, "Unable to open serial port 'COM%d'. Do you want to select another port?"},
      {18295, "Unable to update transmit Waveform"},
      {18314, "\nDo you want to upgrade the flowmete firmware now?"},
      {57345, "Ready"},
  };
  // The comparison is exact, spelling and line feeds included, so a corrected text has to be
  // changed in the table and here together.
  for (const Known& k : known) EXPECT_EQ(LoadText(k.id), k.text) << k.id;
  EXPECT_FALSE(FindProgramString(3).has_value());
  EXPECT_FALSE(FindProgramString(18001).has_value());
  SetProgramTextLookup(nullptr);
}

TEST(ProgramStrings, EveryPlaceholderIsOneCallersCanFormat) {
  // Shown as they are, never formatted.
  const std::set<std::uint32_t> verbatim = {18221};  // "SigStr (%)"
  // Works both ways: a text that PrintfArguments refuses must be listed as verbatim, and a listed
  // one must still be refused.
  for (const ProgramString& entry : ProgramStrings())
    EXPECT_EQ(PrintfArguments(entry.text).has_value(), !verbatim.contains(entry.id))
        << entry.id << " \"" << entry.text << '"';
}

}  // namespace
