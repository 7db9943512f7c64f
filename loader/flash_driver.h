// The flash-programming driver: opens the port (or borrows the host's), brings the
// processor from its ROM boot loader into the downloaded boot code (autobaud, boot data
// stream), then erases, programs, reads, verifies and starts the application through the
// packet layer. The programming job drives it by the sixteen operations of
// FlashDriverTable and an option string of key=value items.
//
// Long operations (Erase, ProgramBlock, ReadBlock, WriteBlock, ReadBlockAlt) do nothing
// while the status is busy, else run and leave 0 (done) or 1 (failed). Errors inside the
// driver are FlashDriverError with the text the operator sees. The line settings of a
// borrowed port are put back on every way out (Disconnect, a failed connect, destruction).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "loader/packet_link.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace loader {

class FlashDriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum DriverStatus : int { kStatusDone = 0, kStatusFailed = 1, kStatusBusy = 2 };

inline constexpr int kMessageKind = 1;
inline constexpr int kProgressKind = -1;

// Commands of the boot code.
enum BootCommand : std::uint16_t {
  kCmdLinkTest = 0x0001,
  kCmdWriteBlock = 0x0002,
  kCmdReadBlockAlt = 0x0003,
  kCmdErase = 0x000A,
  kCmdProgramBlock = 0x000B,
  kCmdVerify = 0x000C,
  kCmdReadBlock = 0x000D,
  kCmdRunApplication = 0x0015,
};
inline constexpr std::size_t kCommandHeaderBytes = 20;
inline constexpr std::size_t kProgramChunkBytes = 228;  // 114 words
inline constexpr std::size_t kReadChunkBytes = 226;     // 113 words

struct FlashDriverOptions {
  std::uint32_t portAddress = 0;
  int baudRate = 0;
  bool skipBootLoad = false;
  int eraseTimeout = 0;  // units of 10 ms per sector
  std::uint32_t eraseOptions[4] = {};
  std::uint32_t programmingOptions[4] = {};
  std::uint32_t verifyOptions[4] = {};
};

// (kind, text, value): a message is kMessageKind with value -1, progress kProgressKind
// with the percentage.
using DriverCallback = std::function<void(int kind, const char* text, int value)>;
// The job's boot code download; 0 on success.
using BootCodeDownload = std::function<int()>;

class FlashDriver {
 public:
  FlashDriver();
  ~FlashDriver();

  int Open();
  int SetOptions(const char* text);
  int GetStatus() const { return status_; }
  int Connect();
  int Disconnect();
  int SetCallback(DriverCallback callback);
  int Erase();
  int ProgramBlock(std::uint32_t address, int page, std::size_t byteCount,
                   const std::uint16_t* words);
  int ReadBlock(std::uint32_t address, int page, std::size_t byteCount, std::uint16_t* words);
  int Verify(std::uint32_t address, int page, std::size_t byteCount, std::uint16_t checkWord);
  int WriteBlock(std::uint32_t address, int page, std::size_t byteCount,
                 const std::uint16_t* words);
  int ReadBlockAlt(std::uint32_t address, int page, std::size_t byteCount, std::uint16_t* words);
  int RunApplication();
  int SendBootHeader(std::uint32_t entryPoint);
  int SendBootBlockHeader(std::uint32_t address, std::uint32_t wordCount);
  int SendBootData(std::size_t wordCount, const std::uint16_t* words);

  // Set by the job for the duration of its connect.
  void SetBootCodeDownload(BootCodeDownload download) { bootDownload_ = std::move(download); }
  // Byte read-back during the boot stream (the loader setting "DoReadBackVerify").
  void SetReadBack(bool on) { readBack_ = on; }
  bool ReadBack() const { return readBack_; }
  // Time for the erase budget and the read pauses (tests make them instant); the line's
  // settling waits stay real.
  void SetClock(platform::IClock* clock);

  const FlashDriverOptions& Options() const { return options_; }
  std::string DeviceName() const;  // "COM2" style name of the port of the options
  int LineBaudRate() const;        // the rate of the options, as connect uses it

  static std::uint32_t Decode(std::uint32_t portAddress);  // the COM number of a port address

 private:
  bool BeginLong();
  void OpenPort();
  void ClosePort();
  bool SetLine(std::uint32_t baud);
  bool Autobaud(std::uint32_t baud);
  // Byte by byte, or in blocks with the input dropped first.
  enum class BootWrite { kBlocks, kSingly };
  bool WriteBootBytes(std::span<const std::uint8_t> bytes, BootWrite mode);
  void LinkTest();
  void DropInput();
  void Sleep(int ms);
  void LineWait(int ms);
  void Message(const std::string& text);
  void Progress(int percent);
  void SendCommand(std::uint16_t code, std::uint32_t address, int page, std::size_t words,
                   const std::uint32_t* options, const std::uint16_t* data);
  // Receives one reply; its status word, -1 when shorter than two bytes.
  int ReceiveStatus(std::vector<std::uint8_t>* body = nullptr);
  int WriteChunks(std::uint16_t code, std::uint32_t address, int page, std::size_t byteCount,
                  const std::uint16_t* words, const std::uint32_t* options);
  int ReadChunks(std::uint16_t code, std::uint32_t address, int page, std::size_t byteCount,
                 std::uint16_t* words);

  FlashDriverOptions options_;
  int status_ = kStatusDone;
  bool abort_ = false;
  bool connected_ = false;
  bool readBack_ = false;
  platform::SerialPort ownPort_;
  platform::SerialPort* port_ = nullptr;
  bool lent_ = false;
  bool lineChanged_ = false;
  platform::SerialLineSettings savedLine_;
  platform::COMMTIMEOUTS savedTimeouts_;
  std::uint32_t baud_ = 0;
  DriverCallback callback_;
  BootCodeDownload bootDownload_;
  PacketLink link_;
  platform::IClock* clock_ = &platform::SystemClock();
};

// The driver of the process (one load at a time).
FlashDriver& TheFlashDriver();

// The driver's operations as a constant table, in the manner of an emulator's
// flash-programming interface.
struct FlashDriverTable {
  std::uint32_t size;
  std::uint32_t words[4];
  const char* name;
  std::uint32_t reserved;
  std::uint32_t operationCount;
  int (*open)(void** handle);
  int (*setOptions)(void* handle, const char* text);
  int (*getStatus)(void* handle);
  int (*connect)(void* handle);
  int (*disconnect)(void* handle);
  int (*setCallback)(void* handle, DriverCallback callback);
  int (*erase)(void* handle);
  int (*programBlock)(void* handle, std::uint32_t address, int page, std::size_t byteCount,
                      const std::uint16_t* words);
  int (*readBlock)(void* handle, std::uint32_t address, int page, std::size_t byteCount,
                   std::uint16_t* words);
  int (*verify)(void* handle, std::uint32_t address, int page, std::size_t byteCount,
                std::uint16_t checkWord);
  int (*writeBlock)(void* handle, std::uint32_t address, int page, std::size_t byteCount,
                    const std::uint16_t* words);
  int (*readBlockAlt)(void* handle, std::uint32_t address, int page, std::size_t byteCount,
                      std::uint16_t* words);
  int (*runApplication)(void* handle);
  int (*sendBootHeader)(std::uint32_t entryPoint);
  int (*sendBootBlockHeader)(std::uint32_t address, std::uint32_t wordCount);
  int (*sendBootData)(std::size_t wordCount, const std::uint16_t* words);
};

const FlashDriverTable& GetFlashDriverTable();

}  // namespace loader
