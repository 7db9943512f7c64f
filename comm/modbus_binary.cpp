/*
 * Carries one request and its reply over the transport in a single buffer of the caller. Transact
 * appends the CRC, keeps the gap to the previous exchange, lets Exchange write and read, and then
 * records the outcome. The reply overwrites the request from byte 0, so a caller must keep what it
 * still needs of it. An abort from another thread reaches the read loop through an atomic flag,
 * which the loop clears when it sees it.
 */
#include "comm/modbus_binary.h"

#include <algorithm>

#include "comm/crc16.h"
#include "toolkit/ui_hooks.h"

std::string_view TransactErrorText(TransactError error) {
  switch (error) {
    case TransactError::kTx: return "Err-> TX\n";
    case TransactError::kTxOverflow: return "Err-> TX_BUFOVFLOW\n";
    case TransactError::kRxTimeout: return "Err-> RX_TIMEOUT\n";
    case TransactError::kRxCrc: return "Err-> RX_CRC\n";
    case TransactError::kRxOverflow: return "Err-> RX_BUFOVFLOW\n";
  }
  return "Err-> Unknown\n";
}

TransactResult CheckFrame(const std::uint8_t* buffer, std::size_t length) {
  if (length < 3) return TransactError::kRxTimeout;
  // A CRC taken over data followed by its own CRC comes out as 0, so the two need not be
  // separated. A good frame of 8 bytes returns 6.
  if (Crc16(buffer, length) != 0) return TransactError::kRxCrc;
  return length - 2;
}

namespace {

// Appends the CRC: the frame length, or why the frame cannot go out.
TransactResult AppendFrameCrc(std::uint8_t* buffer, std::size_t length, std::size_t capacity) {
  if (length < 2) return TransactError::kTx;
  // The first test keeps the unsigned subtraction from wrapping. With a capacity of 256 the
  // longest accepted request is 253 bytes, a frame of 255.
  if (capacity < 2 || length >= capacity - 2) return TransactError::kTxOverflow;
  AppendCrc16(buffer, length + 2);
  return length + 2;
}

}  // namespace

CModbusBinary::CModbusBinary(std::shared_ptr<ITransport> transport, MicrosecondClock clock)
    : transport_(std::move(transport)), clock_(clock) {}

TransactResult CModbusBinary::Transact(std::uint8_t* buffer, std::size_t length,
                                       std::size_t capacity) {
  const TransactResult frame = AppendFrameCrc(buffer, length, capacity);
  // Nothing went out, so lastOk_ and the start of the next gap stay as they are.
  if (!frame.Ok()) {
    CountFailure(frame.Error());
    return frame;
  }
  clock_.WaitUntil(lastEnd_, kFrameGapMicros);
  const TransactResult result = Exchange(buffer, frame.Length(), capacity);
  // Taken after failed exchanges too, so the gap runs from the end of the last attempt.
  lastEnd_ = clock_.Now();
  if (int suppressed = suppressCount_.load(); suppressed > 0) {
    // The limit is applied at first use: a count of 250 stores 99 here, then 98 and so on, which
    // makes 100 transactions in all.
    suppressCount_.store(std::min(suppressed, 100) - 1);
    return result;
  }
  // A broadcast is Ok with length 0, so it clears lastOk_ but counts no failure.
  lastOk_.store(result.HasReply());
  if (result.HasReply()) Add(stats_.messagesReceived, 1);
  if (!result.Ok()) CountFailure(result.Error());
  return result;
}

void CModbusBinary::CountFailure(TransactError error) {
  switch (error) {
    case TransactError::kTx:
    case TransactError::kTxOverflow: Add(stats_.txErrors, 1); break;
    case TransactError::kRxTimeout: Add(stats_.timeouts, 1); break;
    case TransactError::kRxCrc: Add(stats_.crcErrors, 1); break;
    case TransactError::kRxOverflow: Add(stats_.overflows, 1); break;
  }
}

TransactResult CModbusBinary::Exchange(std::uint8_t* buffer, std::size_t length,
                                       std::size_t capacity) {
  // A late reply to an earlier request must not be read as the answer to this one.
  transport_->PurgeRx();
  std::size_t written = 0;
  // A partial write fails as well, before the frame and its bytes are counted as sent.
  if (FAILED(transport_->Write(buffer, length, &written)) || written < length)
    return TransactError::kTx;
  stats_.port.store(transport_->GetPort(), std::memory_order_relaxed);
  Add(stats_.framesSent, 1);
  Add(stats_.bytesSent, static_cast<std::int32_t>(length));
  if (buffer[0] == 0) return 0;  // broadcast: nobody answers

  std::size_t total = 0;
  int emptyPasses = 0;
  // The frame check of the bytes so far, computed once per new count: its CRC pass over
  // the whole reply is the most costly step of an exchange.
  TransactResult checked = TransactError::kRxTimeout;
  // A value that total cannot reach, so the first check is computed even when no byte has come.
  std::size_t checkedTotal = capacity + 1;
  auto check = [&] {
    if (checkedTotal != total) {
      checked = CheckFrame(buffer, total);
      checkedTotal = total;
    }
    return checked;
  };
  for (;;) {
    if (IsMainWindowGone()) break;
    std::size_t got = 0;
    if (FAILED(transport_->Read(buffer + total, capacity - total, &got))) {
      // Bytes that came with the failed read are kept and judged by the final check.
      total += got;
      break;
    }
    // Reads and clears the flag in one step, so one abort ends one read.
    if (abortRead_.exchange(false)) {
      total += got;
      break;
    }
    if (got == 0) {
      // Six silent passes in a row end the read; a single one is enough once the bytes so far pass
      // the CRC, even if the transport still expected more.
      if (++emptyPasses >= kMaxEmptyPasses) break;
      if (check().HasReply()) break;  // nothing more is coming: take it
      continue;
    }
    emptyPasses = 0;
    total += got;
    if (!transport_->NeedMoreData(buffer, total)) {
      if (transport_->CompleteFramesAreChecked()) {
        // The transport checked the CRC of exactly these bytes: once is enough.
        checked = TransactResult(total - 2);
        // Marks the result as current, so the final check returns it without another CRC pass.
        checkedTotal = total;
        break;
      }
      // On a CRC mismatch the loop reads on, as more bytes may still complete the frame.
      if (check().HasReply()) break;
    }
    // A valid reply that exactly fills the buffer can already have left the loop above; otherwise
    // there is no room for another read.
    if (total >= capacity) return TransactError::kRxOverflow;
  }
  Add(stats_.messagesReceived, 1);
  Add(stats_.bytesReceived, static_cast<std::int32_t>(total));
  return check();
}

bool CModbusBinary::Reconnect(std::uint8_t* buffer, std::size_t length, std::size_t capacity) {
  const TransactResult frame = AppendFrameCrc(buffer, length, capacity);
  if (!frame.Ok()) return false;
  // Other success codes, such as S_FALSE, count as not found.
  return transport_->AutoDetect(buffer, frame.Length()) == S_OK;
}

int CModbusBinary::SetReadTimeout(int ms) { return transport_->SetReadTimeout(ms); }

void CModbusBinary::AbortRead() {
  // Set before the transport is interrupted, so the read loop finds the flag when its read
  // returns.
  abortRead_.store(true);
  transport_->AbortRead();
}

void CModbusBinary::ResetStatistics() {
  for (std::atomic<std::int32_t>* counter :
       {&stats_.port, &stats_.framesSent, &stats_.bytesSent, &stats_.txErrors,
        &stats_.messagesReceived, &stats_.bytesReceived, &stats_.timeouts, &stats_.crcErrors,
        &stats_.overflows})
    counter->store(0, std::memory_order_relaxed);
}

// Each counter is read atomically but not all at one instant, so a running exchange may show in
// some of them only.
CommStatistics CModbusBinary::GetStatistics() const {
  auto get = [](const std::atomic<std::int32_t>& v) { return v.load(std::memory_order_relaxed); };
  CommStatistics s;
  s.port = get(stats_.port);
  s.framesSent = get(stats_.framesSent);
  s.bytesSent = get(stats_.bytesSent);
  s.txErrors = get(stats_.txErrors);
  s.messagesReceived = get(stats_.messagesReceived);
  s.bytesReceived = get(stats_.bytesReceived);
  s.timeouts = get(stats_.timeouts);
  s.crcErrors = get(stats_.crcErrors);
  s.overflows = get(stats_.overflows);
  return s;
}
