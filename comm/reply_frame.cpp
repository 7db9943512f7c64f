#include "comm/reply_frame.h"

#include "comm/crc16.h"
#include "comm/quorin_protocol.h"
#include "platform/byte_codec.h"

using namespace quorin;

std::size_t AnnouncedReplyLength(const std::uint8_t* bytes, std::size_t count) {
  if (count < 2) return 0;
  const std::uint8_t function = bytes[kOffFunction];
  if (function & kExceptionBit) return 3 + kCrcBytes;  // address, function, code
  switch (function) {
    case kFnShort:
      return count > kOffShortLength ? kOffShortData + bytes[kOffShortLength] + kCrcBytes : 0;
    case kFnLong:
      return count > kOffLongLength + 1
                 ? kOffLongData + platform::ReadLe16({bytes, count}, kOffLongLength) + kCrcBytes
                 : 0;
    case kFnReadDiscreteInputs:
    case kFnReadHoldingRegisters:
    case kFnReadInputRegisters: return count > 2 ? 3 + bytes[2] + kCrcBytes : 0;
    case kFnWriteSingleCoil:
    case kFnWriteSingleRegister: return kModbusRequestBytes + kCrcBytes;  // the echo of the request
    default: return 0;
  }
}

bool IsReplyFrameComplete(const std::uint8_t* bytes, std::size_t count) {
  // The length first: it is cheap, and it spares a CRC over every partial frame.
  if (count <= 3 || count < AnnouncedReplyLength(bytes, count)) return false;
  return Crc16(bytes, count) == 0;
}

bool IsIdentificationReply(const std::uint8_t* bytes, std::size_t count) {
  return count > kOffShortData && Crc16(bytes, count) == 0 && bytes[kOffFunction] == kFnShort &&
         bytes[kOffSub] == kSubIdentify &&
         count == kOffShortData + bytes[kOffShortLength] + kCrcBytes;
}
