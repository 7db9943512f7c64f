// String-table ids of the texts the communication status pane and the communication set-up
// show.
#pragma once

#include <cstdint>

enum CommUiTextId : std::uint32_t {
  kTextAutoPort = 18008,           // "<Auto>"
  kTextAdvancedPage = 18021,       // "Advanced"
  kTextBasicPage = 18032,          // "Basic"
  kTextCommSetupCaption = 18043,   // "CommSetup"
  kTextCommOffline = 18142,        // "OFFLINE"
  kTextCommOk = 18143,             // "OK"
  kTextSettingsNotStored = 18296,  // "Unable to write data"
  kTextCommCaption = 61300,        // "COMM:"
  kTextCommError = 61301,          // "ERROR"
  kTextCommPortLabel = 61302,      // "Comm Port:"
  kTextBaudRateLabel = 61303,      // "Baud Rate:"
  kTextDefaultBaudSuffix = 61304,  // " (Default)"
  kTextAddressLabel = 61305,       // "Address:"
  kTextAddressDefault = 61306,     // "Default"
  kTextAddressOther = 61307,       // "Other:"
  kTextTurnAroundLabel = 61308,    // "Target turn-around delay:"
  kTextMilliseconds = 61309,       // "ms"
  kTextWaitForReplyLabel = 61310,  // "Wait for Reply (ms):"
  kTextFlashEraseLabel = 61311,    // "Flash Erase:"
  kTextFlashWriteLabel = 61312,    // "Flash Write:"
  kTextIntegerRange = 61313,       // "Please enter a whole number from %d to %d."
};
