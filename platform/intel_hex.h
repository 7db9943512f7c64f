// Writing the Intel HEX format (record types 00 data, 01 end of file, 04 extended linear
// address): one record a line, upper-case digits, each record's checksum the two's
// complement of the sum of its bytes. Any writer of HEX files builds on this.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::uint8_t kHexData = 0x00;
inline constexpr std::uint8_t kHexEndOfFile = 0x01;
inline constexpr std::uint8_t kHexExtendedSegment = 0x02;
inline constexpr std::uint8_t kHexStartSegment = 0x03;
inline constexpr std::uint8_t kHexExtendedLinear = 0x04;
inline constexpr std::uint8_t kHexStartLinear = 0x05;

// Appends one record (":", count, address, type, data, checksum) and the line end. At
// most 255 data bytes; more are not written.
void AppendHexRecord(std::string& out, std::uint8_t type, std::uint16_t address,
                     std::span<const std::uint8_t> data, std::string_view lineEnd);

// Builds the text of a HEX file from data records at 32-bit addresses: an extended linear
// address record goes before each record whose upper 16 bits differ from the last ones
// written (0 at the start).
class IntelHexWriter {
 public:
  explicit IntelHexWriter(std::string lineEnd = "\r\n") : lineEnd_(std::move(lineEnd)) {}

  // One data record of at most 255 bytes at `address`.
  void Data(std::uint32_t address, std::span<const std::uint8_t> bytes);
  // The end-of-file record ":00000001FF".
  void End();

  const std::string& Text() const { return text_; }

 private:
  std::string lineEnd_;
  std::string text_;
  std::uint16_t upper_ = 0;
};

}  // namespace platform
