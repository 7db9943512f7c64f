/*
 * Maps numeric text ids to the English texts shown to the operator. The table is built once, on
 * the first lookup, and is constant from then on, so lookups hand out references instead of
 * copies. Some entries are printf formats or hold several fields in one string, and the caller has
 * to fill in or split those.
 */
#include "loader/loader_texts.h"

#include <map>

namespace loader {

// The returned reference points into static storage and stays valid until the program's statics
// are destroyed, so callers may keep its c_str() while they use it.
const std::string& LoaderText(std::uint32_t id) {
  // Built under the language's guard for local statics, so two first calls at once still build it
  // once. A new id needs a row here as well as an enumerator: without the row the lookup compiles
  // and yields an empty text. The conversions in a format are a contract with its callers, so
  // changing the number or type of the % fields means changing the calls that fill them.
  static const std::map<std::uint32_t, std::string> table = {
      {kTxtErrorReadingFile, "*** Error in reading file ***"},
      {kTxtConfirmCancelDownload, "Are you sure you want to cancel download?"},
      {kTxtCancel, "Cancel"},
      {kTxtLoaderTitle, "Lumaric QuorinModule Software Loader %s"},
      {kTxtDownloading, "Downloading"},
      {kTxtDownloadingBootLoader, "Downloading bootloader..."},
      {kTxtErasingFlash, "Erasing Flash...      Please do not abort the operation."},
      {kTxtError, "Error"},
      {kTxtDeviceIdError, "Error Getting Device Id"},
      {kTxtDeviceIdCommError, "Error Getting Device Id (Communication error)"},
      {kTxtDeviceIdWrongSystem, "Error Getting Device Id (Incorrect System ID)"},
      {kTxtDeviceIdShort, "Error Getting Device Id (Not enough bytes returned)"},
      {kTxtErrorUpgrading, "Error Upgrading Software"},
      {kTxtInitializing, "Initializing..."},
      {kTxtInvalidImageFile, "Invalid image file"},
      {kTxtInvalidStream, "Invalid stream"},
      {kTxtOk, "Ok"},
      {kTxtOpeningPort, "Opening Serial Port..."},
      {kTxtPreparing, "Preparing to initialize..."},
      {kTxtProgrammingFlash, "Programming Flash...      Please do not abort the operation."},
      {kTxtFileFilter, "Quorin Application Code Files (*.qcf)|*.qcf|All Files (*.*)|*.*|"},
      {kTxtCorrupted, "Quorin Code File File is corrupted"},
      {kTxtUnattendedTitle, "Quorin Software Loader %s"},
      {kTxtUpgradeError, "Software Upgrade Error"},
      {kTxtStartingModule, "Starting Module..."},
      {kTxtNewerVersion,
       "This file is created with a newer version of the program. Please upgrade your Windows "
       "software to the latest version"},
      {kTxtReadBackQuestion,
       "This should not be used with versions newer than 2006.0315. Are you sure you want to "
       "set it?"},
      {kTxtUnableToErase, "Unable to Erase flash"},
      {kTxtUnableToInitObject, "Unable to Initialize object"},
      {kTxtUnableToConnect, "Unable to connect to device"},
      {kTxtUnableToCreateProgram, "Unable to create Program interface"},
      {kTxtUnableToInitUpgrade, "Unable to initialize firmware upgrade mode"},
      {kTxtUnableToOpenFile, "Unable to open file"},
      {kTxtUnableToProgram, "Unable to program flash"},
      {kTxtUnableToReadFile, "Unable to read file"},
      {kTxtUnableToStartSoftware,
       "Unable to start Quorin Module Software. You may need to cycle power to restart."},
      {kTxtUnableToStartApplication, "Unable to start application"},
      {kTxtUnableToStartBootLoader,
       "Unable to start boot-loader. Make sure the module is communicating properly and try "
       "again."},
      {kTxtStartBootLoaderQuestion,
       "Unable to start boot-loader. Make sure the module is communicating properly and try "
       "again.\nDo you want to try anyway?"},
      {kTxtVerifyingFlash, "Verifying Flash..."},
      {kTxtVersionFormat, "Version %d.%02d.%04d.%04d"},
      {kTxtWaitingForFlowmeter, "Waiting for flowmeter to start (%d s)"},
      {kTxtWarning, "Warning"},
      {kTxtEraseConfigQuestion, "You are about to erase all the configuration data. Are you sure?"},
  };
  // Static because the function returns a reference; a local string would be gone by the time the
  // caller read it.
  static const std::string none;
  // The key is a plain integer, so ids from outside the enum can be asked for too; 18001, for
  // instance, has no row and ends at none.
  const auto it = table.find(id);
  return it == table.end() ? none : it->second;
}

}  // namespace loader
