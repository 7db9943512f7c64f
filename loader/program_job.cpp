/*
 * Runs a firmware load through the one shared flash driver. RunProgramJob builds a ProgramJob,
 * which opens the code file, and takes it through setup, erase, the section passes and the start.
 * While connecting, the driver can call back into DownloadBootCode through the function the job
 * registers, so the file has to stay open until Close. Erase and section operations are started
 * and then polled through GetStatus, and an end status other than done is raised as an
 * IdException. CheckCodeFile and ReadCodeFileInfo use the file alone, without the driver.
 */
#include "loader/program_job.h"

#include <cstdio>
#include <vector>

#include "loader/flash_driver.h"
#include "loader/loader_log.h"
#include "loader/loader_texts.h"
#include "toolkit/id_exception.h"

namespace loader {

namespace {

constexpr int kStatusPollMs = 100;

// Stands in when a caller gives no notifier.
struct SilentNotify final : IVevevidaDigitalNotify {
  int OnMessage(const char*, int) override { return 0; }
  int OnStatus(int, int) override { return 0; }
  int OnProgress(int, int) override { return 0; }
  int SetStatus(CancelButton, int, const char*, std::int32_t) override { return 0; }
  int SetProgress(int) override { return 0; }
  int Step() override { return 0; }
  int SetMarquee(int, int) override { return 0; }
};

// One shared object that lives as long as the program, so notifier_ is never null and the job can
// call it without checks.
SilentNotify& Silent() {
  static SilentNotify notify;
  return notify;
}

// Joins byte pairs with the low byte first: 34 12 becomes 0x1234. An odd last byte is left out,
// since the size is halved rounding down.
std::vector<std::uint16_t> WordsOf(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint16_t> words(bytes.size() / 2);
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return words;
}

void Status(IVevevidaDigitalNotify* n, CancelButton cancel, int phase, std::uint32_t text,
            std::int32_t colour = kNoColour) {
  n->SetStatus(cancel, phase, LoaderText(text).c_str(), colour);
}

}  // namespace

// Several errors may share a text, so the id alone does not identify the cause; RaiseCodeFileError
// passes the original message along with it.
std::uint32_t TextIdOf(codefile::CodeFileError error) {
  switch (error) {
    case codefile::CodeFileError::kOpenFailed: return kTxtUnableToOpenFile;
    case codefile::CodeFileError::kInvalidStream: return kTxtInvalidStream;
    case codefile::CodeFileError::kCorrupted: return kTxtCorrupted;
    case codefile::CodeFileError::kReadFailed: return kTxtUnableToReadFile;
    case codefile::CodeFileError::kNoDescription: return kTxtNewerVersion;
    case codefile::CodeFileError::kNoValidData:
    case codefile::CodeFileError::kWriteFailed: return kTxtErrorReadingFile;
  }
  // Reached only by a value that is none of the enumerators above.
  return kTxtErrorReadingFile;
}

void RaiseCodeFileError(const codefile::CodeFileException& error) {
  throw IdException(TextIdOf(error.Error()), error.what());
}

ProgramJob::ProgramJob(const std::string& fileName, bool downloadBoot,
                       IVevevidaDigitalNotify* notifier)
    : notifier_(notifier ? notifier : &Silent()),
      downloadBoot_(downloadBoot),
      key_(codefile::ConfiguredKey()) {
  try {
    file_ = codefile::CodeFile::Open(fileName);
  } catch (const codefile::CodeFileException& error) {
    throw IdException(kTxtUnableToOpenFile, error.what());
  }
  // Registered after the file is open: if opening throws, the destructor does not run and nothing
  // would take back a function that holds this.
  TheFlashDriver().SetBootCodeDownload([this] { return DownloadBootCode(); });
}

ProgramJob::~ProgramJob() { Close(); }

// Needs file_, which Close releases, so no pass or boot download may run after Close.
codefile::CodeBlock ProgramJob::ReadImage(const char* stream) const {
  try {
    return file_->ReadImage(stream, key_);
  } catch (const codefile::CodeFileException& error) {
    RaiseCodeFileError(error);
  }
}

// Returns when the driver is no longer busy, whatever the outcome, so callers check for
// kStatusDone themselves. The clock counts microseconds, hence the factor 1000.
void ProgramJob::WaitWhileBusy() {
  FlashDriver& driver = TheFlashDriver();
  while (driver.GetStatus() == kStatusBusy)
    platform::WaitUntil(platform::Now() + kStatusPollMs * 1000LL);
}

// The order matters: the options are set before Connect, and the erase starts only once the
// connection has ended as done. On return the flash is erased and ready for ProgramAndVerify.
void ProgramJob::Prepare(int portNumber, int baudRate, std::uint32_t eraseMask, int eraseTimeout) {
  FlashDriver& driver = TheFlashDriver();
  Status(notifier_, CancelButton::kEnabled, kPhaseSetup, kTxtPreparing);
  if (driver.Open() != 0) {
    Log(Logging::ErrIndex) << "Unable to initialize Com Object" << Logging::EndLine;
    throw IdException(kTxtUnableToInitObject);
  }
  IVevevidaDigitalNotify* notifier = notifier_;
  driver.SetCallback([notifier](int kind, const char* text, int value) {
    if (kind == kMessageKind)
      notifier->SetStatus(CancelButton::kDisabled, kPhaseDriverMessage, text, kNoColour);
    else
      notifier->SetProgress(value);
  });
  // Registered again because the driver is shared: another job built or closed since the
  // constructor ran would have replaced or cleared the function.
  TheFlashDriver().SetBootCodeDownload([this] { return DownloadBootCode(); });

  Status(notifier_, CancelButton::kEnabled, kPhaseSetup, kTxtInitializing);
  char item[1024];
  // Formats one option string at a time into the shared buffer. Port 3 gives "EmuPortAddr=0xC3",
  // and the default mask gives "PrgEraseOption1=0x3FFD", in which the configuration sector's bit
  // 0x0002 is clear.
  const auto set = [&](const char* format, auto... args) {
    std::snprintf(item, sizeof item, format, args...);
    driver.SetOptions(item);
  };
  set("EmuPortAddr=0xC%d", portNumber);
  set("EmuBaudRate=%d", baudRate);
  set("PrgBootLoadFileName=%s", "");
  set("%s", downloadBoot_ ? "PrgSkipBootLoad=NO" : "PrgSkipBootLoad=YES");
  set("PrgEraseFileName=%s", "");
  set("PrgEraseTimeout=%d,PrgEraseOption1=0x%04X,PrgEraseOption2=0,PrgEraseOption3=0,"
      "PrgEraseOption4=0",
      eraseTimeout, static_cast<unsigned>(eraseMask));
  set("PrgProgrammingFileName=%s", "");
  set("%s",
      "PrgProgrammingTimeout=200,PrgProgrammingOption1=0,PrgProgrammingOption2=0,"
      "PrgProgrammingOption3=0,PrgProgrammingOption4=0");
  set("PrgVerifyFileName=%s", "");
  set("%s",
      "PrgVerifyTimeout=200,PrgVerifyOption1=0x0f0f,PrgVerifyOption2=0x001f,"
      "PrgVerifyOption3=0,PrgVerifyOption4=0");

  Status(notifier_, CancelButton::kEnabled, kPhaseSetup, kTxtOpeningPort);
  driver.Connect();
  // Unlike WaitWhileBusy, this loop calls Step on every turn, at least once, so a notifier can
  // cancel a connection attempt by throwing.
  do {
    notifier_->Step();
    if (driver.GetStatus() != kStatusBusy) break;
    platform::WaitUntil(platform::Now() + kStatusPollMs * 1000LL);
  } while (true);
  notifier_->SetProgress(0);
  if (driver.GetStatus() != kStatusDone) throw IdException(kTxtUnableToCreateProgram);

  Status(notifier_, CancelButton::kDisabled, kPhaseErase, kTxtErasingFlash, kBusyColour);
  driver.Erase();
  WaitWhileBusy();
  if (driver.GetStatus() != kStatusDone) throw IdException(kTxtUnableToErase);
}

// Programs or verifies the application image section by section. The image is read from the file
// again for each pass, so the verify pass does not depend on data left by the programming pass.
void ProgramJob::SectionPass(bool includeConfiguration, FlashPass pass) {
  const codefile::CodeBlock image = ReadImage(codefile::kApplicationStream);
  std::vector<codefile::CodeSection> sections;
  try {
    sections = codefile::ListCodeBlockSections(image);
  } catch (const codefile::CodeFileException& error) {
    RaiseCodeFileError(error);
  }
  FlashDriver& driver = TheFlashDriver();
  for (std::size_t index = 0; index < sections.size(); ++index) {
    const codefile::CodeSection& section = sections[index];
    // Shows the share of sections already behind: with four sections it reports 0, 25, 50 and 75.
    notifier_->SetProgress(static_cast<int>(index * 100 / sections.size()));
    // Both ends are included: a section at 0x3F5FFF counts as configuration, one at 0x3F6000 does
    // not.
    const bool inConfig =
        section.wordAddress >= kConfigSectorFirst && section.wordAddress <= kConfigSectorLast;
    if (!includeConfiguration && inConfig) continue;
    if (pass == FlashPass::kVerify) {
      // Verification hands over only the section's length and 16-bit check word, not its data.
      driver.Verify(section.wordAddress, 0, section.byteCount,
                    static_cast<std::uint16_t>(section.checkWord));
    } else {
      const std::vector<std::uint16_t> words = WordsOf(section.data);
      driver.ProgramBlock(section.wordAddress, 0, section.byteCount, words.data());
    }
    // One section at a time: the next operation is not started until this one has ended as done.
    WaitWhileBusy();
    if (driver.GetStatus() != kStatusDone) throw IdException(kTxtUnableToProgram);
  }
}

// Both passes get the same includeConfiguration, so sections left out of programming are not
// verified either.
void ProgramJob::ProgramAndVerify(bool includeConfiguration, bool verify) {
  Status(notifier_, CancelButton::kDisabled, kPhaseProgram, kTxtProgrammingFlash, kBusyColour);
  SectionPass(includeConfiguration, FlashPass::kProgram);
  if (verify) {
    Status(notifier_, CancelButton::kEnabled, kPhaseVerify, kTxtVerifyingFlash);
    SectionPass(includeConfiguration, FlashPass::kVerify);
  }
}

// Called by the driver, which gets the result as a number: 0 for success, 1 to 4 for the send that
// failed (entry header, block header, data word, end word) and -1 for an exception, which is
// logged here.
int ProgramJob::DownloadBootCode() {
  try {
    Status(notifier_, CancelButton::kEnabled, kPhaseBootDownload, kTxtDownloadingBootLoader);
    const codefile::CodeBlock image = ReadImage(codefile::kBootLoaderStream);
    const std::vector<codefile::CodeSection> sections = codefile::ListCodeBlockSections(image);
    FlashDriver& driver = TheFlashDriver();
    if (driver.SendBootHeader(image.entryAddress) != 0) return 1;
    // Counted in words, as sent is, so progress runs over the whole image and not per section.
    std::size_t total = 0;
    for (const auto& section : sections) total += section.byteCount / 2;
    std::size_t sent = 0;
    for (const auto& section : sections) {
      if (driver.SendBootBlockHeader(section.wordAddress, section.byteCount / 2) != 0) return 2;
      for (std::uint16_t word : WordsOf(section.data)) {
        // The lower bound of 1 keeps the divisor from being zero. With 400 words in total, word
        // 100 reports 25.
        notifier_->SetProgress(static_cast<int>(sent * 100 / std::max<std::size_t>(total, 1)));
        if (driver.SendBootData(1, &word) != 0) return 3;
        ++sent;
      }
    }
    notifier_->SetProgress(100);
    // A single zero word follows the last section to close the transfer.
    const std::uint16_t end = 0;
    if (driver.SendBootData(1, &end) != 0) return 4;
    notifier_->SetProgress(0);
    return 0;
  } catch (int) {
    throw;  // a cancellation
  } catch (const std::exception& error) {
    Log(Logging::ErrIndex) << "Boot code download: " << error.what() << Logging::EndLine;
    return -1;
  }
}

// Reports no result to the caller: a nonzero return from RunApplication becomes an exception that
// the handler below absorbs, and RunProgramJob goes on to Close.
void ProgramJob::StartApplication() {
  try {
    Status(notifier_, CancelButton::kDisabled, kPhaseStart, kTxtStartingModule);
    notifier_->SetMarquee(1, 100);
    if (TheFlashDriver().RunApplication() != 0) throw IdException(kTxtUnableToStartApplication);
  } catch (...) {
    // The start never fails the load: the application is checked by the caller's wait.
  }
}

// May be called repeatedly; the flag is set first, so the destructor's call after an explicit
// Close does nothing. The driver's function is cleared because it holds this and would outlive the
// job.
void ProgramJob::Close() {
  if (closed_) return;
  closed_ = true;
  TheFlashDriver().Disconnect();
  TheFlashDriver().SetBootCodeDownload(nullptr);
  file_.reset();
}

// The job is built outside the try block: if its constructor throws, there is no job to close and
// the error goes straight to the caller.
void RunProgramJob(const LoadRequest& request, IVevevidaDigitalNotify* notifier) {
  ProgramJob job(request.fileName, request.downloadBoot, notifier);
  try {
    job.Prepare(request.portNumber, request.baudRate, request.eraseMask, request.eraseTimeout);
    job.ProgramAndVerify(request.includeConfiguration, request.verify);
    job.StartApplication();
  } catch (...) {
    job.Close();
    throw;
  }
  job.Close();
}

// error must hold an exception, since std::rethrow_exception does not accept a null pointer.
// IdException is caught first so that the operator gets the table's text and not the technical
// message from what().
std::string LoadErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const IdException& e) {
    return LoaderText(e.TextId());
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return {};
  }
}

// Returns false only for the empty name; a file that fails raises instead. The boot image is read
// just to see that it can be, while the application image is also split into its sections, as
// SectionPass will do.
bool CheckCodeFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  try {
    const auto file = codefile::CodeFile::Open(fileName);
    const codefile::ScrambleKey key = codefile::ConfiguredKey();
    file->ReadImage(codefile::kBootLoaderStream, key);
    const codefile::CodeBlock app = file->ReadImage(codefile::kApplicationStream, key);
    codefile::ListCodeBlockSections(app);
    return true;
  } catch (const codefile::CodeFileException& error) {
    RaiseCodeFileError(error);
  }
}

// Reads only the description, so it succeeds without either image being decoded.
CodeFileInfo ReadCodeFileInfo(const std::string& fileName) {
  try {
    const auto file = codefile::CodeFile::Open(fileName);
    return codefile::ParseCodeFileInfo(file->ReadDescription());
  } catch (const codefile::CodeFileException& error) {
    RaiseCodeFileError(error);
  }
}

}  // namespace loader
