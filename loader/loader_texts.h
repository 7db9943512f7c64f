// The firmware loader's string table: every text the library shows or reports, by id.
#pragma once

#include <cstdint>
#include <string>

namespace loader {

// Each id has its number written out, so adding or removing one does not shift the others. The
// numbers have gaps, so they cannot be used as a range to loop over. Every enumerator here has a
// row in the table behind LoaderText.
enum TextId : std::uint32_t {
  kTxtErrorReadingFile = 18000,
  kTxtConfirmCancelDownload = 18002,
  kTxtCancel = 18004,
  // A format with one %s, to be filled in by the caller.
  kTxtLoaderTitle = 18005,
  kTxtDownloading = 18008,
  kTxtDownloadingBootLoader = 18009,
  kTxtErasingFlash = 18011,
  kTxtError = 18012,
  kTxtDeviceIdError = 18013,
  kTxtDeviceIdCommError = 18014,
  kTxtDeviceIdWrongSystem = 18015,
  kTxtDeviceIdShort = 18016,
  kTxtErrorUpgrading = 18017,
  kTxtInitializing = 18019,
  kTxtInvalidImageFile = 18020,
  kTxtInvalidStream = 18021,
  kTxtOk = 18024,
  kTxtOpeningPort = 18025,
  kTxtPreparing = 18026,
  kTxtProgrammingFlash = 18027,
  kTxtFileFilter = 18028,
  kTxtCorrupted = 18029,
  kTxtUnattendedTitle = 18030,
  kTxtUpgradeError = 18032,
  kTxtStartingModule = 18033,
  // TextIdOf also picks this one for a code file that has no description.
  kTxtNewerVersion = 18035,
  kTxtReadBackQuestion = 18036,
  kTxtUnableToErase = 18037,
  kTxtUnableToInitObject = 18038,
  kTxtUnableToConnect = 18039,
  kTxtUnableToCreateProgram = 18040,
  kTxtUnableToInitUpgrade = 18042,
  kTxtUnableToOpenFile = 18043,
  kTxtUnableToProgram = 18045,
  kTxtUnableToReadFile = 18046,
  kTxtUnableToStartSoftware = 18047,
  kTxtUnableToStartApplication = 18048,
  kTxtUnableToStartBootLoader = 18049,
  kTxtStartBootLoaderQuestion = 18050,
  kTxtVerifyingFlash = 18052,
  // Takes four integers: 1, 2, 315 and 7 give "Version 1.02.0315.0007".
  kTxtVersionFormat = 18053,
  // Takes one integer, the seconds.
  kTxtWaitingForFlowmeter = 18055,
  kTxtWarning = 18056,
  kTxtEraseConfigQuestion = 18057,
};

// The text of id; empty for an id the table does not hold.
const std::string& LoaderText(std::uint32_t id);

}  // namespace loader
