// The program's side of the line for tests of the simulator, with plain POSIX calls: opens
// the device raw, writes request frames and reads replies by the length their header says.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sim_test {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// The frame with its CRC appended (low byte first).
Bytes WithCrc(Bytes frame);
bool CrcChecks(std::span<const std::uint8_t> frame);

// Frames, CRC included; requests and replies share the layout.
Bytes ShortFrame(std::uint8_t address, std::uint8_t sub, const Bytes& data = {});
Bytes LongFrame(std::uint8_t address, std::uint8_t sub, const Bytes& data = {});
Bytes ModbusFrame(std::uint8_t address, std::uint8_t function, std::uint16_t first,
                  std::uint16_t second);
Bytes ExceptionFrame(std::uint8_t address, std::uint8_t function, std::uint8_t code);
Bytes Le16(std::uint16_t value);
Bytes Concat(Bytes a, const Bytes& b);

// The data of a 0x65/0x66 reply (after its length field), empty for anything else.
Bytes ReplyData(std::span<const std::uint8_t> reply);

struct Reception {
  Bytes bytes;
  int reads = 0;                 // read() calls that returned data
  std::int64_t firstByteAt = 0;  // platform::Now() microseconds, 0 when nothing came
  std::int64_t lastByteAt = 0;
  std::int64_t longestGap = 0;  // between two reads, microseconds
};

class PtyClient {
 public:
  explicit PtyClient(const std::string& device);
  ~PtyClient();
  PtyClient(const PtyClient&) = delete;
  PtyClient& operator=(const PtyClient&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Writes the bytes in one write; the time just before it.
  std::int64_t Send(std::span<const std::uint8_t> bytes);
  // Reads until the reply the header announces is complete, or nothing comes for
  // `firstByte` before the first byte / `silence` after one.
  Reception Receive(std::chrono::milliseconds firstByte = 1000ms,
                    std::chrono::milliseconds silence = 100ms);
  Bytes Exchange(std::span<const std::uint8_t> request,
                 std::chrono::milliseconds firstByte = 1000ms);
  // Discards whatever has arrived and not been read.
  void Flush();

 private:
  int fd_ = -1;
};

}  // namespace sim_test
