/*
 * Plays the instrument's side of the protocol: a request frame goes in, a response with the reply
 * frame, a busy time and a restart flag comes out. Handle checks and splits the frame, takes the
 * mutex and tests the address; HandleLocked then picks the handler by function, and the two own
 * functions choose again by sub-function. Handlers work on three shared stores: the files, the
 * live measurement and the registers and coils. Public accessors lock the mutex themselves, while
 * the private helpers rely on it being held. File 0 is rebuilt from the measurement whenever it is
 * about to be shown.
 */
#include "sim/instrument.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "comm/crc16.h"
#include "comm/high_speed_logging.h"
#include "comm/instrument_files.h"
#include "comm/quorin_protocol.h"
#include "platform/byte_codec.h"
#include "platform/clock.h"
#include "sim/default_files.h"

namespace sim {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Status-word bits the instrument raises itself for missing files.
struct MissingFileBit {
  int fileId;
  std::uint32_t bit;
};
// MissingFileStatus raises the bit of each file here that Find does not deliver.
constexpr MissingFileBit kMissingFileBits[] = {
    {kSysParamFile.id, 0x00010000},         {kSysConfigFile.id, 0x00020000},
    {kSysAuxConfigFile.id, 0x00040000},     {kSysOutputFile.id, 0x00080000},
    {kTransmitWaveformFile.id, 0x00100000}, {kLinearTableFile.id, 0x00200000},
    {kRxRefWaveformFile.id, 0x00000100},
};
// Kept out of the table because instruments with first-generation files have no such file and must
// not report it missing.
constexpr std::uint32_t kHardwareConfigMissing = 0x00400000;

// Lower limit for the period taken from the system configuration; it also applies when that file
// is absent and the period reads as 0.
constexpr std::int64_t kMinHistoryPeriodMicros = 20'000;
// The high-speed stream: raw delta T (history kind 0), one sample a millisecond.
constexpr std::uint16_t kHighSpeedKind = 0;
constexpr std::int64_t kHighSpeedPeriodMicros = 1'000;
constexpr std::uint16_t kPowerOnSetpoint = 0x8000;  // mid-range

// The frame is lengthened first, because the CRC is written into its last two bytes.
Bytes Sealed(Bytes frame) {
  frame.resize(frame.size() + quorin::kCrcBytes);
  AppendCrc16(frame.data(), frame.size());
  return frame;
}

// The function comes back with its top bit set: a refused 0x66 is answered with 0xE6, followed by
// the code.
Bytes ExceptionFrame(std::uint8_t address, std::uint8_t function, std::uint8_t code) {
  return Sealed({address, static_cast<std::uint8_t>(function | quorin::kExceptionBit), code});
}

// The length field is a single byte, so the data must not exceed 255 bytes.
Bytes ShortFrame(std::uint8_t address, std::uint8_t sub, std::span<const std::uint8_t> data) {
  Bytes frame{address, quorin::kFnShort, sub, static_cast<std::uint8_t>(data.size())};
  frame.insert(frame.end(), data.begin(), data.end());
  return Sealed(std::move(frame));
}

// Has a filler byte in front of the length, which takes two bytes, low byte first, and so starts
// at an even offset.
Bytes LongFrame(std::uint8_t address, std::uint8_t sub, std::span<const std::uint8_t> data) {
  Bytes frame{address, quorin::kFnLong, sub, 0};
  platform::AppendLe16(frame, static_cast<std::uint16_t>(data.size()));
  frame.insert(frame.end(), data.begin(), data.end());
  return Sealed(std::move(frame));
}

// The key or file id in front of a reply's data.
Bytes Keyed(std::uint16_t key, std::span<const std::uint8_t> rest) {
  Bytes data(2 + rest.size());
  platform::WriteLe16(data, 0, key);
  std::copy(rest.begin(), rest.end(), data.begin() + 2);
  return data;
}

// A plain reply: no busy time and no restart. The erase and restart requests set theirs
// afterwards.
Response Reply(Bytes frame) { return Response{std::move(frame), 0, false}; }

}  // namespace

// A request split into its fields. Which of them are filled depends on the function: sub and data
// for the two own functions, first and second for all others.
struct Instrument::Request {
  std::uint8_t address = 0;
  std::uint8_t function = 0;
  std::uint8_t sub = 0;                 // own functions
  // A view into the frame given to Handle, so a Request must not outlive that call.
  std::span<const std::uint8_t> data;   // own functions
  std::uint16_t first = 0, second = 0;  // standard functions: the two big-endian words

  // Needs two bytes of data; every handler tests the size before calling it.
  std::uint16_t Arg() const { return platform::ReadLe16(data, 0); }
  Response Exception(std::uint8_t code) const {
    return Reply(ExceptionFrame(address, function, code));
  }
  Response Ack() const { return Reply(ShortFrame(address, sub, {})); }
};

Instrument::Instrument(const InstrumentConfig& config)
    : config_(config), files_(LayoutOf(config.unit)), measurement_(platform::Now(), config.loop) {
  // Refused at once, since an instrument with an address outside this range could not be addressed
  // individually.
  if (config_.address < 1 || config_.address > quorin::kMaxUnitAddress)
    throw std::invalid_argument("instrument address must be 1 to 126");
  if (config_.factoryFiles)
    for (auto& [id, record] : DefaultFiles(config_.unit)) files_.Install(id, std::move(record));
  // Install takes no flash, so the factory files are counted here in one go. Without this the
  // whole flash would look free.
  files_.RecountUsedFlash();
  PowerOnRegisters();
  // Comes after the files are in place, because the run data carries the status bits for missing
  // ones.
  RefreshRunTimeFile(platform::Now());
}

// A frame that is too short, fails its CRC or has a length that does not fit its contents gets an
// empty response, which means silence. Exceptions are kept for well-formed requests that cannot be
// carried out.
Response Instrument::Handle(std::span<const std::uint8_t> frame, std::int64_t now) {
  if (frame.size() < 4 || Crc16(frame.data(), frame.size()) != 0) return {};
  Request rq;
  rq.address = frame[0];
  rq.function = frame[1];
  const std::size_t body = frame.size() - quorin::kCrcBytes;
  if (rq.function == quorin::kFnShort) {
    // The first test makes sure that byte 3 exists before the second one reads it. With 2 data
    // bytes the body is 4 + 2 = 6 bytes.
    if (body < quorin::kOffShortData || body != quorin::kOffShortData + frame[3]) return {};
    rq.sub = frame[2];
    rq.data = frame.subspan(quorin::kOffShortData, frame[3]);
  } else if (rq.function == quorin::kFnLong) {
    if (body < quorin::kOffLongData ||
        body != quorin::kOffLongData + platform::ReadLe16(frame, quorin::kOffLongLength))
      return {};
    rq.sub = frame[2];
    rq.data = frame.subspan(quorin::kOffLongData, body - quorin::kOffLongData);
  } else {
    // The standard functions, and unknown ones in the same form (answered as unknown).
    if (body != quorin::kModbusRequestBytes) return {};
    rq.first = platform::ReadBe16(frame, 2);
    rq.second = platform::ReadBe16(frame, 4);
  }

  // Splitting the frame touches no shared state, so the lock starts here, before the first look at
  // the configuration.
  std::lock_guard lock(mutex_);
  // A request for another address is met with silence and not with an exception, since another
  // unit on the line may be answering it.
  if (rq.address != config_.address && rq.address != quorin::kConfiguredAddress &&
      rq.address != quorin::kBroadcastAddress)
    return {};
  Response response = HandleLocked(rq, now);
  // Only the frame is emptied: a broadcast restart or erase keeps its flag or busy time.
  if (rq.address == quorin::kBroadcastAddress) response.frame.clear();  // act, never answer
  return response;
}

// The mutex must be held. Unknown functions end in an exception here, after the address test, so
// they are answered only when meant for this unit.
Response Instrument::HandleLocked(const Request& rq, std::int64_t now) {
  switch (rq.function) {
    case quorin::kFnReadDiscreteInputs: return ReadBits(rq);
    case quorin::kFnReadHoldingRegisters:
    case quorin::kFnReadInputRegisters: return ReadRegisters(rq, now);
    case quorin::kFnWriteSingleCoil: return WriteCoil(rq);
    case quorin::kFnWriteSingleRegister: return WriteRegister(rq, now);
    case quorin::kFnShort: return HandleShort(rq, now);
    case quorin::kFnLong: return HandleLong(rq, now);
    default: return rq.Exception(kExceptionIllegalFunction);
  }
}

Response Instrument::HandleShort(const Request& rq, std::int64_t now) {
  switch (rq.sub) {
    case quorin::kSubIdentify:
      return Reply(
          ShortFrame(rq.address, rq.sub, EncodeUnitInfo(config_.unit, files_.UsedFlashWords())));
    case quorin::kSubRestart: {
      // The transfer restarts with the guard, the diagnostics with 0, the main window's
      // "Reset Flowmeter..." with 6605.
      constexpr std::uint16_t kResetFlowmeterArgument = 6605;
      if (rq.data.size() != 2 || (rq.Arg() != quorin::kRestartGuard && rq.Arg() != 0 &&
                                  rq.Arg() != kResetFlowmeterArgument))
        return rq.Exception(kExceptionIllegalValue);
      // Nothing is reset yet. The acknowledgement is built from the running state and the flag
      // goes out with it; the reset itself is done by Restart.
      Response r = rq.Ack();
      r.restart = true;
      return r;
    }
    case quorin::kSubEraseFlash: {
      // Without data (the transfer) or with the erase guard (the diagnostics).
      if (!rq.data.empty() && (rq.data.size() != 2 || rq.Arg() != quorin::kEraseGuard))
        return rq.Exception(kExceptionIllegalValue);
      // EEPROM files and temporary copies stay. The acknowledgement is ready at once, and
      // busyMicros tells how long the erase keeps the instrument occupied.
      files_.EraseFlash();
      Response r = rq.Ack();
      r.busyMicros = config_.eraseMicros;
      return r;
    }
    case quorin::kSubPrepareUpgrade:
      // Set in both cases: the configured flag changes only the form of the reply, in which the
      // sub-function then comes back with its exception bit set.
      upgradePrepared_ = true;
      if (config_.prepareUpgradeFlag)
        return Reply(ShortFrame(rq.address, rq.sub | quorin::kExceptionBit, {}));
      return rq.Ack();
    case quorin::kSubSelfTest: {
      // Counts every run, also one that leaves no record, and goes on through restarts.
      ++selfTests_;
      if (!selfTestOutcome_.keepsRecord) {
        // An older record is removed too, so that an earlier result cannot be taken for that of
        // this test.
        files_.Remove(kMfcTestDataFile.id);
        return rq.Ack();
      }
      std::vector<std::uint8_t> payload = SelfTestPayload(selfTestOutcome_);
      // Written into the payload before it is sealed, as the CRC has to cover it. The record holds
      // the low 16 bits of the count.
      platform::WriteLe16(payload, mfc_test_data::kSelfTestCount,
                          static_cast<std::uint16_t>(selfTests_));
      files_.Install(kMfcTestDataFile.id,
                     BuildFileRecord(kMfcTestDataFile.id, kMfcTestDataFile.version, payload));
      return rq.Ack();
    }
    case quorin::kSubResetTotalizerArm:
      if (rq.data.size() != 2 || rq.Arg() != quorin::kResetTotalizerWord)
        return rq.Exception(kExceptionIllegalValue);
      // Stays armed through other requests until a commit uses it up or a restart clears it.
      totalizerResetArmed_ = true;
      return rq.Ack();
    case quorin::kSubResetTotalizerCommit:
      // Only as the second step after the arming request.
      if (!totalizerResetArmed_) return rq.Exception(kExceptionDeviceFailure);
      // Each commit needs its own arming: a second one sent straight afterwards is refused.
      totalizerResetArmed_ = false;
      measurement_.ResetTotal(now);
      return rq.Ack();
    default: return rq.Exception(kExceptionIllegalFunction);
  }
}

Response Instrument::HandleLong(const Request& rq, std::int64_t now) {
  switch (rq.sub) {
    case quorin::kSubReadFile: return ReadFile(rq, now);
    case quorin::kSubWriteFile: return WriteFile(rq);
    case quorin::kSubReadDirectory:
      // The directory shows the check word of file 0, which changes with the measurement, so the
      // record is brought up to date first.
      RefreshRunTimeFile(now);
      return Reply(LongFrame(rq.address, rq.sub, files_.Directory()));
    case quorin::kSubReadKeyedBlock: return ReadKeyedBlock(rq, now);
    case quorin::kSubReadHistory: return ReadHistory(rq, now);
    case quorin::kSubReadA2d: return ReadA2d(rq, now);
    case quorin::kSubReadFlashWords: return ReadFlashWords(rq);
    default: return rq.Exception(kExceptionIllegalFunction);
  }
}

// The reply holds 6 + 2 * count bytes of data, so 3 words make 12. Addresses outside the flash
// areas are not refused; they read as erased words.
Response Instrument::ReadFlashWords(const Request& rq) const {
  // Word address (32-bit) and word count (16-bit); the reply repeats both before the words.
  if (rq.data.size() != 6) return rq.Exception(kExceptionIllegalValue);
  const std::uint32_t address = platform::ReadLe32(rq.data, 0);
  const std::uint16_t count = platform::ReadLe16(rq.data, 4);
  if (count > kMaxFlashReadWords) return rq.Exception(kExceptionIllegalValue);
  Bytes data(rq.data.begin(), rq.data.end());
  for (std::uint16_t word : flash_.Read(address, count)) {
    // Low byte first, unlike the registers of the standard functions.
    data.push_back(static_cast<std::uint8_t>(word));
    data.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  return Reply(LongFrame(rq.address, rq.sub, data));
}

// Packs the inputs from the first one asked for into bit 0 upwards: with inputs 0x04, a request
// for 2 bits from input 1 gives 0x02. Unused bits of the last byte stay 0.
Response Instrument::ReadBits(const Request& rq) const {
  if (rq.second < 1 || rq.second > 2000) return rq.Exception(kExceptionIllegalValue);
  // The sum of the two 16-bit words is formed as an int, so a high first address cannot wrap round
  // and pass.
  if (rq.first + rq.second > kDiscreteInputCount) return rq.Exception(kExceptionIllegalAddress);
  Bytes frame{rq.address, rq.function, static_cast<std::uint8_t>((rq.second + 7) / 8)};
  frame.resize(3 + frame[2], 0);
  for (int i = 0; i < rq.second; ++i)
    if (discreteInputs_ >> (rq.first + i) & 1) frame[3 + i / 8] |= 1 << (i % 8);
  return Reply(Sealed(std::move(frame)));
}

Response Instrument::ReadRegisters(const Request& rq, std::int64_t now) const {
  const bool holding = rq.function == quorin::kFnReadHoldingRegisters;
  const int size = holding ? kHoldingRegisterCount : kInputRegisterCount;
  // 125 registers make 250 bytes, which still fits the single count byte.
  if (rq.second < 1 || rq.second > 125) return rq.Exception(kExceptionIllegalValue);
  if (rq.first + rq.second > size) return rq.Exception(kExceptionIllegalAddress);
  // The byte count is always twice the register count asked for.
  Bytes frame{rq.address, rq.function, static_cast<std::uint8_t>(2 * rq.second)};
  // All registers of a reply are read for the same time, so the two halves of a 32-bit value match
  // as long as they are asked for together.
  for (int i = rq.first; i < rq.first + rq.second; ++i) {
    const std::uint16_t value = holding ? holding_[i] : InputRegisterLocked(i, now);
    platform::AppendBe16(frame, value);
  }
  return Reply(Sealed(std::move(frame)));
}

Response Instrument::WriteCoil(const Request& rq) {
  if (rq.first >= kCoilCount) return rq.Exception(kExceptionIllegalAddress);
  // Just the two standard words for on and off are taken; any other value leaves the coil as it
  // was.
  if (rq.second != quorin::kCoilOn && rq.second != quorin::kCoilOff)
    return rq.Exception(kExceptionIllegalValue);
  coils_[rq.first] = rq.second == quorin::kCoilOn;
  // The reply to a successful write repeats the request's address, function and both words.
  Bytes echo{rq.address, rq.function};
  platform::AppendBe16(echo, rq.first);
  platform::AppendBe16(echo, rq.second);
  return Reply(Sealed(std::move(echo)));
}

// Checks come first, so a refused write changes nothing. Besides storing the value, a write can
// act: the manual output drives the simulated loop, and a raw output register becomes the one that
// the auxiliary input follows from then on.
Response Instrument::WriteRegister(const Request& rq, std::int64_t now) {
  if (rq.first >= kHoldingRegisterCount) return rq.Exception(kExceptionIllegalAddress);
  if (rq.first == quorin::kRegTurnAround && rq.second > kMaxTurnAroundMs)
    return rq.Exception(kExceptionIllegalValue);
  holding_[rq.first] = rq.second;
  if (rq.first == kRegManualOutput) measurement_.SetLoopOutput(rq.second, now);
  // Firmware before the DAC output has nothing behind register 9.
  if (rq.first == kRegPwmRaw || (rq.first == kRegDacRaw && config_.unit.HasDacOutput()))
    loopBackRegister_ = rq.first;
  Bytes echo{rq.address, rq.function};
  platform::AppendBe16(echo, rq.first);
  platform::AppendBe16(echo, rq.second);
  return Reply(Sealed(std::move(echo)));
}

Response Instrument::ReadFile(const Request& rq, std::int64_t now) {
  if (rq.data.size() < 2) return rq.Exception(kExceptionIllegalValue);
  const std::uint16_t id = rq.Arg();
  if (id >= kFileIdCount) return rq.Exception(kExceptionIllegalAddress);
  // File 0 is made anew for each read, so it shows the measurement at the time of the request.
  if (id == kRunTimeDataFile.id) RefreshRunTimeFile(now);
  const RecordBytes* record = files_.Find(id);
  if (!record) {
    // An absent file is reported in one of two ways, as configured: as an exception, or as a long
    // frame whose sub-function has the exception bit set and whose data is just the file id.
    if (config_.absentFile == AbsentFileReply::Exception)
      return rq.Exception(kExceptionIllegalAddress);
    return Reply(LongFrame(rq.address, rq.sub | quorin::kExceptionBit, Keyed(id, {})));
  }
  return Reply(LongFrame(rq.address, rq.sub, Keyed(id, *record)));
}

// Takes the file id and, behind it, a complete record. While wrongWrites_ is above 0, intact
// records are stored with one bit changed and still acknowledged, so the difference shows only
// when the file or the directory is read back.
Response Instrument::WriteFile(const Request& rq) {
  if (rq.data.size() < 2) return rq.Exception(kExceptionIllegalValue);
  const std::uint16_t id = rq.Arg();
  std::span<const std::uint8_t> record = rq.data.subspan(2);
  // Firmware before the Kavix feature has no place for its record.
  if (id == kKavixCfgFile.id && !config_.unit.HasKavix())
    return rq.Exception(kExceptionIllegalAddress);
  // Declared out here because record may point into it until the write below is done.
  RecordBytes altered;
  // A damaged record is left alone, so it is refused as usual and does not use up one of the wrong
  // writes.
  const bool alter = wrongWrites_ > 0 && IsIntactFileRecord(record);
  if (alter) {
    // Keep the header, change the last payload byte (or the version of an empty file).
    altered.assign(record.begin(), record.end());
    altered[altered.size() > kFileRecordOverheadBytes ? altered.size() - 3 : 2] ^= 0x01;
    // The check word is made again to match the change; otherwise the file store would refuse the
    // record.
    AppendCrc16(altered.data(), altered.size());
    record = altered;
  }
  switch (files_.Write(id, record)) {
    case WriteOutcome::Stored:
      // Counts down only for a record really stored, so a write refused for lack of room does not
      // reduce the number still to come.
      if (alter) --wrongWrites_;
      return Reply(LongFrame(rq.address, rq.sub, Keyed(id, {})));
    case WriteOutcome::BadRecord: return rq.Exception(kExceptionIllegalValue);
    case WriteOutcome::NoRoom: return rq.Exception(kExceptionDeviceFailure);
    case WriteOutcome::BadFileId:
    case WriteOutcome::NotWritable: break;
  }
  return rq.Exception(kExceptionIllegalAddress);
}

Response Instrument::ReadHistory(const Request& rq, std::int64_t now) const {
  if (rq.data.size() < 4) return rq.Exception(kExceptionIllegalValue);
  const std::uint16_t sequence = platform::ReadLe16(rq.data, 0);
  const std::uint16_t kind = platform::ReadLe16(rq.data, 2);
  // While high-speed logging is on, the history replies carry the high-speed stream in
  // place of the kind asked for; any other value of the register brings the history back.
  if (holding_[quorin::kRegHighSpeedLogging] == quorin::kHighSpeedLoggingEnable)
    return Reply(
        LongFrame(rq.address, rq.sub,
                  measurement_.HistoryData(sequence, kHighSpeedKind, kHighSpeedPeriodMicros, now)));
  // The configuration holds milliseconds: 50 becomes 50,000 microseconds, while 5 would give 5,000
  // and is raised to 20,000.
  std::int64_t period = std::int64_t{SysConfigWord(sys_config::kHistPeriod)} * 1000;
  // A period set in the simulation's own configuration wins and is not subject to the lower limit.
  period = config_.historyPeriodMicros > 0 ? config_.historyPeriodMicros
                                           : std::max(period, kMinHistoryPeriodMicros);
  return Reply(
      LongFrame(rq.address, rq.sub, measurement_.HistoryData(sequence, kind, period, now)));
}

Response Instrument::ReadA2d(const Request& rq, std::int64_t now) const {
  if (rq.data.size() < 2) return rq.Exception(kExceptionIllegalValue);
  const std::uint16_t selector = rq.Arg();
  // The low four bits must be 0, 1 or 2; the upper bits are not tested and go on to the
  // measurement with the rest.
  if ((selector & 0x0F) > 2) return rq.Exception(kExceptionIllegalValue);
  return Reply(LongFrame(rq.address, rq.sub, measurement_.A2dData(selector, now)));
}

Response Instrument::ReadKeyedBlock(const Request& rq, std::int64_t now) const {
  if (rq.data.size() < 2) return rq.Exception(kExceptionIllegalValue);
  const std::uint16_t key = rq.Arg();
  Bytes block;
  if (key == max_total_block::kKey) {
    block = measurement_.MaxTotalBlock(SetpointLocked(), now);
  } else if (key == pid_block::kKey) {
    // Keeps its initial values when the calculation file is absent or holds no complete PID block;
    // the request is answered all the same.
    PidGains gains;
    if (auto pid = PidParameters()) {
      gains.p = platform::ReadLeFloat(*pid, calc_data::kPidP);
      gains.i = platform::ReadLeFloat(*pid, calc_data::kPidI);
      gains.d = platform::ReadLeFloat(*pid, calc_data::kPidD);
    }
    block = measurement_.PidBlock(SetpointLocked(), gains, now);
  } else {
    return rq.Exception(kExceptionIllegalAddress);
  }
  return Reply(LongFrame(rq.address, rq.sub, Keyed(key, block)));
}

// Gives the counts the auxiliary input would read for a raw output value. The same time yields the
// same noise, so repeated reads for one moment agree.
std::uint16_t LoopBackAuxCounts(std::uint16_t raw, std::int64_t now) {
  // A small deterministic noise: a hash of the time, spread over -3 .. 3.
  const auto h = static_cast<std::uint64_t>(now) * 0x9E3779B97F4A7C15ull;
  // The top five bits of the hash give 0 to 31, the remainder 0 to 6 and the subtraction -3 to 3:
  // 20 becomes 6 and then 3.
  const int noise = static_cast<int>((h >> 59) % 7) - 3;
  const double counts = kLoopBackOffset + kLoopBackGain * raw + noise;
  // Limited to the 12-bit range before the conversion, because a negative value has no defined
  // result as an unsigned integer.
  return static_cast<std::uint16_t>(std::clamp(counts, 0.0, 4095.0));
}

// Mind the word order: the status has its low word first, in register 8, while flow and total have
// their high word first. A flow of 1.0 is 0x3F800000 and reads as 0x3F80 in register 12 and 0 in
// register 13. Registers without a meaning here read 0.
std::uint16_t Instrument::InputRegisterLocked(int index, std::int64_t now) const {
  const RunData v = measurement_.At(now);
  // The bit pattern of the float, not its rounded value.
  const std::uint32_t flow = std::bit_cast<std::uint32_t>(v.flow);
  const auto total = static_cast<std::uint32_t>(v.total);
  switch (index) {
    case 8: return static_cast<std::uint16_t>(v.status);
    case 9: return static_cast<std::uint16_t>(v.status >> 16);
    case 10:  // auxiliary input, raw A/D counts
      // Rests at 2048, the middle of the 12-bit range, until a raw output register has been
      // written since power-on.
      return loopBackRegister_ < 0
                 ? std::uint16_t{2048}
                 : LoopBackAuxCounts(holding_[static_cast<std::size_t>(loopBackRegister_)], now);
    // In tenths: a strength of 78.0 reads 780, and nothing above 1000 is shown.
    case 11: return static_cast<std::uint16_t>(std::clamp(v.signalStrength * 10.0f, 0.0f, 1000.0f));
    case 12: return static_cast<std::uint16_t>(flow >> 16);
    case 13: return static_cast<std::uint16_t>(flow);
    case 14: return static_cast<std::uint16_t>(total >> 16);
    case 15: return static_cast<std::uint16_t>(total);
    default: return 0;
  }
}

// Clears everything first and then sets the two registers that do not start at 0. With
// loopBackRegister_ at -1 the auxiliary input is back at its rest value. The discrete inputs are
// left alone, as they are set from outside.
void Instrument::PowerOnRegisters() {
  holding_.fill(0);
  loopBackRegister_ = -1;
  holding_[quorin::kRegTurnAround] = kDefaultTurnAroundMs;
  holding_[kRegSetpoint] = kPowerOnSetpoint;
  coils_.fill(false);
}

// Uses Install, which makes none of Write's checks and takes no flash. Whatever shows file 0 or
// its directory entry has to call this first, or it shows an older state.
void Instrument::RefreshRunTimeFile(std::int64_t now) {
  files_.Install(kRunTimeDataFile.id,
                 BuildFileRecord(kRunTimeDataFile.id, kRunTimeDataFile.version,
                                 measurement_.RunTimePayload(now, MissingFileStatus())));
}

// A file held only as a temporary copy counts as present, because Find is asked. With
// kSysParamFile and kSysConfigFile both gone the result is 0x00030000.
std::uint32_t Instrument::MissingFileStatus() const {
  std::uint32_t status = 0;
  for (const MissingFileBit& m : kMissingFileBits)
    if (!files_.Find(m.fileId)) status |= m.bit;
  if (!config_.unit.UsesFirstGenerationFiles() && !files_.Find(kHrdwrCfgFile.id))
    status |= kHardwareConfigMissing;
  return status;
}

// The offset counts from the start of the payload. A temporary configuration takes effect at once,
// and an absent one reads as 0, which callers must be able to handle.
std::uint16_t Instrument::SysConfigWord(std::size_t offset) const {
  const RecordBytes* record = files_.Find(kSysConfigFile.id);
  return record ? platform::ReadLe16(RecordPayload(*record), offset) : 0;
}

// Finds the first complete PID block in the calculation file. The result is a view into the stored
// record, so it must be used under the lock and before that file changes.
std::optional<std::span<const std::uint8_t>> Instrument::PidParameters() const {
  const RecordBytes* record = files_.Find(kCalcDataFile.id);
  if (!record) return std::nullopt;
  const std::span<const std::uint8_t> payload = RecordPayload(*record);
  // A chain of blocks, each led by its length in words and its type; length 0 ends it.
  for (std::size_t at = 0; at + calc_data::kBlockHeaderBytes <= payload.size();) {
    const std::size_t words = platform::ReadLe16(payload, at + calc_data::kBlockLength);
    // Also keeps the loop from standing still, since a length of 0 would never move it on.
    if (words == 0) break;
    // A PID block cut off by the end of the payload is passed over, so callers can read all its
    // fields without further tests.
    if (platform::ReadLe16(payload, at + calc_data::kBlockType) == calc_data::kPidBlockType &&
        at + calc_data::kPidBlockBytes <= payload.size())
      return payload.subspan(at, calc_data::kPidBlockBytes);
    // The length covers the block's own header: with 10 words the next block starts 20 bytes after
    // this one.
    at += 2 * words;
  }
  return std::nullopt;
}

// Spreads the register evenly over the range of the PID block, or over 0 to 100 without one: 0
// gives the lower limit, 65535 the upper one and the power-on value 0x8000 about 50.
float Instrument::SetpointLocked() const {
  float low = 0, high = 100;
  if (auto pid = PidParameters()) {
    high = platform::ReadLeFloat(*pid, calc_data::kPidSetpointUpper);
    low = platform::ReadLeFloat(*pid, calc_data::kPidSetpointLower);
  }
  return low + (high - low) * static_cast<float>(holding_[kRegSetpoint]) / 65535.0f;
}

// The temporary copies go first and file 0 is made last, so its status bits and values already
// describe the restarted instrument. Permanent files, used flash, the self-test count and wrong
// writes still to come are kept.
void Instrument::RestartLocked(std::int64_t now) {
  files_.DropTemporaries();
  PowerOnRegisters();
  measurement_.Restart(now);
  totalizerResetArmed_ = false;
  upgradePrepared_ = false;
  ++restarts_;
  RefreshRunTimeFile(now);
}

// --- public accessors ----------------------------------------------------------------------

void Instrument::Restart(std::int64_t now) {
  std::lock_guard lock(mutex_);
  RestartLocked(now);
}

std::uint8_t Instrument::Address() const {
  std::lock_guard lock(mutex_);
  return config_.address;
}

UnitInfoConfig Instrument::Unit() const {
  std::lock_guard lock(mutex_);
  return config_.unit;
}

// Configuration and layout have to change together, since one is reported and the other decides
// where files may be written. The files, the used flash and the registers stay, and no restart
// takes place.
void Instrument::SetUnit(const UnitInfoConfig& unit) {
  std::lock_guard lock(mutex_);
  config_.unit = unit;
  files_.SetLayout(LayoutOf(unit));
}

// Only the serial number differs afterwards; the permanent files stay. The restart follows the
// change and counts like any other.
void Instrument::SwapModule(std::uint32_t serialNumber, std::int64_t now) {
  std::lock_guard lock(mutex_);
  config_.unit.SetSerialNumber(serialNumber);
  RestartLocked(now);
}

// The same bytes the identify request sends as its data.
std::vector<std::uint8_t> Instrument::UnitInfoBytes() const {
  std::lock_guard lock(mutex_);
  return EncodeUnitInfo(config_.unit, files_.UsedFlashWords());
}

void Instrument::SetAbsentFileReply(AbsentFileReply reply) {
  std::lock_guard lock(mutex_);
  config_.absentFile = reply;
}

RunData Instrument::RunDataAt(std::int64_t now) const {
  std::lock_guard lock(mutex_);
  return measurement_.At(now);
}

void Instrument::SetRunData(const RunData& values, std::int64_t now) {
  std::lock_guard lock(mutex_);
  measurement_.Set(values, now);
}

void Instrument::SetRunDataLive(bool live, std::int64_t now) {
  std::lock_guard lock(mutex_);
  measurement_.SetLive(live, now);
}

// Returns a copy, because the pointer from Find may not be used once the lock is gone. File 0 is
// brought up to the platform clock first, as no time is passed in.
std::optional<RecordBytes> Instrument::File(int fileId) {
  std::lock_guard lock(mutex_);
  RefreshRunTimeFile(platform::Now());
  const RecordBytes* record = files_.Find(fileId);
  return record ? std::optional<RecordBytes>(*record) : std::nullopt;
}

bool Instrument::IsFileTemporary(int fileId) const {
  std::lock_guard lock(mutex_);
  return files_.HasTemporary(fileId);
}

// The record is not checked and takes no flash. A temporary copy of the same file goes on hiding
// it.
void Instrument::InstallFile(int fileId, RecordBytes record) {
  std::lock_guard lock(mutex_);
  files_.Install(fileId, std::move(record));
}

void Instrument::RemoveFile(int fileId) {
  std::lock_guard lock(mutex_);
  files_.Remove(fileId);
}

std::vector<std::uint8_t> Instrument::Directory() {
  std::lock_guard lock(mutex_);
  RefreshRunTimeFile(platform::Now());
  return files_.Directory();
}

std::uint16_t Instrument::UsedFlashWords() const {
  std::lock_guard lock(mutex_);
  return files_.UsedFlashWords();
}

// Replaces the number still outstanding instead of adding to it; a negative count turns the wrong
// writes off.
void Instrument::StoreWritesWrongly(int count) {
  std::lock_guard lock(mutex_);
  wrongWrites_ = std::max(count, 0);
}

// An index outside the registers reads 0 instead of raising an error.
std::uint16_t Instrument::HoldingRegister(int index) const {
  std::lock_guard lock(mutex_);
  return index >= 0 && index < kHoldingRegisterCount ? holding_[index] : 0;
}

// Stores the value and nothing else: unlike a write request it neither limits the turn-around
// time, drives the loop output nor chooses the register the auxiliary input follows.
void Instrument::SetHoldingRegister(int index, std::uint16_t value) {
  std::lock_guard lock(mutex_);
  if (index >= 0 && index < kHoldingRegisterCount) holding_[index] = value;
}

bool Instrument::Coil(int index) const {
  std::lock_guard lock(mutex_);
  return index >= 0 && index < kCoilCount && coils_[index];
}

std::uint16_t Instrument::InputRegister(int index, std::int64_t now) const {
  std::lock_guard lock(mutex_);
  return InputRegisterLocked(index, now);
}

void Instrument::SetDiscreteInputs(std::uint8_t bits) {
  std::lock_guard lock(mutex_);
  discreteInputs_ = bits;
}

// Limited here as well, because SetHoldingRegister can store a value that a write request would be
// refused. The register holds milliseconds, so 5 gives 5,000.
std::int64_t Instrument::TurnAroundMicros() const {
  std::lock_guard lock(mutex_);
  return std::int64_t{std::min(holding_[quorin::kRegTurnAround], kMaxTurnAroundMs)} * 1000;
}

float Instrument::Setpoint() const {
  std::lock_guard lock(mutex_);
  return SetpointLocked();
}

// Takes effect with the next self-test request; the record already stored stays as it is until
// then.
void Instrument::SetSelfTestOutcome(const SelfTestOutcome& outcome) {
  std::lock_guard lock(mutex_);
  selfTestOutcome_ = outcome;
}

int Instrument::SelfTestsRun() const {
  std::lock_guard lock(mutex_);
  return selfTests_;
}

void Instrument::SetPrepareUpgradeFlag(bool on) {
  std::lock_guard lock(mutex_);
  config_.prepareUpgradeFlag = on;
}

// True from the prepare request until the next restart.
bool Instrument::UpgradePrepared() const {
  std::lock_guard lock(mutex_);
  return upgradePrepared_;
}

void Instrument::SetA2dCapture(const A2dCapture& capture) {
  std::lock_guard lock(mutex_);
  measurement_.SetA2dCapture(capture);
}

A2dCapture Instrument::GetA2dCapture() const {
  std::lock_guard lock(mutex_);
  return measurement_.Capture();
}

double Instrument::LoopFlow(std::int64_t now) const {
  std::lock_guard lock(mutex_);
  return measurement_.LoopFlow(now);
}

// Reports the output only while its test mode is on, taken from the version 1 auxiliary
// configuration. Anything that does not fit, such as an absent file, another version or a period
// of 0, gives no value.
std::optional<Instrument::FrequencyOutput> Instrument::FrequencyOutputNow() const {
  std::lock_guard lock(mutex_);
  const RecordBytes* record = files_.Find(kSysAuxConfigV1File.id);
  // Checked here although Write does so too, because InstallFile accepts any bytes.
  if (!record || !IsIntactFileRecord(*record)) return std::nullopt;
  const std::span<const std::uint8_t> payload = RecordPayload(*record);
  // The descriptor's low byte, which comes first, is the version. It is compared because the same
  // file id can hold a record of another version with other offsets.
  if (payload.size() < kSysAuxConfigV1File.bytes ||
      (*record)[quorin::kOffRecordDescriptor] != kSysAuxConfigV1File.version)
    return std::nullopt;
  const std::uint16_t mode = platform::ReadLe16(payload, sys_aux_config_v1::kOutputMode);
  const std::uint16_t period = platform::ReadLe16(payload, sys_aux_config_v1::kOutputMaximum);
  if ((mode & sys_aux_config_v1::kOutputTestBit) == 0 || period == 0) return std::nullopt;
  return FrequencyOutput{period, platform::ReadLe16(payload, sys_aux_config_v1::kOutputTestValue)};
}

int Instrument::Restarts() const {
  std::lock_guard lock(mutex_);
  return restarts_;
}

}  // namespace sim
