// Shared pieces of the link tests: frames with their CRC, an in-memory transport that
// answers from a script, a data sink that records what the parsers hand over, and a
// recorder of posted notifications. Every test program also gets a registry file of its
// own (see the .cpp), so no test reads or writes the user's settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "comm/target_data_sink.h"
#include "comm/transport.h"
#include "platform/clock.h"
#include "toolkit/db_notify.h"

using Bytes = std::vector<std::uint8_t>;

// The bytes with their CRC appended.
Bytes WithCrc(Bytes bytes);
// A frame of the instrument's own protocol (CRC included): short (0x65) frames carry an
// 8-bit length, long (0x66) ones a 16-bit length; `length` overrides the true data length.
Bytes QuorinFrame(std::uint8_t address, std::uint16_t command, const Bytes& data, int length = -1);
std::string Hex(std::span<const std::uint8_t> bytes);

// What the fake does in answer to one write.
struct FakeReply {
  std::vector<Bytes> chunks;  // handed out one per read; none: silence
  static FakeReply Silence() { return {}; }
  static FakeReply Of(Bytes frame) { return FakeReply{{std::move(frame)}}; }
};

class FakeTransport : public ITransport {
 public:
  // With a manual clock, a read that finds nothing moves the clock on by its time-out.
  explicit FakeTransport(platform::ManualClock* clock = nullptr) : clock_(clock) {}

  // Answers each write from the responder when set, else from the queued replies in order,
  // else with silence.
  void SetResponder(std::function<FakeReply(const Bytes& request)> responder);
  void QueueReply(FakeReply reply);
  // Bytes that wait in the receive queue before the next write (a late reply).
  void InjectStale(Bytes bytes);

  std::vector<Bytes> Writes() const;
  std::vector<std::int64_t> WriteTimes() const;
  int PurgeCount() const;
  int OpenCount() const;
  std::vector<Bytes> Probes() const;
  // How many writes had been tried (failed ones too) when each probe came.
  std::vector<int> WriteCallsAtProbes() const;

  // Called at the start of each Open, before the port changes.
  std::function<void()> onOpen;
  bool failWrites = false;
  bool shortWrites = false;
  HRESULT openResult = 1;
  HRESULT autoDetectResult = 1;

  HRESULT Reopen() override { return Open(port_, 19200); }
  HRESULT AutoDetect(const std::uint8_t* probe, std::size_t length) override;
  int GetPort() const override { return port_ > 0 ? port_ : 0; }
  HRESULT Write(const std::uint8_t* bytes, std::size_t count, std::size_t* written) override;
  HRESULT Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* received) override;
  HRESULT PurgeRx() override;
  int SetReadTimeout(int ms) override;
  bool NeedMoreData(const std::uint8_t* bytes, std::size_t count) override;
  HRESULT Open(int port, int baudRate) override;
  void Close() override;
  bool IsOpen() const override;
  void AbortRead() override { aborts_.fetch_add(1); }

  int ReadTimeout() const;
  int AbortCount() const { return aborts_.load(); }

 private:
  mutable std::mutex mutex_;
  platform::ManualClock* clock_;
  std::function<FakeReply(const Bytes&)> responder_;
  std::deque<FakeReply> queued_;
  std::deque<Bytes> rx_;
  std::vector<Bytes> writes_;
  std::vector<std::int64_t> writeTimes_;
  std::vector<Bytes> probes_;
  std::vector<int> writeCallsAtProbes_;
  int writeCalls_ = 0;
  int purges_ = 0;
  int opens_ = 0;
  std::atomic<int> aborts_{0};
  int readTimeout_ = 1500;
  int port_ = -1;
  bool open_ = false;
};

// Polls the condition every few ms up to the time-out; true once it held.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 3000);

// Records every call of the parsers; SetUnitInfo answers `unitInfoResult`, StoreFile
// `storeFileResult`.
class RecordingSink : public ITargetDataSink {
 public:
  struct Call {
    std::string what;  // "unit", "dir", "file", "block", "hist", "a2d"
    int key = 0;       // file index, block key, sequence, selector
    Bytes bytes;       // data as handed over
    std::vector<float> values;
    std::vector<std::int16_t> samples;
    std::size_t count = 0;
    std::uint16_t header = 0;
  };

  bool unitInfoResult = true;
  bool storeFileResult = true;
  HistoryRequest history{};
  std::shared_ptr<CQuorinFileMgr> fileMgr;

  bool SetUnitInfo(std::span<const std::uint8_t> data) override;
  void StoreDirectory(std::span<const std::uint8_t> entries, std::size_t count) override;
  bool StoreFile(int index, std::span<const std::uint8_t> record) override;
  void StoreBlock(std::uint16_t key, std::span<const std::uint8_t> bytes) override;
  void SetHistData(std::uint16_t sequence, std::span<const float> values) override;
  void SetA2dData(std::uint16_t selector, std::uint16_t header,
                  std::span<const std::int16_t> samples) override;
  HistoryRequest HistoryRequestWords() override { return history; }
  std::shared_ptr<CQuorinFileMgr> CurrentFileMgr() override { return fileMgr; }

  std::vector<Call> Calls() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

// Installs a sink for the life of the object.
class SinkScope {
 public:
  explicit SinkScope(ITargetDataSink* sink) : previous_(SetTargetDataSink(sink)) {}
  ~SinkScope() { SetTargetDataSink(previous_); }

 private:
  ITargetDataSink* previous_;
};

// Every notification 1 value posted while it lives.
class ExchangeRecorder : public CDbNotify {
 public:
  void OnDbNotify(std::uint32_t id, std::int32_t data) override;
  std::vector<std::int32_t> Values() const;
  int Count(std::int32_t value) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::int32_t> values_;
};
