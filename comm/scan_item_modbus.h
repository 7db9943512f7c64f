// A standard Modbus request on a register block of the data object: read discrete inputs
// (2), holding registers (3) or input registers (4) into the block, or write one coil (5)
// or register (6) from it.
#pragma once

#include <cstdint>
#include <span>

#include "comm/register_block.h"
#include "comm/scan_item.h"

class ScanItemModbus : public ScanItem {
 public:
  ScanItemModbus(std::uint16_t address, std::uint8_t function, std::uint16_t startRegister,
                 std::uint16_t registerCount, RegisterBlockPtr block, std::uint16_t rate);
  // One register (a write).
  ScanItemModbus(std::uint16_t address, std::uint8_t function, std::uint16_t reg,
                 RegisterBlockPtr block, std::uint16_t rate);

  void OnError(TransactError) override {}

  std::uint16_t StartRegister() const { return start_; }
  std::uint16_t RegisterCount() const { return count_; }
  const RegisterBlockPtr& Block() const { return block_; }

 protected:
  int BuildRequestImpl(std::span<std::uint8_t> buffer) override;
  bool ParseReplyImpl(std::span<const std::uint8_t> reply) override;

 private:
  std::uint16_t start_;
  std::uint16_t count_;
  RegisterBlockPtr block_;
};
