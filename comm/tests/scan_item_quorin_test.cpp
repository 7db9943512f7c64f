/*
 * Checks the scan item for the instrument's own protocol: the frames it builds, the replies it
 * accepts, and its timeouts. A recording sink stands in for the data object; while a SinkScope is
 * alive, items ask it for data and deliver decoded replies to it. Replies are built with a CRC
 * that is then cut off, since the item gets them without one. Parsing has two results to check,
 * the returned bool and the sink call made, and they do not always go together.
 */
#include "comm/scan_item_quorin.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/flash_file_record.h"
#include "comm/quorin_file_mgr.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_notifier.h"
#include "support/link_test_support.h"

using namespace quorin;

namespace {

// The optional length passes on the raw result, since 0 (nothing to send) and -1 (cannot build)
// both give an empty vector.
Bytes Build(ScanItem& item, std::size_t capacity = kFrameBufferBytes, int* length = nullptr) {
  Bytes buffer(capacity, 0xEE);
  const int n = item.BuildRequest(buffer);
  if (length) *length = n;
  return n > 0 ? Bytes(buffer.begin(), buffer.begin() + n) : Bytes{};
}

TEST(ScanItemQuorinRequest, FramesOfEachSubCommand) {
  RecordingSink sink;
  // The history request takes its two words from the sink, not from the argument; they go out low
  // byte first as 34 12 07 00.
  sink.history = {0x1234, 7};
  SinkScope scope(&sink);
  struct Case {
    std::uint16_t address, command;
    std::uint32_t argument;
    // Function 0x65 has a one-byte data length after the sub-command. Function 0x66 has a zero
    // byte and then a two-byte length, low byte first: 09 66 01 00, 02 00, 0A 00 asks for file 10.
    // The erase guard is sent only when the argument equals it, so 0x1111 yields no data, while a
    // restart sends whatever argument it has. Of 0x10001 only the low 16 bits go out.
    Bytes expected;
  } cases[] = {
      {5, kCmdIdentify, 0, {0x05, 0x65, 0x7F, 0x00}},
      {9, kCmdReadFile, 10, {0x09, 0x66, 0x01, 0x00, 0x02, 0x00, 0x0A, 0x00}},
      {9, kCmdReadDirectory, 0, {0x09, 0x66, 0x03, 0x00, 0x00, 0x00}},
      {9, kCmdEraseFlash, 0, {0x09, 0x65, 0x04, 0x00}},
      {9, kCmdEraseFlash, kEraseGuard, {0x09, 0x65, 0x04, 0x02, 0xA5, 0xE5}},
      {9, kCmdEraseFlash, 0x1111, {0x09, 0x65, 0x04, 0x00}},
      {9, kCmdRestart, kRestartGuard, {0x09, 0x65, 0x7E, 0x02, 0xE5, 0x5A}},
      {9, kCmdRestart, 0, {0x09, 0x65, 0x7E, 0x02, 0x00, 0x00}},
      {9, kCmdResetTotalizerArm, 0, {0x09, 0x65, 0x10, 0x02, 0x00, 0xFF}},
      {9, kCmdResetTotalizerCommit, 0, {0x09, 0x65, 0x0A, 0x00}},
      {9, kCmdReadKeyedBlock, 0x10001, {0x09, 0x66, 0x0F, 0x00, 0x02, 0x00, 0x01, 0x00}},
      {9, kCmdReadHistory, 0, {0x09, 0x66, 0x20, 0x00, 0x04, 0x00, 0x34, 0x12, 0x07, 0x00}},
      {9, kCmdReadA2d, 0x12, {0x09, 0x66, 0x21, 0x00, 0x02, 0x00, 0x12, 0x00}},
      {9, kCmdSelfTest, 0, {0x09, 0x65, 0x72, 0x00}},
      {9, kCmdPrepareUpgrade, 0, {0x09, 0x65, 0x7D, 0x00}},
  };
  for (const Case& c : cases) {
    ScanItemQuorin item(c.address, c.command, 0, c.argument);
    EXPECT_EQ(Hex(Build(item)), Hex(c.expected)) << std::hex << c.command;
  }
}

TEST(ScanItemQuorinRequest, NothingToSendOrNoRoom) {
  RecordingSink sink;
  SinkScope scope(&sink);
  int n = 0;
  ScanItemQuorin unknown(1, MakeCommand(kFnShort, 0x55), 0, 0);
  Build(unknown, kFrameBufferBytes, &n);
  EXPECT_EQ(n, -1);
  ScanItemQuorin small(1, kCmdIdentify, 0, 0);
  // 31 bytes are too few even for the 4-byte identify request.
  Build(small, 31, &n);
  EXPECT_EQ(n, -1);
  ScanItemQuorin notMine(1, 0x0301, 0, 0);
  Build(notMine, kFrameBufferBytes, &n);
  EXPECT_EQ(n, -1);

  // Writing a file the manager does not hold sends nothing.
  sink.fileMgr = CQuorinFileMgr::CreateBlankFileMgr();
  ScanItemQuorin absent(1, kCmdWriteFile, 0, 6);
  Build(absent, kFrameBufferBytes, &n);
  EXPECT_EQ(n, 0);
  ScanItemQuorin badId(1, kCmdWriteFile, 0, 25);
  Build(badId, kFrameBufferBytes, &n);
  // An id outside the slots must send nothing and must not let an exception out; which of the two
  // results comes back is left open.
  EXPECT_LE(n, 0);
}

TEST(ScanItemQuorinRequest, WriteFileSendsTheWholeRecordAndRefusesOneTooBigForTheBuffer) {
  RecordingSink sink;
  SinkScope scope(&sink);
  auto manager = CQuorinFileMgr::CreateBlankFileMgr();
  FlashFileRecordPtr record = CreateFileRecord(9, 256, 1);
  FileRecordPayload(record.get())[0] = 0x42;
  // The seal has to follow the payload change, or the record would no longer be valid.
  SealFileRecord(record.get());
  manager->SetRecord(9, record);

  ScanItemQuorin item(3, kCmdWriteFile, 0, 9, manager);
  const Bytes frame = Build(item);
  // The record is 256 payload bytes plus 10 of its own, and the frame adds a 6-byte header and a
  // 2-byte file index. The length field counts index and record: 268, or 0x010C, sent as 0C 01.
  ASSERT_EQ(frame.size(), 6u + 2 + 266);
  EXPECT_EQ(Hex(Bytes(frame.begin(), frame.begin() + 8)), "03 66 02 00 0C 01 09 00");
  EXPECT_EQ(Bytes(frame.begin() + 8, frame.end()),
            Bytes(record->Data(), record->Data() + FileRecordSize(record.get())));

  // 4090 payload words make a valid record whose frame would not fit 8192 bytes.
  FlashFileRecordPtr big = CreateFileRecord(9, 2 * 4090, 1);
  // 8180 payload bytes plus 10, 2 and 6 make 8198, six more than the buffer holds.
  SealFileRecord(big.get());
  manager->SetRecord(9, big);
  int n = 0;
  // The item from above is used again: it looks the record up when it builds, so it meets the new
  // one.
  Build(item, kFrameBufferBytes, &n);
  EXPECT_EQ(n, -1);
}

TEST(ScanItemQuorinRequest, NotifierMayBuildTheRequestOrSkipIt) {
  struct Owner {
    int answer = 0;
    // A positive answer is the length of a request built here, a negative one skips the request,
    // and 0 leaves the building to the item.
    int Request(ScanItem&, std::span<std::uint8_t> buffer) {
      if (answer > 0) buffer[0] = 0x77;
      return answer;
    }
  } owner;
  auto notifier = std::make_shared<ScanItemNotifierT<Owner>>(&owner, &Owner::Request, nullptr);
  ScanItemQuorin item(1, kCmdReadFlashWords, 0, 0, notifier);
  int n = 0;
  owner.answer = 3;
  EXPECT_EQ(Build(item, kFrameBufferBytes, &n)[0], 0x77);
  owner.answer = -1;
  Build(item, kFrameBufferBytes, &n);
  // The notifier's -1 reaches the caller as 0, so a skipped request is not taken for a failed one.
  EXPECT_EQ(n, 0);
  owner.answer = 0;  // the item's own: sub-command 0x7A is not one it builds
  Build(item, kFrameBufferBytes, &n);
  EXPECT_EQ(n, -1);
  // A disabled notifier is not asked: its answer of 3 has no effect and the item's own failure
  // returns.
  notifier->SetEnabled(false);
  owner.answer = 3;
  Build(item, kFrameBufferBytes, &n);
  EXPECT_EQ(n, -1);
}

// The reply without its CRC, as the worker hands it over.
Bytes Reply(std::uint16_t command, const Bytes& data, int length = -1) {
  // The malformed cases pass a length that disagrees with the data, such as 200 for 68 bytes.
  Bytes frame = QuorinFrame(0x01, command, data, length);
  // Drops the two CRC bytes.
  frame.resize(frame.size() - 2);
  return frame;
}

Bytes FileRecordBytes(int fileId, std::size_t payloadBytes) {
  FlashFileRecordPtr record = CreateFileRecord(fileId, payloadBytes, 1);
  SealFileRecord(record.get());
  return Bytes(record->Data(), record->Data() + FileRecordSize(record.get()));
}

// The first argument is taken by value, so the caller's bytes are not extended.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct ParseCase {
  std::string name;
  std::uint16_t command;
  std::uint32_t argument;
  Bytes reply;
  bool accepted;
  std::string stored;  // the sink call made, empty for none
};

class ScanItemQuorinParse : public ::testing::Test {
 protected:
  // Each case starts with a cleared record of calls and a new item at address 1, the address Reply
  // puts in its frames. Only the first sink call is compared.
  void Check(const std::vector<ParseCase>& cases) {
    SinkScope scope(&sink_);
    for (const ParseCase& c : cases) {
      sink_.Clear();
      ScanItemQuorin item(1, c.command, 0, c.argument);
      EXPECT_EQ(item.ParseReply(c.reply), c.accepted) << c.name;
      const auto calls = sink_.Calls();
      EXPECT_EQ(calls.empty() ? std::string() : calls.front().what, c.stored) << c.name;
    }
  }
  // Shared by all Check calls of one test, so result settings changed between them stay in force.
  RecordingSink sink_;
};

TEST_F(ScanItemQuorinParse, WellFormedRepliesReachTheirHandler) {
  const Bytes file10 = FileRecordBytes(10, 56);
  // An accepted reply need not reach the sink: acknowledgements and too short history or A/D data
  // return true without a call. Replies to the reset, restart and self-test commands return false
  // even when well formed.
  Check({
      {"file", kCmdReadFile, 10, Reply(kCmdReadFile, Concat({10, 0}, file10)), true, "file"},
      {"directory", kCmdReadDirectory, 0, Reply(kCmdReadDirectory, Bytes(160, 0xFF)), true, "dir"},
      {"block", kCmdReadKeyedBlock, 1, Reply(kCmdReadKeyedBlock, {1, 0, 9, 9, 9}), true, "block"},
      {"empty block", kCmdReadKeyedBlock, 1, Reply(kCmdReadKeyedBlock, {1, 0}), true, "block"},
      {"unit", kCmdIdentify, 0, Reply(kCmdIdentify, Bytes(52, 0)), true, "unit"},
      {"write ack", kCmdWriteFile, 4, Reply(kCmdWriteFile, {}), true, ""},
      {"erase ack", kCmdEraseFlash, 0, Reply(kCmdEraseFlash, {}), true, ""},
      {"sub with bit 7", kCmdReadFile, 6, Bytes{0x01, 0x66, 0x81, 0x00, 0x02, 0x00, 0x06}, true,
       ""},
      {"short history ignored", kCmdReadHistory, 0, Reply(kCmdReadHistory, {1, 0}), true, ""},
      {"short A/D ignored", kCmdReadA2d, 0, Reply(kCmdReadA2d, Bytes(20, 0)), true, ""},
      {"reset commit refused", kCmdResetTotalizerCommit, 0, Reply(kCmdResetTotalizerCommit, {}),
       false, ""},
      {"reset arm refused", kCmdResetTotalizerArm, 0, Reply(kCmdResetTotalizerArm, {}), false, ""},
      {"restart refused", kCmdRestart, 0, Reply(kCmdRestart, {}), false, ""},
      {"self test refused", kCmdSelfTest, 0, Reply(kCmdSelfTest, {}), false, ""},
  });
  const auto calls = [&] {
    SinkScope scope(&sink_);
    sink_.Clear();
    ScanItemQuorin item(1, kCmdReadFile, 10, 10);
    // The extra 0xAB follows a complete record inside the data. The record's own length decides
    // where it ends, so the byte is dropped and the reply still counts.
    item.ParseReply(Reply(kCmdReadFile, Concat(Concat({10, 0}, file10), {0xAB})));
    return sink_.Calls();
  }();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].bytes, file10) << "exactly the record goes on, not what follows it";
  // With the sink answering false the call is still made, but its refusal becomes the result of
  // ParseReply.
  sink_.unitInfoResult = false;
  sink_.storeFileResult = false;
  Check({
      {"unit refused by the data object", kCmdIdentify, 0, Reply(kCmdIdentify, Bytes(40, 0)), false,
       "unit"},
      {"file refused by the data object", kCmdReadFile, 10,
       Reply(kCmdReadFile, Concat({10, 0}, file10)), false, "file"},
  });
}

TEST_F(ScanItemQuorinParse, MalformedRepliesAreRefusedWithoutTouchingTheDataObject) {
  const Bytes file10 = FileRecordBytes(10, 56);
  Bytes longRecord = Concat({10, 0}, file10);
  // Offset 2 skips the file index, and the record's length word sits 4 bytes into the record, low
  // byte first. 0x0FFF words are 8190 bytes, far more than the 66 that follow the index.
  longRecord[2 + 4] = 0xFF;  // length word 0x0FFF... beyond the reply
  longRecord[2 + 5] = 0x0F;
  Bytes hugeRecord = Concat({10, 0}, file10);
  hugeRecord[2 + 4] = 0x01;  // 0x1001 words: beyond any record
  hugeRecord[2 + 5] = 0x10;
  Bytes index25 = Concat({25, 0}, FileRecordBytes(10, 56));
  const Bytes good = Reply(kCmdReadFile, Concat({10, 0}, file10));
  // The sink column is empty throughout: a bad frame, length, index or record has to be found
  // before anything is handed on.
  Check({
      {"exception", kCmdReadFile, 10, Bytes{0x01, 0xE6, 0x02}, false, ""},
      {"too short", kCmdReadFile, 10, Bytes{0x01, 0x66}, false, ""},
      {"header cut", kCmdReadFile, 10, Bytes{0x01, 0x66, 0x01, 0x00, 0x02}, false, ""},
      {"length beyond the reply", kCmdReadFile, 10,
       Reply(kCmdReadFile, Concat({10, 0}, file10), 200), false, ""},
      {"length short of the reply", kCmdReadFile, 10,
       Reply(kCmdReadFile, Concat({10, 0}, file10), 30), false, ""},
      {"short length byte beyond", kCmdIdentify, 0, Reply(kCmdIdentify, Bytes(10, 0), 52), false,
       ""},
      {"record length beyond the reply", kCmdReadFile, 10, Reply(kCmdReadFile, longRecord), false,
       ""},
      {"record length beyond any record", kCmdReadFile, 10, Reply(kCmdReadFile, hugeRecord), false,
       ""},
      {"file index 25", kCmdReadFile, 25, Reply(kCmdReadFile, index25), false, ""},
      {"another file than asked", kCmdReadFile, 11, good, false, ""},
      {"record cut", kCmdReadFile, 10, Reply(kCmdReadFile, {10, 0, 0x44, 0x54}), false, ""},
      {"block without key", kCmdReadKeyedBlock, 1, Reply(kCmdReadKeyedBlock, {1}), false, ""},
      {"reply to another sub-command", kCmdReadDirectory, 0, good, false, ""},
      {"reply of another function", kCmdIdentify, 0, Reply(kCmdReadFile, Bytes(2, 0)), false, ""},
      {"unknown function", kCmdReadFile, 10, Bytes{0x01, 0x03, 0x02, 0x00, 0x00}, false, ""},
  });
}

TEST_F(ScanItemQuorinParse, EveryCutOfAValidReplyIsHandledSafely) {
  SinkScope scope(&sink_);
  const Bytes replies[] = {
      Reply(kCmdReadFile, Concat({10, 0}, FileRecordBytes(10, 56))),
      Reply(kCmdReadHistory, Bytes(42, 0x3F)),
      Reply(kCmdReadA2d, Bytes(64, 0x10)),
      Reply(kCmdReadKeyedBlock, Bytes(26, 0x01)),
      Reply(kCmdIdentify, Bytes(52, 0x20)),
  };
  // This list must keep the order of the replies above, as both are read with the same index.
  const std::uint16_t commands[] = {kCmdReadFile, kCmdReadHistory, kCmdReadA2d, kCmdReadKeyedBlock,
                                    kCmdIdentify};
  for (int k = 0; k < 5; ++k) {
    ScanItemQuorin item(1, commands[k], 0, commands[k] == kCmdReadFile ? 10 : 1);
    for (std::size_t cut = 0; cut < replies[k].size(); ++cut) {
      // A copy of exactly the cut bytes, so that a read past them is seen by the sanitizer.
      const Bytes piece(replies[k].begin(), replies[k].begin() + static_cast<std::ptrdiff_t>(cut));
      // Short history and A/D data are accepted elsewhere when the length field agrees with them.
      // Here the field still gives the full size, so each cut is refused.
      EXPECT_FALSE(item.ParseReply(piece))
          << std::hex << commands[k] << " cut at " << std::dec << cut;
    }
    // The same item then takes the full reply, so earlier refusals leave nothing behind that
    // spoils a later parse.
    EXPECT_TRUE(item.ParseReply(replies[k])) << std::hex << commands[k];
  }
}

TEST_F(ScanItemQuorinParse, DataIsDecodedLittleEndian) {
  SinkScope scope(&sink_);
  float values[2] = {1.5f, -2.25f};
  Bytes hist{0x10, 0x00};
  for (float v : values) {
    std::uint8_t raw[4];
    // Copies the float in the host's byte order, so the expected values hold on a little-endian
    // machine.
    std::memcpy(raw, &v, 4);
    hist.insert(hist.end(), raw, raw + 4);
  }
  ScanItemQuorin history(1, kCmdReadHistory, 0, 0);
  ASSERT_TRUE(history.ParseReply(Reply(kCmdReadHistory, hist)));
  // The key 0x0002 comes first, then the header word 0x3123 as 23 31, then ten samples of FF 01,
  // which read as 0x01FF.
  Bytes a2d{0x02, 0x00, 0x23, 0x31};
  for (int i = 0; i < 10; ++i) a2d.insert(a2d.end(), {0xFF, 0x01});
  ScanItemQuorin waveform(1, kCmdReadA2d, 0, 2);
  ASSERT_TRUE(waveform.ParseReply(Reply(kCmdReadA2d, a2d)));

  const auto calls = sink_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].key, 0x10);
  EXPECT_EQ(calls[0].values, (std::vector<float>{1.5f, -2.25f}));
  EXPECT_EQ(calls[1].key, 2);
  EXPECT_EQ(calls[1].header, 0x3123);
  ASSERT_EQ(calls[1].samples.size(), 10u);
  EXPECT_EQ(calls[1].samples[0], 0x01FF);
}

TEST(ScanItemQuorin, ReplyTimeoutFollowsTheCommand) {
  struct Case {
    std::uint16_t command;
    std::uint32_t argument;
    int ms;
  } cases[] = {
      {kCmdEraseFlash, 0, 3000}, {kCmdWriteFile, 18, 500}, {kCmdWriteFile, 6, 150},
      {kCmdReadFile, 18, 100},   {kCmdIdentify, 0, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScanItemQuorin(1, c.command, 0, c.argument).ReplyTimeout(), c.ms)
        << std::hex << c.command;
  // The configured-address constant is not used as it stands but is mapped to address 127.
  EXPECT_EQ(ScanItemQuorin(quorin::kConfiguredAddress, kCmdIdentify, 0, 0).TargetAddress(), 127);
}

}  // namespace
