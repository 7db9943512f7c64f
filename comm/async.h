// The instrument's serial port: CAsync opens, configures, reads and writes one COM port
// (through platform::SerialPort, with the Win32 time-out arithmetic the link is tuned to),
// and finds the instrument again on the automatic port. CAsyncModbus knows when a Modbus
// frame is complete, so a read ends the moment the reply is in.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "comm/transport.h"
#include "platform/com_port_map.h"
#include "platform/serial_port.h"

class CAsync : public ITransport {
 public:
  // "ComPort" value of the automatic port.
  static constexpr int kAutoPort = 32021;
  static constexpr int kDefaultReadTimeoutMs = 1500;
  // The interval time-out between bytes within a reply.
  static constexpr int kByteIntervalMs = 3;
  // Bytes read from a port while probing it.
  static constexpr std::size_t kProbeReplyBytes = 200;

  // portMap names the devices behind the port numbers; tests give one of their own.
  explicit CAsync(platform::ComPortMap portMap = {});
  ~CAsync() override;

  HRESULT Reopen() override;
  HRESULT AutoDetect(const std::uint8_t* probe, std::size_t length) override;
  int GetPort() const override { return port_ > 0 ? port_ : 0; }
  HRESULT Write(const std::uint8_t* bytes, std::size_t count, std::size_t* written) override;
  HRESULT Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* received) override;
  HRESULT PurgeRx() override;
  int SetReadTimeout(int ms) override;
  bool NeedMoreData(const std::uint8_t*, std::size_t) override { return true; }

  // Port kAutoPort sets the automatic flag and opens COM1, or when that cannot be opened
  // the first present port that can; any other number clears the flag. S_OK on success.
  HRESULT Open(int port, int baudRate) override;
  void Close() override;
  bool IsOpen() const override { return serial_.IsOpen(); }
  void AbortRead() override;

  // Rate, 8N1, DTR on, RTS on or toggling; then the time-outs. S_OK on success (also when
  // the port is closed, which changes nothing).
  HRESULT Configure(int baudRate);
  // multiplier -1: 19200 / baud (at least 1), or 2 without a rate; interval -1: 3 x the
  // multiplier; the write constant is 500 ms. 1, or 0 when the port is closed.
  int SetTimeouts(int constant, int multiplier, int interval);
  // Reads return at once with what is there; writes may take 5 s.
  int SetNonBlockingTimeouts();
  // What is waiting now, without waiting.
  HRESULT ReadAvailable(std::uint8_t* buffer, std::size_t capacity, std::size_t* received);
  // Writes only when the driver's output queue has room for all count bytes (else
  // *written is 0).
  HRESULT WriteWithRoom(const std::uint8_t* bytes, std::size_t count, std::size_t* written);
  void SetRtsToggle(bool toggle) { rtsToggle_ = toggle ? 1 : 0; }
  int GetReadTimeout() const { return readTimeout_; }
  // Sets the port's read time-outs to the reply form: 3 ms between bytes, ms in total.
  void ApplyReadTimeout(int ms);

  bool IsAutoDetect() const { return autoDetect_ != 0; }
  // While the rest of a frame of known length is still on the line, the read sleeps
  // rather than waking for every byte; at most this long at a time, so an abort is seen.
  static constexpr std::int64_t kMaxLineSleepMicros = 10'000;
  int BaudRate() const { return baudRate_; }
  // The time-outs SetTimeouts computed last.
  platform::COMMTIMEOUTS Timeouts() const { return timeouts_; }
  // Words for the last failure to open, naming the device.
  const std::string& LastErrorText() const { return errorText_; }
  const platform::ComPortMap& PortMap() const { return portMap_; }
  // The open port itself, lent to the firmware loader while the worker is idle.
  platform::SerialPort& SerialPortHandle() { return serial_; }

 protected:
  // The whole frame's length as its first bytes announce it; 0 when they do not say.
  virtual std::size_t ExpectedLength(const std::uint8_t*, std::size_t) { return 0; }

  // The last frame a frame check found complete, so that the caller's own look at what a
  // read returned costs no second check. Every read, write, purge, open and close forgets
  // it: only bytes that nothing has touched since can match.
  const std::uint8_t* completeBytes_ = nullptr;
  std::size_t completeCount_ = 0;
  void ForgetCompleteFrame() { completeBytes_ = nullptr; }

 private:
  // Opens COM number at baudRate without touching the automatic flag.
  HRESULT OpenNumber(int number, int baudRate);
  void SleepWhileOnTheLine(const std::uint8_t* buffer, std::size_t total, std::size_t capacity);
  HRESULT LineErrorCheck();
  bool Probe(const std::uint8_t* probe, std::size_t length);

  platform::SerialPort serial_;
  platform::ComPortMap portMap_;
  int readTimeout_ = kDefaultReadTimeoutMs;
  int rtsToggle_ = 0;
  int autoDetect_ = 0;
  int port_ = -1;
  int baudRate_ = 0;
  platform::COMMTIMEOUTS timeouts_{};
  std::string errorText_;
  std::atomic<bool> abortRequested_{false};
};

class CAsyncModbus : public CAsync {
 public:
  using CAsync::CAsync;
  // True while the bytes are not yet a whole frame: 3 or fewer, a CRC other than 0, or
  // fewer than the frame's header announces. Asked again for the frame a read has just
  // found complete, it answers without a second CRC pass.
  bool NeedMoreData(const std::uint8_t* bytes, std::size_t count) override;
  bool CompleteFramesAreChecked() const override { return true; }

 protected:
  std::size_t ExpectedLength(const std::uint8_t* bytes, std::size_t count) override;
};
