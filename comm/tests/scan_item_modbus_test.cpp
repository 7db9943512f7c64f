/*
 * Checks how a Modbus scan item turns its settings into request bytes and how it judges the reply.
 * Requests and replies are handled without their CRC. The item shares a register block with the
 * test: writes take their value from it, and accepted reads put their data into it at the start
 * address.
 */
#include "comm/scan_item_modbus.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "comm/quorin_protocol.h"
#include "support/link_test_support.h"

using namespace quorin;

namespace {

// Zero and negative results both come back as an empty vector, so a test that needs to tell them
// apart calls BuildRequest itself.
Bytes Build(ScanItem& item, std::size_t capacity = 64) {
  Bytes buffer(capacity, 0);
  const int n = item.BuildRequest(buffer);
  return n > 0 ? Bytes(buffer.begin(), buffer.begin() + n) : Bytes{};
}

TEST(ScanItemModbus, Requests) {
  auto block = std::make_shared<RegisterBlock>(128);
  // The value to write is taken from the block at the register's own address, high byte first, so
  // 0x0203 at 10 ends the frame as 02 03.
  block->Set(10, 0x0203);
  ScanItemModbus readHolding(7, kFnReadHoldingRegisters, 0, 12, block, 13);
  EXPECT_EQ(Hex(Build(readHolding)), "07 03 00 00 00 0C");
  ScanItemModbus readInput(7, kFnReadInputRegisters, 8, 8, block, 17);
  EXPECT_EQ(Hex(Build(readInput)), "07 04 00 08 00 08");
  ScanItemModbus write(7, kFnWriteSingleRegister, 10, block, 3);
  EXPECT_EQ(Hex(Build(write)), "07 06 00 0A 02 03");
  block->Set(15, kCoilOn);
  ScanItemModbus coil(7, kFnWriteSingleCoil, 15, block, 3);
  EXPECT_EQ(Hex(Build(coil)), "07 05 00 0F FF 00");

  Bytes small(31, 0);
  // 31 bytes are refused although the request needs only 6.
  EXPECT_EQ(readHolding.BuildRequest(small), -1);
  ScanItemModbus unknown(7, 0x10, 0, block, 3);
  EXPECT_EQ(Build(unknown), Bytes{});
}

TEST(ScanItemModbus, RepliesAreStoredOnlyWhenTheyMatchTheRequestAndTheBlock) {
  struct Case {
    std::string name;
    std::uint8_t function;
    std::uint16_t start, count;
    // Start plus count must not pass this size: 14 + 2 = 16 fits a block of 16, while 8 + 12 = 20
    // does not.
    std::size_t blockWords;
    Bytes reply;  // without CRC
    bool accepted;
  } cases[] = {
      {"holding", kFnReadHoldingRegisters, 0, 2, 128, {1, 3, 4, 0x12, 0x34, 0xAB, 0xCD}, true},
      {"input", kFnReadInputRegisters, 8, 2, 16, {1, 4, 4, 0x12, 0x34, 0xAB, 0xCD}, true},
      {"up to the block's end", kFnReadInputRegisters, 14, 2, 16, {1, 4, 4, 0, 1, 0, 2}, true},
      {"inputs", kFnReadDiscreteInputs, 0, 8, 8, {1, 2, 1, 0x5A}, true},
      {"write echo", kFnWriteSingleRegister, 10, 1, 128, {1, 6, 0, 10, 0, 3}, true},
      {"exception", kFnReadHoldingRegisters, 0, 2, 128, {1, 0x83, 2}, false},
      {"other function", kFnReadHoldingRegisters, 0, 2, 128, {1, 4, 4, 0, 1, 0, 2}, false},
      {"byte count 200", kFnReadInputRegisters, 8, 8, 16, {1, 4, 200, 0, 1, 0, 2}, false},
      {"byte count not the request",
       kFnReadHoldingRegisters,
       0,
       2,
       128,
       {1, 3, 2, 0x12, 0x34},
       false},
      {"words missing", kFnReadHoldingRegisters, 0, 2, 128, {1, 3, 4, 0x12, 0x34}, false},
      {"request beyond the block",
       kFnReadInputRegisters,
       8,
       12,
       16,
       {1, 4, 24, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12},
       false},
      {"no input byte", kFnReadDiscreteInputs, 0, 8, 8, {1, 2, 0}, false},
      {"one byte", kFnReadHoldingRegisters, 0, 2, 128, {1}, false},
  };
  for (const Case& c : cases) {
    // A new zeroed block for each case lets the check below show that a refused reply stored
    // nothing, not even its first words.
    auto block = std::make_shared<RegisterBlock>(c.blockWords);
    ScanItemModbus item(1, c.function, c.start, c.count, block, 1);
    EXPECT_EQ(item.ParseReply(c.reply), c.accepted) << c.name;
    if (!c.accepted) {
      for (std::size_t i = 0; i < block->Size(); ++i) EXPECT_EQ(block->Get(i), 0) << c.name << i;
    }
  }

  auto block = std::make_shared<RegisterBlock>(16);
  ScanItemModbus input(1, kFnReadInputRegisters, 8, 2, block, 1);
  ASSERT_TRUE(input.ParseReply(Bytes{1, 4, 4, 0x12, 0x34, 0xAB, 0xCD}));
  // Words arrive high byte first, and the first one goes to the start address, not to index 0.
  EXPECT_EQ(block->Get(8), 0x1234);
  EXPECT_EQ(block->Get(9), 0xABCD);
  auto bits = std::make_shared<RegisterBlock>(8);
  ScanItemModbus inputs(1, kFnReadDiscreteInputs, 0, 8, bits, 1);
  ASSERT_TRUE(inputs.ParseReply(Bytes{1, 2, 1, 0x5A}));
  // The eight inputs stay packed: their byte lands whole in one word.
  EXPECT_EQ(bits->Get(0), 0x5A);
}

}  // namespace
