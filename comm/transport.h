// The byte stream to the instrument as the transaction layer sees it. The real serial
// port (CAsyncModbus), a pseudo-terminal to the simulator and the in-memory fake of the
// tests all sit behind it. Used from the communication worker thread only, except
// AbortRead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/hresult.h"

class ITransport {
 public:
  virtual ~ITransport() = default;

  // Opens the port with the stored number and rate again; S_OK on success, a failed
  // HRESULT otherwise.
  virtual HRESULT Reopen() = 0;
  // Finds the instrument again with the probe frame (CRC included). A fixed port is closed
  // and reopened without sending; the automatic port probes every present port and keeps
  // the first whose answer is a valid identification frame. S_OK on success, E_FAIL (or
  // the open's failure) otherwise.
  virtual HRESULT AutoDetect(const std::uint8_t* probe, std::size_t length) = 0;
  // The port number in use, 0 when none.
  virtual int GetPort() const = 0;
  // Writes count bytes; *written is the count taken.
  virtual HRESULT Write(const std::uint8_t* bytes, std::size_t count, std::size_t* written) = 0;
  // Reads up to capacity bytes. The first byte may take the read time-out; once bytes came,
  // the read returns as soon as NeedMoreData says the frame is complete, the capacity is
  // used up, or the line has been silent for 3 ms. *received 0: nothing came in time.
  virtual HRESULT Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* received) = 0;
  // Discards what waits in the receive queue.
  virtual HRESULT PurgeRx() = 0;
  // Stores the first-byte time-out (ms) for the next reads; returns the previous one.
  virtual int SetReadTimeout(int ms) = 0;
  // True while bytes[0..count) is not yet a complete frame.
  virtual bool NeedMoreData(const std::uint8_t* bytes, std::size_t count) = 0;
  // True when NeedMoreData says "complete" only for more than 3 bytes whose CRC checks:
  // the transaction layer then takes such a frame without checking it a second time.
  virtual bool CompleteFramesAreChecked() const { return false; }

  // Opens port (32021: the automatic port) at baudRate; S_OK on success, a failed HRESULT
  // otherwise (the port then stays closed).
  virtual HRESULT Open(int port, int baudRate) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Ends a read running on another thread at once; safe from any thread.
  virtual void AbortRead() = 0;
};
