// One firmware load from a code file: sets up the flash driver, connects (which downloads
// the boot code from the file), erases, programs the application's sections, verifies them
// and starts the application, reporting each phase through the notifier. Callers run
// Prepare, ProgramAndVerify, StartApplication and, on every way out, Close.
//
// Errors: IdException with a loader text id, or FlashDriverError with the driver's text;
// the integer 1 thrown by a notifier is a cancellation and passes through.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "toolkit/code_file.h"
#include "toolkit/quorin_loader_api.h"

namespace loader {

enum Phase : int {
  kPhaseSetup = 0,
  kPhaseBootDownload = 1,
  kPhaseErase = 2,
  kPhaseProgram = 3,
  kPhaseVerify = 4,
  kPhaseStart = 5,
  kPhaseDriverMessage = 6,
};

inline constexpr std::int32_t kBusyColour = 0xA0A0FF;
inline constexpr std::uint32_t kConfigSectorFirst = 0x3F4000;
inline constexpr std::uint32_t kConfigSectorLast = 0x3F5FFF;
inline constexpr std::uint32_t kDefaultEraseMask = 0x3FFD;
inline constexpr std::uint32_t kConfigSectorBit = 0x0002;

// The loader's text id for a code-file error.
std::uint32_t TextIdOf(codefile::CodeFileError error);

// Throws IdException with the text id of the code file's error.
[[noreturn]] void RaiseCodeFileError(const codefile::CodeFileException& error);

class ProgramJob {
 public:
  ProgramJob(const std::string& fileName, bool downloadBoot, IVevevidaDigitalNotify* notifier);
  ~ProgramJob();
  ProgramJob(const ProgramJob&) = delete;
  ProgramJob& operator=(const ProgramJob&) = delete;

  void Prepare(int portNumber, int baudRate, std::uint32_t eraseMask, int eraseTimeout = 200);
  void ProgramAndVerify(bool includeConfiguration, bool verify);
  void StartApplication();
  int DownloadBootCode();
  void Close();

 private:
  enum class FlashPass { kProgram, kVerify };
  void SectionPass(bool includeConfiguration, FlashPass pass);
  void WaitWhileBusy();
  codefile::CodeBlock ReadImage(const char* stream) const;

  std::unique_ptr<codefile::CodeFile> file_;
  IVevevidaDigitalNotify* notifier_;
  bool downloadBoot_;
  codefile::ScrambleKey key_;
  bool closed_ = false;
};

struct LoadRequest {
  std::string fileName;
  bool downloadBoot = true;
  int portNumber = 0;
  int baudRate = 0;
  std::uint32_t eraseMask = kDefaultEraseMask;
  int eraseTimeout = 200;  // per sector, in 10 ms
  bool includeConfiguration = false;
  bool verify = true;
};

// One whole job (Prepare, ProgramAndVerify, StartApplication, Close on every way out).
// Errors pass as the job raises them.
void RunProgramJob(const LoadRequest& request, IVevevidaDigitalNotify* notifier);

// The operator's text for an error of a load: an IdException by its id, a driver error by
// its message; empty for a cancellation (the integer 1) and for anything else.
std::string LoadErrorText(std::exception_ptr error);

// The check the dialogs make before a load: both images read; false for an empty name.
// Errors of the file pass as IdException.
bool CheckCodeFile(const std::string& fileName);
// The version record of a code file's description (IdException on errors).
CodeFileInfo ReadCodeFileInfo(const std::string& fileName);

}  // namespace loader
