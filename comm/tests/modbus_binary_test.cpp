#include "comm/modbus_binary.h"

#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "comm/crc16.h"
#include "comm/quorin_protocol.h"
#include "support/link_test_support.h"

// Shows a result as the serial monitor would, or as its length.
void PrintTo(const TransactResult& result, std::ostream* out) {
  if (result.Ok())
    *out << "reply of " << result.Length() << " bytes";
  else
    *out << TransactErrorText(result.Error());
}

namespace {

constexpr std::size_t kCapacity = 64;

class ModbusBinaryTest : public ::testing::Test {
 protected:
  ModbusBinaryTest()
      : clock_(1'000'000),
        transport_(std::make_shared<FakeTransport>(&clock_)),
        link_(transport_, MicrosecondClock(clock_)) {
    transport_->Open(3, 19200);
    transport_->SetReadTimeout(100);
  }

  // Sends a read of 10 holding registers and returns the result.
  TransactResult SendReadRequest() {
    buffer_.assign(kCapacity, 0);
    const Bytes request{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    std::copy(request.begin(), request.end(), buffer_.begin());
    return link_.Transact(buffer_.data(), request.size(), buffer_.size());
  }

  platform::ManualClock clock_;
  std::shared_ptr<FakeTransport> transport_;
  CModbusBinary link_;
  Bytes buffer_;
};

TEST_F(ModbusBinaryTest, ClassifiesRepliesAndCountsEachKind) {
  const Bytes good = WithCrc({0x01, 0x03, 0x02, 0x12, 0x34});
  Bytes badCrc = good;
  badCrc.back() ^= 0xFF;
  Bytes overflow(kCapacity + 10, 0x11);  // never checks, fills the buffer
  struct Case {
    std::string name;
    FakeReply reply;
    TransactResult result;
  } cases[] = {
      {"good frame", FakeReply::Of(good), good.size() - 2},
      {"two bytes", FakeReply::Of({0x01, 0x03}), TransactError::kRxTimeout},
      {"silence", FakeReply::Silence(), TransactError::kRxTimeout},
      {"bad crc", FakeReply::Of(badCrc), TransactError::kRxCrc},
      {"split in three",
       FakeReply{{Bytes(good.begin(), good.begin() + 2), Bytes(good.begin() + 2, good.begin() + 4),
                  Bytes(good.begin() + 4, good.end())}},
       good.size() - 2},
      {"overflow", FakeReply::Of(overflow), TransactError::kRxOverflow},
  };
  for (const Case& c : cases) {
    transport_->QueueReply(c.reply);
    EXPECT_EQ(SendReadRequest(), c.result) << c.name;
  }
  const CommStatistics s = link_.GetStatistics();
  EXPECT_EQ(s.port, 3);
  EXPECT_EQ(s.framesSent, 6);
  EXPECT_EQ(s.bytesSent, 6 * 8);
  EXPECT_EQ(s.timeouts, 2);
  EXPECT_EQ(s.crcErrors, 1);
  EXPECT_EQ(s.overflows, 1);
  EXPECT_EQ(s.txErrors, 0);
  // One per completed read phase (the overflow has none) and one more per good reply.
  EXPECT_EQ(s.messagesReceived, 5 + 2);
  EXPECT_FALSE(link_.LastOk());
}

TEST_F(ModbusBinaryTest, RequestsThatCannotBeSentAreTransmitErrors) {
  Bytes buffer(kCapacity, 0x01);
  EXPECT_EQ(link_.Transact(buffer.data(), 1, buffer.size()), TransactError::kTx);
  EXPECT_EQ(link_.Transact(buffer.data(), kCapacity - 2, buffer.size()),
            TransactError::kTxOverflow);
  transport_->shortWrites = true;
  EXPECT_EQ(SendReadRequest(), TransactError::kTx);
  transport_->shortWrites = false;
  transport_->failWrites = true;
  EXPECT_EQ(SendReadRequest(), TransactError::kTx);
  EXPECT_EQ(link_.GetStatistics().txErrors, 4);
  EXPECT_EQ(link_.GetStatistics().framesSent, 0);
}

TEST_F(ModbusBinaryTest, BroadcastReturnsAtOnceWithoutReading) {
  transport_->QueueReply(FakeReply::Of(WithCrc({0x00, 0x06, 0x00, 0x0A, 0x00, 0x03})));
  Bytes buffer(kCapacity, 0);
  const Bytes request{0x00, 0x06, 0x00, 0x0A, 0x00, 0x03};
  std::copy(request.begin(), request.end(), buffer.begin());
  EXPECT_EQ(link_.Transact(buffer.data(), request.size(), buffer.size()), std::size_t{0});
  EXPECT_EQ(link_.GetStatistics().messagesReceived, 0);
  EXPECT_EQ(link_.GetStatistics().framesSent, 1);
}

TEST_F(ModbusBinaryTest, SilentPeerCostsSixReadTimeouts) {
  const std::int64_t start = clock_.Now();
  EXPECT_EQ(SendReadRequest(), TransactError::kRxTimeout);
  EXPECT_EQ(clock_.Now() - start, 6 * 100'000);
}

TEST_F(ModbusBinaryTest, FramesStartAtLeastTenMillisecondsAfterThePreviousExchangeEnded) {
  transport_->QueueReply(FakeReply::Of(WithCrc({0x01, 0x03, 0x02, 0x12, 0x34})));
  transport_->QueueReply(FakeReply::Silence());
  transport_->QueueReply(FakeReply::Of(WithCrc({0x01, 0x03, 0x02, 0x12, 0x34})));
  std::vector<std::int64_t> ends;
  for (int i = 0; i < 3; ++i) {
    SendReadRequest();
    ends.push_back(clock_.Now());
  }
  const std::vector<std::int64_t> writes = transport_->WriteTimes();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_GE(writes[1] - ends[0], CModbusBinary::kFrameGapMicros);
  EXPECT_GE(writes[2] - ends[1], CModbusBinary::kFrameGapMicros);
}

TEST_F(ModbusBinaryTest, LateReplyOfAnEarlierRequestIsNotTakenAsTheAnswer) {
  // The reply to a request that timed out arrives while the next one is being sent.
  transport_->InjectStale(WithCrc({0x01, 0x03, 0x02, 0xDE, 0xAD}));
  transport_->QueueReply(FakeReply::Of(WithCrc({0x01, 0x03, 0x02, 0x12, 0x34})));
  ASSERT_EQ(SendReadRequest(), std::size_t{5});
  EXPECT_EQ(buffer_[3], 0x12);
  EXPECT_EQ(buffer_[4], 0x34);
}

TEST_F(ModbusBinaryTest, LongReplyIsNotCutWhereAPrefixHappensToCheck) {
  // A 0x66 reply whose first 20 bytes end in their own CRC, delivered in two pieces
  // split right there: the CRC alone would take the first piece for the whole reply.
  Bytes data(40, 0x5A);
  Bytes frame = QuorinFrame(0x01, quorin::kCmdReadKeyedBlock, data);
  const std::uint16_t crc = Crc16(frame.data(), 18);
  frame[18] = static_cast<std::uint8_t>(crc & 0xFF);
  frame[19] = static_cast<std::uint8_t>(crc >> 8);
  frame.resize(frame.size() - 2);
  frame = WithCrc(frame);
  ASSERT_EQ(Crc16(frame.data(), 20), 0);
  transport_->QueueReply(FakeReply{
      {Bytes(frame.begin(), frame.begin() + 20), Bytes(frame.begin() + 20, frame.end())}});
  EXPECT_EQ(SendReadRequest(), frame.size() - 2);
}

TEST_F(ModbusBinaryTest, SuppressedTransactionsAreNotCounted) {
  link_.SetSuppressCount(2);
  EXPECT_EQ(SendReadRequest(), TransactError::kRxTimeout);
  EXPECT_EQ(SendReadRequest(), TransactError::kRxTimeout);
  EXPECT_EQ(link_.GetStatistics().timeouts, 0);
  EXPECT_EQ(SendReadRequest(), TransactError::kRxTimeout);
  EXPECT_EQ(link_.GetStatistics().timeouts, 1);
}

TEST_F(ModbusBinaryTest, ReconnectHandsTheProbeWithItsCrcToTheTransport) {
  Bytes buffer(kCapacity, 0);
  const Bytes request{0x7F, 0x65, 0x7F, 0x00};
  std::copy(request.begin(), request.end(), buffer.begin());
  transport_->autoDetectResult = 1;  // a fixed port reopened
  EXPECT_FALSE(link_.Reconnect(buffer.data(), request.size(), buffer.size()));
  transport_->autoDetectResult = S_OK;  // the automatic port found it
  EXPECT_TRUE(link_.Reconnect(buffer.data(), request.size(), buffer.size()));
  ASSERT_EQ(transport_->Probes().size(), 2u);
  EXPECT_EQ(transport_->Probes()[0], WithCrc(request));
  EXPECT_EQ(link_.GetStatistics().framesSent, 0);
}

TEST(TransactErrorText, NamesEachResult) {
  EXPECT_EQ(TransactErrorText(TransactError::kTx), "Err-> TX\n");
  EXPECT_EQ(TransactErrorText(TransactError::kTxOverflow), "Err-> TX_BUFOVFLOW\n");
  EXPECT_EQ(TransactErrorText(TransactError::kRxTimeout), "Err-> RX_TIMEOUT\n");
  EXPECT_EQ(TransactErrorText(TransactError::kRxCrc), "Err-> RX_CRC\n");
  EXPECT_EQ(TransactErrorText(TransactError::kRxOverflow), "Err-> RX_BUFOVFLOW\n");
  EXPECT_EQ(TransactErrorText(static_cast<TransactError>(99)), "Err-> Unknown\n");
}

}  // namespace
