/*
 * Drives a target's flash over a serial line. A host comes in through the table at the end, whose
 * functions act on one shared driver. The order is open, options, connect, then erase, program,
 * read or verify: opening wipes the options, and those calls fail before a connect. Boot bytes go
 * straight to the port, low byte first, while commands go as packets through link_, high byte
 * first. status_ keeps one long call from starting inside another.
 */
#include "loader/flash_driver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "loader/host_port.h"
#include "loader/loader_log.h"
#include "platform/byte_codec.h"
#include "platform/com_port_map.h"

namespace loader {

namespace {

constexpr std::uint8_t kAutobaudByte = 0x41;
constexpr int kAutobaudAttempts = 21;
constexpr int kEraseReceiveAttempts = 6;
constexpr int kEraseTickMs = 100;
constexpr int kDrainPollMs = 100;
constexpr int kMaxDrainPolls = 50;  // a queue that never empties does not hold the close
constexpr std::size_t kMaxMessage = 1024;

constexpr std::uint32_t kConnectRates[] = {1200,  2400,  4800,  9600,  14400,
                                           19200, 38400, 57600, 115200};
constexpr std::uint32_t kOptionRates[] = {1200, 2400, 4800, 9600, 19200, 57600, 115200};

enum class OptionType { kString, kHex, kDecimal, kYesNo };

// One known key and where its value goes. At most one member pointer is set per table entry; with
// none set, the key is accepted and its value dropped. index counts only with array.
struct OptionEntry {
  std::string_view key;
  OptionType type;
  std::uint32_t FlashDriverOptions::*u32 = nullptr;
  int FlashDriverOptions::*i32 = nullptr;
  bool FlashDriverOptions::*flag = nullptr;
  std::uint32_t (FlashDriverOptions::*array)[4] = nullptr;
  int index = 0;
};

// Keys match exactly, case included. PrgVerifyOption4 has no target because Verify fills the
// fourth slot with its check word.
const OptionEntry kOptionTable[] = {
    {"EmulatorId", OptionType::kHex},
    {"EmuPortAddr", OptionType::kHex, &FlashDriverOptions::portAddress},
    {"EmuBaudRate", OptionType::kDecimal, nullptr, &FlashDriverOptions::baudRate},
    {"EmuBoardFileName", OptionType::kString},
    {"EmuProcessorName", OptionType::kString},
    {"PrgBootLoadFileName", OptionType::kString},
    {"PrgSkipBootLoad", OptionType::kYesNo, nullptr, nullptr, &FlashDriverOptions::skipBootLoad},
    {"PrgEraseFileName", OptionType::kString},
    {"PrgEraseTimeout", OptionType::kDecimal, nullptr, &FlashDriverOptions::eraseTimeout},
    {"PrgEraseOption1", OptionType::kHex, nullptr, nullptr, nullptr,
     &FlashDriverOptions::eraseOptions, 0},
    {"PrgEraseOption2", OptionType::kHex, nullptr, nullptr, nullptr,
     &FlashDriverOptions::eraseOptions, 1},
    {"PrgEraseOption3", OptionType::kHex, nullptr, nullptr, nullptr,
     &FlashDriverOptions::eraseOptions, 2},
    {"PrgEraseOption4", OptionType::kHex, nullptr, nullptr, nullptr,
     &FlashDriverOptions::eraseOptions, 3},
    {"PrgProgrammingFileName", OptionType::kString},
    {"PrgFlashDataFileName", OptionType::kString},
    {"PrgProgrammingTimeout", OptionType::kDecimal},
    {"PrgProgrammingOption1", OptionType::kHex, nullptr, nullptr, nullptr,
     &FlashDriverOptions::programmingOptions, 0},
    {"PrgProgrammingOption2", OptionType::kHex, nullptr, nullptr, nullptr,
     &FlashDriverOptions::programmingOptions, 1},
    {"PrgProgrammingOption3", OptionType::kHex, nullptr, nullptr, nullptr,
     &FlashDriverOptions::programmingOptions, 2},
    {"PrgProgrammingOption4", OptionType::kHex, nullptr, nullptr, nullptr,
     &FlashDriverOptions::programmingOptions, 3},
    {"PrgVerifyFileName", OptionType::kString},
    {"PrgVerifyTimeout", OptionType::kDecimal},
    {"PrgVerifyOption1", OptionType::kHex, nullptr, nullptr, nullptr,
     &FlashDriverOptions::verifyOptions, 0},
    {"PrgVerifyOption2", OptionType::kHex, nullptr, nullptr, nullptr,
     &FlashDriverOptions::verifyOptions, 1},
    {"PrgVerifyOption3", OptionType::kHex, nullptr, nullptr, nullptr,
     &FlashDriverOptions::verifyOptions, 2},
    {"PrgVerifyOption4", OptionType::kHex},
};

// A number that does not parse is stored as 0 and does not leave the earlier value standing. Only
// the exact text YES gives true.
void StoreOption(FlashDriverOptions& options, const OptionEntry& entry, const std::string& value) {
  unsigned long hex = 0;
  int decimal = 0;
  switch (entry.type) {
    case OptionType::kString: return;  // the names of files this driver does not read
    case OptionType::kHex:
      if (std::sscanf(value.c_str(), "%08lx", &hex) != 1) hex = 0;
      if (entry.u32) options.*entry.u32 = static_cast<std::uint32_t>(hex);
      if (entry.array) (options.*entry.array)[entry.index] = static_cast<std::uint32_t>(hex);
      return;
    case OptionType::kDecimal:
      if (std::sscanf(value.c_str(), "%d", &decimal) != 1) decimal = 0;
      if (entry.i32) options.*entry.i32 = decimal;
      return;
    case OptionType::kYesNo:
      if (entry.flag) options.*entry.flag = value == "YES";
      return;
  }
}

// The format must take an unsigned long first and an int second; Verify's uses only the first,
// which works because printf ignores surplus arguments.
[[noreturn]] void Raise(const char* format, std::uint32_t a = 0, int b = 0) {
  char text[kMaxMessage];
  std::snprintf(text, sizeof text, format, static_cast<unsigned long>(a), b);
  throw FlashDriverError(text);
}

bool IsOneOf(std::uint32_t value, std::span<const std::uint32_t> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

FlashDriver::FlashDriver() { link_.SetClock(clock_); }

FlashDriver::~FlashDriver() { ClosePort(); }

void FlashDriver::SetClock(platform::IClock* clock) {
  clock_ = clock ? clock : &platform::SystemClock();
  link_.SetClock(clock_);
}

void FlashDriver::Sleep(int ms) { clock_->WaitUntil(clock_->Now() + ms * 1000LL); }

// Waits that let the line settle (late echoes, the processor starting its boot code) are
// real time whatever clock the driver's budgets run on.
void FlashDriver::LineWait(int ms) { platform::WaitUntil(platform::Now() + ms * 1000LL); }

// Prints the address as hex and reads what follows the c as a decimal number: 0xC3 gives 3, 0xC12
// gives 12. Another first digit, or a number outside 1 to kMaxPort, gives 1, as 0x3F8 does.
std::uint32_t FlashDriver::Decode(std::uint32_t portAddress) {
  // The job writes "0xC<n>": the hex digits after the leading C are the port number.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%x", portAddress);
  int number = 0;
  if (digits[0] == 'c' && std::sscanf(digits + 1, "%d", &number) == 1 && number >= 1 &&
      number <= platform::ComPortMap::kMaxPort)
    return static_cast<std::uint32_t>(number);
  return 1;
}

std::string FlashDriver::DeviceName() const {
  return "COM" + std::to_string(Decode(options_.portAddress));
}

int FlashDriver::LineBaudRate() const {
  const auto rate = static_cast<std::uint32_t>(options_.baudRate);
  return IsOneOf(rate, kOptionRates) ? options_.baudRate : 38400;
}

// Puts options, status and callback back to their defaults, so a host sets options and callback
// after this call. The clock, readBack_ and bootDownload_ stay as they were.
int FlashDriver::Open() {
  ClosePort();
  options_ = {};
  status_ = kStatusDone;
  abort_ = connected_ = false;
  callback_ = nullptr;
  link_.ResetSequence();
  return 0;
}

// Takes text such as EmuPortAddr=0xC3,EmuBaudRate=9600. Options not named keep their value, the
// last of a repeated key wins, and unknown keys or items without = are passed over. An empty item
// ends the parse, so nothing after a double comma is read.
int FlashDriver::SetOptions(const char* text) {
  if (!text) return 1;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    if (item.empty()) break;
    if (const std::size_t eq = item.find('='); eq != std::string_view::npos) {
      const std::string_view key = item.substr(0, eq);
      for (const OptionEntry& entry : kOptionTable)
        if (entry.key == key) StoreOption(options_, entry, std::string(item.substr(eq + 1)));
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return 0;
}

int FlashDriver::SetCallback(DriverCallback callback) {
  callback_ = std::move(callback);
  return 0;
}

void FlashDriver::Message(const std::string& text) {
  Log(Logging::InfoIndex) << text << Logging::EndLine;
  if (callback_) callback_(kMessageKind, text.c_str(), -1);
}

void FlashDriver::Progress(int percent) {
  if (callback_) callback_(kProgressKind, nullptr, percent);
}

// Claims the driver for one long call; on false the caller returns the busy status. Clearing
// abort_ keeps an earlier Disconnect from stopping the new call.
bool FlashDriver::BeginLong() {
  if (status_ == kStatusBusy) return false;
  status_ = kStatusBusy;
  abort_ = false;
  return true;
}

// baud must not be 0, as it divides below; the callers pass a rate from kConnectRates. baud_
// changes only once the port has taken both line and timeouts.
bool FlashDriver::SetLine(std::uint32_t baud) {
  if (!port_) return false;
  platform::SerialLineSettings line;
  line.baudRate = baud;
  line.dtr = false;
  line.rts = platform::RtsControl::Off;
  // Set before Configure, so that ClosePort restores the line even when the change fails halfway.
  lineChanged_ = true;
  if (port_->Configure(line) != ERROR_SUCCESS) return false;
  platform::COMMTIMEOUTS timeouts;
  timeouts.ReadIntervalTimeout = 0;  // no interval limit
  // Milliseconds per byte read: 104 at 9600 baud, 8 at 115200, never below 1.
  timeouts.ReadTotalTimeoutMultiplier = std::max<DWORD>(1, 1'000'000 / baud);
  timeouts.WriteTotalTimeoutMultiplier = 1000;
  if (port_->SetTimeouts(timeouts) != ERROR_SUCCESS) return false;
  baud_ = baud;
  return true;
}

// Uses the host's port if it lends one, otherwise opens its own. The settings are saved before
// SetLine touches them, for ClosePort to write back. Connect replaces the errors thrown here with
// its own text.
void FlashDriver::OpenPort() {
  ClosePort();
  std::uint32_t baud = static_cast<std::uint32_t>(options_.baudRate);
  if (!IsOneOf(baud, kConnectRates)) baud = 38400;
  if (platform::SerialPort* host = HostPort()) {
    port_ = host;
    lent_ = true;
  } else {
    const std::string device =
        platform::ComPortMap().DeviceOf(static_cast<int>(Decode(options_.portAddress)));
    if (device.empty() || ownPort_.Open(device) != ERROR_SUCCESS) {
      Log(Logging::ErrIndex) << "Cannot open " << device << ": " << ownPort_.ErrorText()
                             << Logging::EndLine;
      throw FlashDriverError("");
    }
    port_ = &ownPort_;
    lent_ = false;
  }
  savedLine_ = port_->LineSettings();
  savedTimeouts_ = port_->GetTimeouts();
  lineChanged_ = false;
  if (!SetLine(baud)) {
    ClosePort();
    throw FlashDriverError("");
  }
  link_.SetPort(port_);
}

// The order matters: output drains for at most 50 polls of 100 ms, about 5 seconds, then come the
// purge, the restore, which needs the port still open, and the close. Without a port it does
// nothing, so repeated calls are harmless.
void FlashDriver::ClosePort() {
  if (!port_) return;
  for (int poll = 0; poll < kMaxDrainPolls; ++poll) {
    platform::CommQueueStatus queues;
    DWORD errors = 0;
    if (port_->ClearErrors(&errors, &queues) != ERROR_SUCCESS || queues.outQueue == 0) break;
    platform::WaitUntil(platform::Now() + kDrainPollMs * 1000LL);
  }
  port_->Purge(platform::PURGE_RXCLEAR | platform::PURGE_TXCLEAR);
  if (lineChanged_) {
    // A borrowed port goes back to the host exactly as it was lent.
    if (savedLine_.baudRate != 0) port_->Configure(savedLine_);
    port_->SetTimeouts(savedTimeouts_);
    lineChanged_ = false;
  }
  if (!lent_) ownPort_.Close();
  link_.SetPort(nullptr);
  port_ = nullptr;
  lent_ = false;
}

void FlashDriver::DropInput() {
  if (!port_) return;
  port_->Purge(platform::PURGE_RXCLEAR);
}

// Sends one byte and waits for the same byte back, up to 21 times. At 9600 baud a silent target
// costs about 21 x 104 ms, some 2.2 seconds. Old input is dropped first, or a stale byte could
// pass for the answer.
bool FlashDriver::Autobaud(std::uint32_t baud) {
  if (!IsOneOf(baud, kConnectRates)) return false;
  DropInput();
  if (!SetLine(baud)) return false;
  for (int attempt = 0; attempt < kAutobaudAttempts; ++attempt) {
    std::size_t moved = 0;
    std::uint8_t byte = kAutobaudByte;
    if (port_->Write(&byte, 1, &moved) != ERROR_SUCCESS || moved != 1) continue;
    byte = 0;
    if (port_->Read(&byte, 1, &moved) == ERROR_SUCCESS && moved == 1 && byte == kAutobaudByte)
      return true;
  }
  return false;
}

// With readBack_ set, each byte must come back unchanged before the next goes out, whatever the
// mode. Otherwise kSingly writes byte by byte without reading echoes, and kBlocks hands over all
// that is left at once.
bool FlashDriver::WriteBootBytes(std::span<const std::uint8_t> bytes, BootWrite mode) {
  if (!port_) return false;
  if (readBack_) {
    for (std::uint8_t byte : bytes) {
      std::size_t moved = 0;
      if (port_->Write(&byte, 1, &moved) != ERROR_SUCCESS || moved != 1) return false;
      std::uint8_t echo = 0;
      if (port_->Read(&echo, 1, &moved) != ERROR_SUCCESS || moved != 1 || echo != byte)
        return false;
    }
    return true;
  }
  if (mode == BootWrite::kSingly) {
    for (std::uint8_t byte : bytes) {
      std::size_t moved = 0;
      if (port_->Write(&byte, 1, &moved) != ERROR_SUCCESS || moved != 1) return false;
    }
    return true;
  }
  DropInput();
  while (!bytes.empty()) {
    std::size_t moved = 0;
    // The result code is left aside because a partial write still counts: if 60 of 100 bytes move,
    // the other 40 follow after 50 ms. Only a write that moves nothing fails.
    port_->Write(bytes.data(), bytes.size(), &moved);
    if (moved == 0) return false;
    bytes = bytes.subspan(moved);
    if (!bytes.empty()) LineWait(50);
  }
  return true;
}

// Bytes 2 to 17 stay zero. The entry point goes high word first, but low byte first within each
// word: 0x3F8000 ends the header as 3F 00 00 80.
int FlashDriver::SendBootHeader(std::uint32_t entryPoint) {
  std::array<std::uint8_t, 22> header{};
  header[0] = 0xAA;
  header[1] = 0x08;
  const std::uint16_t upper = static_cast<std::uint16_t>(entryPoint >> 16);
  const std::uint16_t lower = static_cast<std::uint16_t>(entryPoint);
  header[18] = static_cast<std::uint8_t>(upper);
  header[19] = static_cast<std::uint8_t>(upper >> 8);
  header[20] = static_cast<std::uint8_t>(lower);
  header[21] = static_cast<std::uint8_t>(lower >> 8);
  return WriteBootBytes(header, BootWrite::kSingly) ? 0 : 1;
}

// Count, high address word, low address word, each low byte first: 0x400 words at 0x3F8000 become
// 00 04 3F 00 00 80. The count has 16 bits on the line, so wordCount must fit in them.
int FlashDriver::SendBootBlockHeader(std::uint32_t address, std::uint32_t wordCount) {
  const std::uint16_t words[3] = {static_cast<std::uint16_t>(wordCount),
                                  static_cast<std::uint16_t>(address >> 16),
                                  static_cast<std::uint16_t>(address)};
  std::array<std::uint8_t, 6> bytes{};
  for (int i = 0; i < 3; ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(words[i]);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  return WriteBootBytes(bytes, BootWrite::kSingly) ? 0 : 1;
}

int FlashDriver::SendBootData(std::size_t wordCount, const std::uint16_t* words) {
  std::vector<std::uint8_t> bytes(wordCount * 2);
  for (std::size_t i = 0; i < wordCount; ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(words[i]);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  return WriteBootBytes(bytes, BootWrite::kBlocks) ? 0 : 1;
}

// Layout: code at 0, address at 2, page at 6, word count at 8, four options from 10, two FF bytes
// at 18, then the data. The count goes out even without data, since reads and verifies state their
// length with it. Only the low 16 bits of each option are sent.
void FlashDriver::SendCommand(std::uint16_t code, std::uint32_t address, int page,
                              std::size_t words, const std::uint32_t* options,
                              const std::uint16_t* data) {
  std::vector<std::uint8_t> body(kCommandHeaderBytes + (data ? words * 2 : 0), 0);
  platform::WriteBe16(body, 0, code);
  platform::WriteBe32(body, 2, address);
  platform::WriteBe16(body, 6, static_cast<std::uint16_t>(page));
  platform::WriteBe16(body, 8, static_cast<std::uint16_t>(words));
  for (int i = 0; i < 4; ++i)
    platform::WriteBe16(body, 10 + 2 * i, static_cast<std::uint16_t>(options ? options[i] : 0));
  body[18] = body[19] = 0xFF;
  for (std::size_t i = 0; data && i < words; ++i)
    platform::WriteBe16(body, kCommandHeaderBytes + 2 * i, data[i]);
  if (link_.SendPacket(body) == 0 && !body.empty())
    throw FlashDriverError("Send packet rejected\n");
}

// The first two reply bytes form the status, so 01 02 is 258, and -1 can only mean that fewer than
// two came. body gets the whole reply, status included.
int FlashDriver::ReceiveStatus(std::vector<std::uint8_t>* body) {
  std::array<std::uint8_t, kMaxBodyBytes> reply{};
  const std::size_t got = link_.ReceivePacket(reply.data(), reply.size());
  if (body) body->assign(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(got));
  if (got < 2) return -1;
  return reply[0] << 8 | reply[1];
}

// Sends counting bytes after the code and expects 0 to 9 back at positions 2 to 11. The reply's
// status is not looked at.
void FlashDriver::LinkTest() {
  std::vector<std::uint8_t> body(kCommandHeaderBytes);
  body[0] = 0;
  body[1] = kCmdLinkTest;
  for (std::size_t i = 2; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i - 2);
  if (link_.SendPacket(body) == 0) throw FlashDriverError("Send packet rejected\n");
  std::vector<std::uint8_t> reply;
  ReceiveStatus(&reply);
  bool ok = reply.size() >= 12;
  for (std::size_t i = 2; ok && i < 12; ++i) ok = reply[i] == i - 2;
  if (!ok) throw FlashDriverError("Invalid return packet\n");
}

// Without skipBootLoad this takes an autobaud, the boot download and a second autobaud with the
// loaded code; with it, one link test. A failure throws, and connected_ is set only after every
// step has passed.
int FlashDriver::Connect() {
  link_.ResetSequence();
  const std::string device = DeviceName();
  try {
    OpenPort();
  } catch (const FlashDriverError&) {
    char text[kMaxMessage];
    std::snprintf(text, sizeof text, "Could not open serial port %s at %d baudrate\n",
                  ("\\\\.\\" + device).c_str(), options_.baudRate);
    throw FlashDriverError(text);
  }
  try {
    if (options_.skipBootLoad) {
      LinkTest();
    } else {
      if (!Autobaud(baud_)) throw FlashDriverError("Autobaud failed before loading application\n");
      const int result = bootDownload_ ? bootDownload_() : -1;
      // Without read-back the echoes are still unread, so they are cleared now and once more for
      // late ones.
      if (!readBack_) {
        DropInput();
        LineWait(50);
        DropInput();
      }
      LineWait(500);
      if (result != 0) throw FlashDriverError("Failed to load boot code.\n");
      LineWait(500);
      if (!Autobaud(baud_)) throw FlashDriverError("Autobaud failed after loading application\n");
      const std::uint8_t zeros[8] = {};
      std::size_t moved = 0;
      port_->Write(zeros, sizeof zeros, &moved);
      LineWait(300);
      port_->Purge(platform::PURGE_RXCLEAR | platform::PURGE_TXCLEAR);
      // A later Connect then goes straight to the link test, unless the options are set anew.
      options_.skipBootLoad = true;
    }
  } catch (...) {
    // The line goes back to the host at once, whatever failed.
    ClosePort();
    throw;
  }
  connected_ = true;
  char text[kMaxMessage];
  std::snprintf(text, sizeof text, "Connected to %s at %d baud\n", device.c_str(),
                options_.baudRate);
  Message(text);
  status_ = kStatusDone;
  return 0;
}

// abort_ reaches a call still running: a progress callback that disconnects makes Erase return
// failed on its next tick, while ticks are left.
int FlashDriver::Disconnect() {
  abort_ = true;
  ClosePort();
  connected_ = false;
  return 0;
}

// The low 16 bits of the first option are the sector mask; an empty mask is done without a packet.
// The whole time budget passes before the reply is read, so the percentages show elapsed time, not
// reports from the target.
int FlashDriver::Erase() {
  if (!BeginLong()) return status_;
  if (!connected_) return status_ = kStatusFailed;
  const int sectors = std::popcount(options_.eraseOptions[0] & 0xFFFFu);
  if (sectors == 0) return status_ = kStatusDone;
  SendCommand(kCmdErase, 0, 0, 0, options_.eraseOptions, nullptr);
  // A timeout of 100 with mask 0x00FF, 8 sectors, gives 8000 ms, which is 80 ticks. A budget of 0
  // skips the loop and with it the division by budget.
  const std::int64_t budget = std::int64_t{options_.eraseTimeout} * sectors * 10;
  std::int64_t remaining = budget;
  int percent = 0;
  while (remaining > 0) {
    if (abort_) return status_ = kStatusFailed;
    Sleep(kEraseTickMs);
    remaining -= kEraseTickMs;
    // The clamp keeps the last tick at 100: a budget of 150 ms leaves -50 after two ticks.
    percent = static_cast<int>((budget - std::max<std::int64_t>(remaining, 0)) * 100 / budget);
    Progress(percent);
  }
  Progress(percent);
  int result = -1;
  // Only a missing reply (-1) is tried again; any status from the target ends the loop.
  for (int attempt = 0; attempt < kEraseReceiveAttempts && result == -1; ++attempt)
    result = ReceiveStatus();
  if (result != 0) throw FlashDriverError("Erase Failed\n");
  Progress(0);
  return status_ = kStatusDone;
}

// Each chunk is answered before the next goes out. byteCount is rounded down to whole words, 5 to
// 4, and less than one word fails. done counts bytes but address counts words, so 4 bytes move the
// address by 2. A missing reply raises too, with -1 as the error.
int FlashDriver::WriteChunks(std::uint16_t code, std::uint32_t address, int page,
                             std::size_t byteCount, const std::uint16_t* words,
                             const std::uint32_t* options) {
  if (!BeginLong()) return status_;
  byteCount &= ~std::size_t{1};
  if (!connected_ || !words || byteCount < 2) return status_ = kStatusFailed;
  std::size_t done = 0;
  while (done < byteCount) {
    if (abort_) return status_ = kStatusFailed;
    const std::size_t chunk = std::min(kProgramChunkBytes, byteCount - done);
    SendCommand(code, address, page, chunk / 2, options, words + done / 2);
    const int result = ReceiveStatus();
    if (result != 0) Raise("Write Failed, Address = %08lx, Error = %d\n", address, result);
    address += static_cast<std::uint32_t>(chunk / 2);
    done += chunk;
  }
  return status_ = kStatusDone;
}

int FlashDriver::ProgramBlock(std::uint32_t address, int page, std::size_t byteCount,
                              const std::uint16_t* words) {
  return WriteChunks(kCmdProgramBlock, address, page, byteCount, words,
                     options_.programmingOptions);
}

int FlashDriver::WriteBlock(std::uint32_t address, int page, std::size_t byteCount,
                            const std::uint16_t* words) {
  return WriteChunks(kCmdWriteBlock, address, page, byteCount, words, nullptr);
}

// words needs room for byteCount rounded down to even. A short reply is no error: the next request
// starts where the received data ended. A count of 0 is done at once, unlike in WriteChunks.
int FlashDriver::ReadChunks(std::uint16_t code, std::uint32_t address, int page,
                            std::size_t byteCount, std::uint16_t* words) {
  if (!BeginLong()) return status_;
  byteCount &= ~std::size_t{1};
  if (!connected_ || !words) return status_ = kStatusFailed;
  std::size_t done = 0;
  while (done < byteCount) {
    if (abort_) return status_ = kStatusFailed;
    const std::size_t chunk = std::min(kReadChunkBytes, byteCount - done);
    SendCommand(code, address, page, chunk / 2, nullptr, nullptr);
    Sleep(static_cast<int>(chunk / 100));
    std::vector<std::uint8_t> reply;
    ReceiveStatus(&reply);
    if (reply.size() <= 2) throw FlashDriverError("Failed data receive\n");
    // Never more than was asked for, whatever the target sends.
    const std::size_t got = std::min((reply.size() - 2) / 2 * 2, chunk);
    for (std::size_t i = 0; i < got / 2; ++i)
      words[done / 2 + i] = static_cast<std::uint16_t>(reply[2 + 2 * i] << 8 | reply[3 + 2 * i]);
    // A 3-byte reply has half a word after the status, which rounds down to nothing; without this
    // check the loop would repeat the same request and never advance.
    if (got == 0) throw FlashDriverError("Failed data receive\n");
    address += static_cast<std::uint32_t>(got / 2);
    done += got;
  }
  return status_ = kStatusDone;
}

int FlashDriver::ReadBlock(std::uint32_t address, int page, std::size_t byteCount,
                           std::uint16_t* words) {
  return ReadChunks(kCmdReadBlock, address, page, byteCount, words);
}

int FlashDriver::ReadBlockAlt(std::uint32_t address, int page, std::size_t byteCount,
                              std::uint16_t* words) {
  return ReadChunks(kCmdReadBlockAlt, address, page, byteCount, words);
}

// status_ is failed from before the send, so a throw on the way leaves it so. The target gets a
// word count and the check word as fourth option, but no data.
int FlashDriver::Verify(std::uint32_t address, int page, std::size_t byteCount,
                        std::uint16_t checkWord) {
  if (!connected_ || status_ == kStatusBusy) {
    status_ = kStatusFailed;
    return 1;
  }
  status_ = kStatusFailed;
  const std::uint32_t options[4] = {options_.verifyOptions[0], options_.verifyOptions[1],
                                    options_.verifyOptions[2], checkWord};
  SendCommand(kCmdVerify, address, page, byteCount / 2, options, nullptr);
  if (ReceiveStatus() != 0) Raise("Verify Failed, Address = %08lx\n", address);
  status_ = kStatusDone;
  return 0;
}

int FlashDriver::RunApplication() {
  std::vector<std::uint8_t> body(kCommandHeaderBytes, 0);
  body[1] = kCmdRunApplication;
  body[2] = 0x34;
  body[3] = 0x21;
  if (link_.SendPacket(body) == 0) throw FlashDriverError("Send packet rejected\n");
  LineWait(50);
  return 0;
}

FlashDriver& TheFlashDriver() {
  static FlashDriver driver;
  return driver;
}

namespace {

FlashDriver& D() { return TheFlashDriver(); }

// The initialisers are positional and must keep the field order of FlashDriverTable. Entries with
// the same signature, such as ProgramBlock and WriteBlock, could be swapped without a compile
// error. The handle is ignored after opening, so all callers share one driver and its state.
const FlashDriverTable kTable = {
    96,
    {1, 1, 1, 1},
    "GENERIC",
    0,
    16,
    [](void** handle) {
      if (!handle) return 1;
      *handle = &D();
      return D().Open();
    },
    [](void*, const char* text) { return D().SetOptions(text); },
    [](void*) { return D().GetStatus(); },
    [](void*) { return D().Connect(); },
    [](void*) { return D().Disconnect(); },
    [](void*, DriverCallback callback) { return D().SetCallback(std::move(callback)); },
    [](void*) { return D().Erase(); },
    [](void*, std::uint32_t a, int p, std::size_t n, const std::uint16_t* w) {
      return D().ProgramBlock(a, p, n, w);
    },
    [](void*, std::uint32_t a, int p, std::size_t n, std::uint16_t* w) {
      return D().ReadBlock(a, p, n, w);
    },
    [](void*, std::uint32_t a, int p, std::size_t n, std::uint16_t c) {
      return D().Verify(a, p, n, c);
    },
    [](void*, std::uint32_t a, int p, std::size_t n, const std::uint16_t* w) {
      return D().WriteBlock(a, p, n, w);
    },
    [](void*, std::uint32_t a, int p, std::size_t n, std::uint16_t* w) {
      return D().ReadBlockAlt(a, p, n, w);
    },
    [](void*) { return D().RunApplication(); },
    [](std::uint32_t entry) { return D().SendBootHeader(entry); },
    [](std::uint32_t a, std::uint32_t n) { return D().SendBootBlockHeader(a, n); },
    [](std::size_t n, const std::uint16_t* w) { return D().SendBootData(n, w); },
};

}  // namespace

const FlashDriverTable& GetFlashDriverTable() { return kTable; }

}  // namespace loader
