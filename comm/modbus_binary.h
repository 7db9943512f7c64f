// The transaction layer of the instrument link: turns one request into one checked reply
// (CRC appended, at least 10 ms after the previous exchange, the receive queue purged, the
// reply read until it is complete) and keeps the link statistics. Everything above it sees
// the line only through this class. Runs on the communication worker thread; AbortRead,
// GetStatistics and LastOk may be called from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "comm/microsecond_clock.h"
#include "comm/transport.h"

// Why a transaction brought no reply. Nothing stores or sends these: the serial monitor
// shows their texts, the statistics count them.
enum class TransactError {
  kTx,          // frame shorter than 2 bytes, or write failed/short
  kTxOverflow,  // no room for the CRC
  kRxTimeout,   // reply shorter than 3 bytes
  kRxCrc,       // CRC over the reply not 0
  kRxOverflow,  // reply filled the buffer without completing
};

// The serial monitor's text of an error ("Err-> Unknown\n" for a value outside the list).
std::string_view TransactErrorText(TransactError error);

// What one transaction brought: the reply length without its CRC (0 for a broadcast, which
// is not answered), or why there is no reply.
class TransactResult {
 public:
  constexpr TransactResult(std::size_t length) : length_(length) {}
  constexpr TransactResult(TransactError error) : error_(error) {}

  constexpr bool Ok() const { return !error_; }
  // A reply of at least one byte came.
  constexpr bool HasReply() const { return Ok() && length_ > 0; }
  constexpr std::size_t Length() const { return length_; }
  // Only when !Ok().
  constexpr TransactError Error() const { return *error_; }

  constexpr bool operator==(const TransactResult&) const = default;

 private:
  std::size_t length_ = 0;
  std::optional<TransactError> error_;
};

// The link counters, copied out as one block in this order.
struct CommStatistics {
  std::int32_t port = 0;  // port number of the last write
  std::int32_t framesSent = 0;
  std::int32_t bytesSent = 0;
  std::int32_t txErrors = 0;          // kTx and kTxOverflow
  std::int32_t messagesReceived = 0;  // +1 per read phase, +1 more per counted reply
  std::int32_t bytesReceived = 0;
  std::int32_t timeouts = 0;   // kRxTimeout
  std::int32_t crcErrors = 0;  // kRxCrc
  std::int32_t overflows = 0;  // kRxOverflow
};
static_assert(sizeof(CommStatistics) == 36);

class CModbusBinary {
 public:
  static constexpr std::int64_t kFrameGapMicros = 10'000;
  static constexpr int kMaxEmptyPasses = 6;

  explicit CModbusBinary(std::shared_ptr<ITransport> transport,
                         MicrosecondClock clock = MicrosecondClock::Instance());

  // Sends buffer[0..length) with its CRC and reads the reply into the same buffer.
  TransactResult Transact(std::uint8_t* buffer, std::size_t length, std::size_t capacity);
  // Finds the instrument again with this request as the probe (CRC appended here): true
  // when the automatic port found it, or a fixed port opened again. No gap, no statistics.
  bool Reconnect(std::uint8_t* buffer, std::size_t length, std::size_t capacity);
  // The transport's first-byte time-out; returns the previous one.
  int SetReadTimeout(int ms);
  // Ends a running read at once; the read loop stops and clears the request.
  void AbortRead();
  // Forgets an abort that found no read to end (the port was reopened meanwhile).
  void ClearAbortRead() { abortRead_.store(false); }
  // The last counted transaction returned a reply of positive length.
  bool LastOk() const { return lastOk_.load(); }
  CommStatistics GetStatistics() const;
  // All nine counters back to 0 (the diagnostics' Reset).
  void ResetStatistics();
  // The coming `count` transactions are not counted (at most 100).
  void SetSuppressCount(int count) { suppressCount_.store(count); }
  int SuppressCount() const { return suppressCount_.load(); }

  const std::shared_ptr<ITransport>& Transport() const { return transport_; }

 private:
  TransactResult Exchange(std::uint8_t* buffer, std::size_t length, std::size_t capacity);
  void CountFailure(TransactError error);
  // Adds delta to one counter; the counters are read by other threads without a lock.
  static void Add(std::atomic<std::int32_t>& counter, std::int32_t delta) {
    counter.fetch_add(delta, std::memory_order_relaxed);
  }

  std::shared_ptr<ITransport> transport_;
  MicrosecondClock clock_;
  std::atomic<bool> abortRead_{false};
  struct Counters {
    std::atomic<std::int32_t> port{0}, framesSent{0}, bytesSent{0}, txErrors{0},
        messagesReceived{0}, bytesReceived{0}, timeouts{0}, crcErrors{0}, overflows{0};
  } stats_;
  std::atomic<int> suppressCount_{0};
  std::atomic<bool> lastOk_{false};
  std::int64_t lastEnd_ = 0;
};

// kRxTimeout for fewer than 3 bytes, kRxCrc when the CRC over them is not 0, else the
// length without the CRC.
TransactResult CheckFrame(const std::uint8_t* buffer, std::size_t length);
