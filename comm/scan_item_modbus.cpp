#include "comm/scan_item_modbus.h"

#include <algorithm>

#include "comm/quorin_protocol.h"
#include "platform/byte_codec.h"

using namespace quorin;

ScanItemModbus::ScanItemModbus(std::uint16_t address, std::uint8_t function,
                               std::uint16_t startRegister, std::uint16_t registerCount,
                               RegisterBlockPtr block, std::uint16_t rate)
    : ScanItem(address, function, rate, 0),
      start_(startRegister),
      count_(registerCount),
      block_(std::move(block)) {
  SetActive(true);
}

ScanItemModbus::ScanItemModbus(std::uint16_t address, std::uint8_t function, std::uint16_t reg,
                               RegisterBlockPtr block, std::uint16_t rate)
    : ScanItemModbus(address, function, reg, 1, std::move(block), rate) {}

int ScanItemModbus::BuildRequestImpl(std::span<std::uint8_t> buffer) {
  if (buffer.size() < kMinRequestCapacity) return -1;
  const auto function = static_cast<std::uint8_t>(Command());
  std::uint16_t word = 0;
  switch (function) {
    case kFnReadDiscreteInputs:
    case kFnReadHoldingRegisters:
    case kFnReadInputRegisters: word = count_; break;
    case kFnWriteSingleCoil:
    case kFnWriteSingleRegister:
      if (!block_) return -1;
      word = block_->Get(start_);
      break;
    default: return -1;
  }
  buffer[0] = TargetAddress();
  buffer[1] = function;
  platform::WriteBe16(buffer, 2, start_);
  platform::WriteBe16(buffer, 4, word);
  return static_cast<int>(kModbusRequestBytes);
}

bool ScanItemModbus::ParseReplyImpl(std::span<const std::uint8_t> reply) {
  if (reply.size() < 2) return false;
  const auto function = static_cast<std::uint8_t>(Command());
  if (reply[1] & kExceptionBit) return false;
  // A reply to some other request is not ours to store.
  if (reply[1] != function) return false;
  switch (function) {
    case kFnReadDiscreteInputs:
      if (reply.size() < 4 || reply[2] < 1 || reply.size() < 3u + reply[2] || !block_) return false;
      block_->Set(0, reply[3]);
      return true;
    case kFnReadHoldingRegisters:
    case kFnReadInputRegisters: {
      // The byte count comes from the line: it must be what was asked for, and the words
      // must be in the reply and fit the block.
      if (reply.size() < 3 || !block_) return false;
      const std::size_t byteCount = reply[2];
      if (byteCount != 2u * count_ || reply.size() < 3 + byteCount) return false;
      return block_->SetBigEndian(start_, reply.subspan(3, byteCount));
    }
    default: return true;
  }
}
