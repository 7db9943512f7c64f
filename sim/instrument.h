// The simulated instrument as its application firmware behaves on the serial line: it takes
// one checked request frame and answers with one reply frame (or none), keeping its unit
// information, its files, its registers and coils, and its live measurement.
//
// Requests it answers: the standard Modbus functions 2, 3, 4, 5 and 6 (registers big-endian),
// and the program's own functions 0x65/0x66 with the sub-commands of the command words
// 0x657F identify, 0x657E restart, 0x657D prepare upgrade, 0x6572 self test, 0x6510/0x650A
// reset the totalizer, 0x6504 erase the file flash, 0x6601 read file, 0x6602 write file,
// 0x6603 directory, 0x660F keyed block, 0x6620 history, 0x6621 A/D waveform. Anything else
// gets a Modbus exception reply. It answers its own address and 127; address 0 is a
// broadcast that it carries out without answering. While holding register 117 holds the
// high-speed enable value (comm/high_speed_logging.h), the history replies stream raw
// delta T samples at 1 kHz in place of the kind asked for.
//
// All members are safe to call from any thread: a test adjusts the instrument while the
// simulator's thread serves the line.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "sim/default_files.h"
#include "sim/file_store.h"
#include "sim/flash_image.h"
#include "sim/measurement.h"
#include "sim/unit_info.h"

namespace sim {

// Modbus exception codes the instrument answers with.
constexpr std::uint8_t kExceptionIllegalFunction = 1;
constexpr std::uint8_t kExceptionIllegalAddress = 2;
constexpr std::uint8_t kExceptionIllegalValue = 3;
constexpr std::uint8_t kExceptionDeviceFailure = 4;

constexpr int kHoldingRegisterCount = 128;
constexpr int kCoilCount = 128;
constexpr int kInputRegisterCount = 16;
constexpr int kDiscreteInputCount = 8;
constexpr std::uint16_t kRegManualOutput = 4;
constexpr std::uint16_t kRegPwmRaw = 6;  // raw 12-bit PWM output
constexpr std::uint16_t kRegDacRaw = 9;  // raw 12-bit DAC output
constexpr std::uint16_t kRegSetpoint = 5;
constexpr std::uint16_t kMaxTurnAroundMs = 100;
constexpr std::uint16_t kDefaultTurnAroundMs = 3;

// How a read of a file the instrument does not hold is answered.
enum class AbsentFileReply {
  Exception,       // [address, 0xE6, 2]
  SubCommandFlag,  // [address, 0x66, 0x81, 0, 2, 0, file id] (sub-command with bit 7 set)
};

struct InstrumentConfig {
  std::uint8_t address = 1;  // 1..126
  UnitInfoConfig unit;
  AbsentFileReply absentFile = AbsentFileReply::Exception;
  bool factoryFiles = true;            // start with DefaultFiles(unit)
  std::int64_t eraseMicros = 300'000;  // how long the flash erase takes before the reply
  // The reply to 0x657D carries the sub-command with bit 7 set (0xFD) instead of 0x7D.
  bool prepareUpgradeFlag = false;
};

// Flash reads (0x667A): at most this many words a request.
constexpr std::uint16_t kMaxFlashReadWords = 64;

// What the instrument does with one request.
struct Response {
  std::vector<std::uint8_t> frame;  // the reply, CRC included; empty: no reply
  std::int64_t busyMicros = 0;      // work before the reply can start (flash erase)
  bool restart = false;             // the instrument restarts once the reply is out
};

class Instrument {
 public:
  // Throws std::invalid_argument for an address outside 1..126.
  explicit Instrument(const InstrumentConfig& config = {});

  // One request frame whose CRC has been checked (its last two bytes), taken at `now`
  // (microseconds of platform::Now()). A frame with a bad CRC or of the wrong length for
  // its function is ignored. Frames for other addresses are ignored.
  Response Handle(std::span<const std::uint8_t> frame, std::int64_t now);

  // What a reset does: temporary files are lost, registers and coils return to their
  // power-on values, history and the maximum-total periods start again.
  void Restart(std::int64_t now);

  // --- settings and state, for tests and the program's options --------------------------
  std::uint8_t Address() const;
  UnitInfoConfig Unit() const;
  // New unit information (the memory classes follow; the files stay).
  void SetUnit(const UnitInfoConfig& unit);
  std::vector<std::uint8_t> UnitInfoBytes() const;
  // Another module plugged in at the station's port: the unit information reports the new
  // serial number (a new identity) and the instrument starts afresh, its temporary files
  // lost. Safe while the program talks to it.
  void SwapModule(std::uint32_t serialNumber, std::int64_t now);
  void SetAbsentFileReply(AbsentFileReply reply);

  RunData RunDataAt(std::int64_t now) const;
  void SetRunData(const RunData& values, std::int64_t now);
  void SetRunDataLive(bool live, std::int64_t now);

  // The files as a request would see them now (file 0 made from the run data of now).
  std::optional<RecordBytes> File(int fileId);
  bool IsFileTemporary(int fileId) const;
  // Puts a record in place permanently, without the checks of a write request.
  void InstallFile(int fileId, RecordBytes record);
  void RemoveFile(int fileId);
  std::vector<std::uint8_t> Directory();
  std::uint16_t UsedFlashWords() const;

  // The next `count` file writes are acknowledged but stored with one payload byte changed
  // (and a matching check word), as a failing flash would keep them.
  void StoreWritesWrongly(int count);

  std::uint16_t HoldingRegister(int index) const;
  void SetHoldingRegister(int index, std::uint16_t value);
  bool Coil(int index) const;
  void SetDiscreteInputs(std::uint8_t bits);
  std::uint16_t InputRegister(int index, std::int64_t now) const;

  // Holding register 10, the delay before the instrument starts a reply.
  std::int64_t TurnAroundMicros() const;
  // The set point from holding register 5, scaled to the range of file 15's PID block.
  float Setpoint() const;

  // The program memory the flash reads (0x667A) see and the boot loader writes.
  FlashImage& Flash() { return flash_; }
  void SetPrepareUpgradeFlag(bool on);
  // How the received waveforms are captured (length, delay between the directions, clock
  // codes, capture start, amplitude).
  void SetA2dCapture(const A2dCapture& capture);
  A2dCapture GetA2dCapture() const;
  // The flow the PID loop has reached, following register 4 with a first-order lag (the
  // run data's flow until register 4 is written).
  double LoopFlow(std::int64_t now) const;

  // The frequency output: while file 4 (version 1) has its output test bit (word 40, bit 0)
  // set, the output is a square wave of the period and high time in its words 44 and 46,
  // counted in a 25 MHz clock. Empty while the bit is clear or the period is 0.
  struct FrequencyOutput {
    std::uint16_t periodCounts;
    std::uint16_t highCounts;
    double Hertz() const { return 25e6 / periodCounts; }
  };
  std::optional<FrequencyOutput> FrequencyOutputNow() const;

  // What the next self tests find (each run rebuilds file 3 from it); every test passes
  // until set.
  void SetSelfTestOutcome(const SelfTestOutcome& outcome);

  // Counters of what was carried out, for tests.
  int SelfTestsRun() const;
  bool UpgradePrepared() const;
  int Restarts() const;

 private:
  using Bytes = std::vector<std::uint8_t>;
  struct Request;

  Response HandleLocked(const Request& rq, std::int64_t now);
  Response HandleShort(const Request& rq, std::int64_t now);
  Response HandleLong(const Request& rq, std::int64_t now);
  Response ReadBits(const Request& rq) const;
  Response ReadRegisters(const Request& rq, std::int64_t now) const;
  Response WriteCoil(const Request& rq);
  Response WriteRegister(const Request& rq, std::int64_t now);
  Response ReadFile(const Request& rq, std::int64_t now);
  Response WriteFile(const Request& rq);
  Response ReadHistory(const Request& rq, std::int64_t now) const;
  Response ReadA2d(const Request& rq, std::int64_t now) const;
  Response ReadKeyedBlock(const Request& rq, std::int64_t now) const;
  Response ReadFlashWords(const Request& rq) const;
  void RestartLocked(std::int64_t now);
  void PowerOnRegisters();
  void RefreshRunTimeFile(std::int64_t now);
  std::uint16_t InputRegisterLocked(int index, std::int64_t now) const;
  std::uint32_t MissingFileStatus() const;
  std::uint16_t SysConfigWord(std::size_t offset) const;
  float SetpointLocked() const;
  std::optional<std::span<const std::uint8_t>> PidParameters() const;

  mutable std::mutex mutex_;
  InstrumentConfig config_;
  FileStore files_;
  FlashImage flash_;
  Measurement measurement_;
  std::array<std::uint16_t, kHoldingRegisterCount> holding_{};
  std::array<bool, kCoilCount> coils_{};
  std::uint8_t discreteInputs_ = 0x01;
  bool totalizerResetArmed_ = false;
  int wrongWrites_ = 0;
  int selfTests_ = 0;
  SelfTestOutcome selfTestOutcome_;
  bool upgradePrepared_ = false;
  int restarts_ = 0;
  // The analog output last driven through its raw register (6 PWM, 9 DAC), wired back to
  // the aux input; -1 while neither was written.
  int loopBackRegister_ = -1;
};

// The aux input's A/D counts for a raw 12-bit output value wired back to it: a little gain
// error and offset, and up to +/-3 counts of noise that changes with `now`.
std::uint16_t LoopBackAuxCounts(std::uint16_t raw, std::int64_t now);
constexpr double kLoopBackGain = 0.985;
constexpr double kLoopBackOffset = 14.0;

}  // namespace sim
