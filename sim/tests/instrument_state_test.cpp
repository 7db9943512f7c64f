// Requests that change the instrument, sent over the line: file writes (permanent and
// temporary), restart, erase with and without the guard, registers and coils, broadcasts,
// the totalizer reset, self test; and the instrument variants a test can ask for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "comm/high_speed_logging.h"
#include "comm/instrument_files.h"
#include "comm/quorin_protocol.h"
#include "platform/byte_codec.h"
#include "platform/clock.h"
#include "sim/default_files.h"
#include "support/simulator_fixture.h"

namespace sim_test {
namespace {

// Sizes are in bytes, while the directory and the flash count words of two bytes. The fill byte
// only has to make one record differ from another.
Bytes Payload(std::size_t size, std::uint8_t fill) { return Bytes(size, fill); }

// The id stands in the request and again inside the record. Nothing here makes them agree, which
// lets a test send a record of file 9 as file 10.
Bytes WriteRequest(int id, const Bytes& record) {
  return LongFrame(kAddress, 0x02, Concat(Le16(static_cast<std::uint16_t>(id)), record));
}

// The helpers ask over the line instead of looking into the instrument, so a check sees what a
// host would see. Each call sends a new request, so its answer reflects the writes made before it.
class InstrumentStateTest : public SimulatorTest {
 protected:
  // The check word is the last of the four words in an 8-byte entry, so for file 9 it is at byte
  // 78.
  std::uint16_t DirectoryCheckWord(int id) {
    return platform::ReadLe16(LongData(0x03), 8 * id + 6);
  }
  // The second word of the entry has the file id in its high byte, with the top bit set for a
  // temporary file, and the record's second build argument, 1 in these tests, in its low byte.
  std::uint16_t DirectoryDescriptor(int id) {
    return platform::ReadLe16(LongData(0x03), 8 * id + 2);
  }
  std::uint16_t UsedFlashOnLine() { return platform::ReadLe16(ShortData(0x7F), 44); }
  // Waits out a restart: the instrument answers again.
  bool AnswersAgain() {
    // Forty tries of 50 ms each give up after about two seconds of silence. A single long wait
    // would not do, because a request sent during the black-out gets no answer later.
    for (int i = 0; i < 40; ++i)
      if (!Exchange(ShortFrame(kAddress, 0x7F), 50ms).empty()) return true;
    return false;
  }
};

TEST_F(InstrumentStateTest, AWrittenFileIsStoredAsSentAndTakesFlash) {
  const sim::RecordBytes record = sim::BuildFileRecord(9, 1, Payload(256, 0xA5));
  const std::uint16_t usedBefore = UsedFlashOnLine();
  // The acknowledgement repeats the id only. What was stored has to be checked through the
  // directory or by reading the file back.
  EXPECT_EQ(Exchange(WriteRequest(9, record)), LongFrame(kAddress, 0x02, Le16(9)));
  EXPECT_EQ(DirectoryCheckWord(9), sim::RecordCheckWord(record));
  EXPECT_EQ(LongData(0x01, Le16(9)), Concat(Le16(9), record));
  // The 256-byte payload takes 128 words and the record's other 10 bytes take 5. The use grows by
  // the full 133 although file 9 was there before, so the replaced copy does not give its space
  // back.
  EXPECT_EQ(UsedFlashOnLine(), usedBefore + 128 + 5);

  // Refusals leave the file as it was.
  sim::RecordBytes damaged = sim::BuildFileRecord(9, 1, Payload(256, 0x11));
  // Byte 20 lies in the payload, behind the 8 bytes that come before it. One changed bit there
  // makes the check word wrong, and the write is refused with 3.
  damaged[20] ^= 1;
  EXPECT_EQ(Exchange(WriteRequest(9, damaged)), ExceptionFrame(kAddress, 0x66, 3));
  // The record is intact but belongs to file 9, so the mismatch with the id asked for is refused
  // with 2.
  EXPECT_EQ(Exchange(WriteRequest(10, record)), ExceptionFrame(kAddress, 0x66, 2));
  // File 0 holds the run-time data and takes no writes. The record has the right payload size, 48
  // bytes, so the size cannot be the reason for the refusal.
  EXPECT_EQ(Exchange(WriteRequest(0, sim::BuildFileRecord(0, 1, Payload(48, 0)))),
            ExceptionFrame(kAddress, 0x66, 2));
  // Compared after all three refusals, so it shows that none of them touched the stored file.
  EXPECT_EQ(*instrument().File(9), record);
}

TEST_F(InstrumentStateTest, AFullFlashRefusesTheWrite) {
  sim::UnitInfoConfig unit = instrument().Unit();
  // This leaves 100 words free, while the record below needs 128 + 5 = 133. The refusal is
  // exception 4, apart from the 2 and 3 given for a wrong id or a damaged record.
  unit.flashSizeWords = static_cast<std::uint16_t>(instrument().UsedFlashWords() + 100);
  instrument().SetUnit(unit);
  const sim::RecordBytes record = sim::BuildFileRecord(9, 1, Payload(256, 0x5A));
  EXPECT_EQ(Exchange(WriteRequest(9, record)), ExceptionFrame(kAddress, 0x66, 4));
  EXPECT_NE(*instrument().File(9), record);
}

TEST_F(InstrumentStateTest, AWrongStoreIsAcknowledgedButShowsInTheCheckWord) {
  // The count covers the next write only. The second write below must be stored correctly again.
  instrument().StoreWritesWrongly(1);
  const sim::RecordBytes record = sim::BuildFileRecord(7, 1, Payload(52, 0x3C));
  EXPECT_EQ(Exchange(WriteRequest(7, record)), LongFrame(kAddress, 0x02, Le16(7)));
  // The reply looked like success, so the directory's check word is what tells a host that
  // something else was stored.
  EXPECT_NE(DirectoryCheckWord(7), sim::RecordCheckWord(record));
  // The wrong record is consistent in itself, so testing its integrity does not reveal the error.
  // Only a comparison with the record that was sent does.
  EXPECT_TRUE(sim::IsIntactFileRecord(*instrument().File(7)));
  // Only the number of writes asked for go wrong.
  EXPECT_EQ(Exchange(WriteRequest(7, record)), LongFrame(kAddress, 0x02, Le16(7)));
  EXPECT_EQ(DirectoryCheckWord(7), sim::RecordCheckWord(record));
}

TEST_F(InstrumentStateTest, TemporaryFilesAreLostOnRestart) {
  // Taken before the temporary write hides the permanent file, so that the value after the restart
  // has something to be compared with.
  const std::uint16_t permanent9 = DirectoryCheckWord(9);
  const auto temp9 = sim::BuildFileRecord(9, 1, Payload(256, 0x77), Persistence::kTemporary);
  // File 14 has no permanent copy, unlike file 9. After the restart file 9 must fall back to its
  // old content, and file 14 must be gone.
  const auto temp14 = sim::BuildFileRecord(14, 1, Payload(8, 0x01), Persistence::kTemporary);
  ASSERT_EQ(Exchange(WriteRequest(9, temp9)), LongFrame(kAddress, 0x02, Le16(9)));
  ASSERT_EQ(Exchange(WriteRequest(14, temp14)), LongFrame(kAddress, 0x02, Le16(14)));
  // 0x89 is id 9 with the top bit set for temporary, and the low byte is the 1 given to
  // BuildFileRecord. After the restart the same entry reads 0x0901.
  EXPECT_EQ(DirectoryDescriptor(9), 0x8901);
  EXPECT_EQ(DirectoryCheckWord(14), sim::RecordCheckWord(temp14));

  const Bytes restart = ShortFrame(kAddress, 0x7E, Le16(quorin::kRestartGuard));
  // The acknowledgement goes out before the restart begins, so it still arrives. It carries the
  // sub-command without the guard.
  EXPECT_EQ(Exchange(restart), ShortFrame(kAddress, 0x7E));
  EXPECT_TRUE(Exchange(ShortFrame(kAddress, 0x7F), 100ms).empty()) << "answers in its black-out";
  ASSERT_TRUE(AnswersAgain());
  EXPECT_EQ(instrument().Restarts(), 1);
  EXPECT_EQ(DirectoryCheckWord(9), permanent9);
  EXPECT_EQ(DirectoryDescriptor(9), 0x0901);
  // Kept in a variable because the span below only points into these bytes.
  const Bytes dir = LongData(0x03);
  EXPECT_THAT(std::span(dir).subspan(8 * 14, 8), ::testing::Each(0xFF));
}

TEST_F(InstrumentStateTest, EraseAndRestartTakeTheirGuardOrNone) {
  struct Case {
    const char* name;
    Bytes request;
    bool accepted;
    bool erases;
    bool restarts;
  };
  // The two commands treat a missing argument differently: erase accepts it, restart refuses it.
  // Restart also accepts 0 in place of its guard. Any other value is refused with 3 and must
  // change nothing.
  const Case cases[] = {
      {"erase without data", ShortFrame(kAddress, 0x04), true, true, false},
      {"erase with the guard", ShortFrame(kAddress, 0x04, Le16(quorin::kEraseGuard)), true, true,
       false},
      {"erase with another value", ShortFrame(kAddress, 0x04, Le16(0x1234)), false, false, false},
      {"restart with the guard", ShortFrame(kAddress, 0x7E, Le16(quorin::kRestartGuard)), true,
       false, true},
      {"restart with 0", ShortFrame(kAddress, 0x7E, Le16(0)), true, false, true},
      {"restart with another value", ShortFrame(kAddress, 0x7E, Le16(0x1234)), false, false, false},
      {"restart without argument", ShortFrame(kAddress, 0x7E), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own simulator, because an erase or restart left over from one case would
    // spoil the checks of the next.
    sim::PtySimulator sim(FixtureInstrument(), FixtureOptions());
    PtyClient client(sim.DevicePath());
    // The sub-command is the third byte of a short frame, after the address and 0x65. An accepted
    // request is answered with it and no data.
    const std::uint8_t sub = c.request[2];
    const Bytes reply = client.Exchange(c.request);
    EXPECT_EQ(reply, c.accepted ? ShortFrame(kAddress, sub) : ExceptionFrame(kAddress, 0x65, 3));
    // The simulator restarts just after its reply went out and records the exchange after
    // that: wait for the record before looking at the instrument.
    ASSERT_TRUE(sim.WaitForRequests(1, std::chrono::milliseconds(2000)));
    sim::Instrument& in = sim.instrument();
    EXPECT_EQ(in.Restarts(), c.restarts ? 1 : 0);
    // Erased: every FLASH file is gone and the flash is free; EEPROM and RAM files stay.
    for (int flash : {6, 7, 9, 10, 11, 12, 13, 15, 18, 19})
      EXPECT_EQ(in.File(flash).has_value(), !c.erases) << flash;
    for (int kept : {0, 1, 3, 4, 5}) EXPECT_TRUE(in.File(kept)) << kept;
    // Compares two truths, so it also requires that the cases that do not erase still have flash
    // in use.
    EXPECT_EQ(in.UsedFlashWords() == 0, c.erases);
  }
}

TEST_F(InstrumentStateTest, AfterAnEraseTheFlashTakesTheFilesAgain) {
  ASSERT_EQ(Exchange(ShortFrame(kAddress, 0x04)), ShortFrame(kAddress, 0x04));
  EXPECT_EQ(UsedFlashOnLine(), 0);
  // The instrument's status word reports the configuration it lost.
  const Bytes file0 = LongData(0x01, Le16(0));
  // The reply starts with 2 bytes of file id and 8 bytes of record header, so offset 44 of the
  // payload is at byte 54.
  const std::uint32_t status = platform::ReadLe32(file0, 2 + 8 + 44);
  EXPECT_EQ(status & 0x00020000u, 0x00020000u);  // configuration (file 6) missing
  const sim::RecordBytes record = sim::BuildFileRecord(6, 1, Payload(160, 0));
  EXPECT_EQ(Exchange(WriteRequest(6, record)), LongFrame(kAddress, 0x02, Le16(6)));
  // Only this record is in flash after the erase: 160 bytes are 80 words, plus 5 for the record's
  // other 10 bytes.
  EXPECT_EQ(UsedFlashOnLine(), 80 + 5);
}

TEST_F(InstrumentStateTest, RegistersAndCoilsTakeWritesInRange) {
  struct Case {
    const char* name;
    Bytes request;
    bool echoed;  // else the exception frame
    // Read only when echoed is false, so the accepted rows leave it at 0.
    std::uint8_t exception;
  };
  // An address outside the range gets exception 2, and a value the address does not take gets 3. A
  // coil is switched on with 0xFF00, so 0x1234 is refused and must leave coil 16 off.
  const Case cases[] = {
      {"turn-around 7 ms", ModbusFrame(127, 6, 10, 7), true, 0},
      {"turn-around 101 ms", ModbusFrame(127, 6, 10, 101), false, 3},
      {"set point", ModbusFrame(127, 6, 5, 0x4000), true, 0},
      {"register 128", ModbusFrame(127, 6, 128, 1), false, 2},
      {"coil 15 on", ModbusFrame(127, 5, 15, 0xFF00), true, 0},
      {"coil 16 half on", ModbusFrame(127, 5, 16, 0x1234), false, 3},
      {"coil 128", ModbusFrame(127, 5, 128, 0xFF00), false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The function code is the second byte of the request, so one line builds the refusal for both
    // registers and coils.
    const Bytes refusal = ExceptionFrame(127, c.request[1], c.exception);
    EXPECT_EQ(Exchange(c.request), c.echoed ? c.request : refusal);
  }
  EXPECT_EQ(instrument().HoldingRegister(10), 7);
  // The register counts milliseconds and the instrument reports microseconds, so 7 becomes 7000.
  EXPECT_EQ(instrument().TurnAroundMicros(), 7000);
  EXPECT_EQ(instrument().HoldingRegister(5), 0x4000);
  EXPECT_TRUE(instrument().Coil(15));
  EXPECT_FALSE(instrument().Coil(16));
  const Bytes regs = Exchange(ModbusFrame(127, 3, 0, 12));
  ASSERT_EQ(regs.size(), 3u + 24 + 2);
  // Three bytes come before the data: address, function and byte count. Register 10 therefore
  // starts at byte 23, high byte first.
  EXPECT_EQ(platform::ReadBe16(regs, 3 + 2 * 10), 7);

  // A restart brings back the power-on values.
  ASSERT_EQ(Exchange(ShortFrame(kAddress, 0x7E, Le16(0))), ShortFrame(kAddress, 0x7E));
  ASSERT_TRUE(AnswersAgain());
  EXPECT_EQ(instrument().HoldingRegister(10), sim::kDefaultTurnAroundMs);
  EXPECT_FALSE(instrument().Coil(15));
}

TEST_F(InstrumentStateTest, ABroadcastIsCarriedOutButNeverAnswered) {
  EXPECT_TRUE(Exchange(ModbusFrame(0, 6, quorin::kRegHighSpeedLogging, 1), 200ms).empty());
  // Silence alone cannot tell a broadcast that was carried out from one that was ignored, so the
  // instrument itself is asked.
  EXPECT_EQ(instrument().HoldingRegister(quorin::kRegHighSpeedLogging), 1);
  EXPECT_TRUE(Exchange(ShortFrame(0, 0x7E, Le16(quorin::kRestartGuard)), 200ms).empty());
  EXPECT_EQ(instrument().Restarts(), 1);
  EXPECT_TRUE(Exchange(ShortFrame(0, 0x7F), 200ms).empty());
}

TEST_F(InstrumentStateTest, TotalizerResetNeedsBothSteps) {
  auto total = [this] {
    const Bytes file0 = LongData(0x01, Le16(0));
    // The total is a signed 32-bit value at offset 16 of the payload, behind the 2-byte id and the
    // 8-byte record header.
    return static_cast<std::int32_t>(platform::ReadLe32(file0, 2 + 8 + 16));
  };
  // Without a nonzero total at the start, the zero at the end would prove nothing.
  ASSERT_NE(total(), 0);
  // The reset sent without its first step is refused with 4, while a wrong word in the first step
  // gets 3. Neither may change the total.
  EXPECT_EQ(Exchange(ShortFrame(kAddress, 0x0A)), ExceptionFrame(kAddress, 0x65, 4));
  EXPECT_EQ(Exchange(ShortFrame(kAddress, 0x10, Le16(0x1234))), ExceptionFrame(kAddress, 0x65, 3));
  EXPECT_NE(total(), 0);
  EXPECT_EQ(Exchange(ShortFrame(kAddress, 0x10, Le16(quorin::kResetTotalizerWord))),
            ShortFrame(kAddress, 0x10));
  // Accepted now only because the step before it carried the right word. The same request was
  // refused above.
  EXPECT_EQ(Exchange(ShortFrame(kAddress, 0x0A)), ShortFrame(kAddress, 0x0A));
  EXPECT_EQ(total(), 0);
}

TEST_F(InstrumentStateTest, SelfTestAndUpgradePreparationAreAcknowledged) {
  EXPECT_EQ(Exchange(ShortFrame(kAddress, 0x72)), ShortFrame(kAddress, 0x72));
  const Bytes file3 = LongData(0x01, Le16(3));
  // The result of the self test is not in the acknowledgement. It is read from file 3, where the
  // count must be 1 after this single run.
  EXPECT_EQ(platform::ReadLe16(file3, 2 + 8 + mfc_test_data::kSelfTestCount), 1);
  EXPECT_EQ(platform::ReadLe16(file3, 2 + 8 + mfc_test_data::kSelfTestResult), 1);
  EXPECT_EQ(Exchange(ShortFrame(kAddress, 0x7D)), ShortFrame(kAddress, 0x7D));
  EXPECT_TRUE(instrument().UpgradePrepared());
}

// A module swapped at the station: a new identity on the line, its temporary files gone;
// a module whose test memory is broken loses its record with each self test.
TEST_F(InstrumentStateTest, ASwappedModuleAndALostSelfTestRecord) {
  const auto temp14 = sim::BuildFileRecord(14, 1, Payload(8, 0x01), Persistence::kTemporary);
  ASSERT_EQ(Exchange(WriteRequest(14, temp14)), LongFrame(kAddress, 0x02, Le16(14)));
  instrument().SwapModule(0x00C0FFEE, platform::Now());
  // The new module is silent at first, as after a restart, so the requests below have to wait
  // until it answers.
  ASSERT_TRUE(AnswersAgain());
  EXPECT_EQ(platform::ReadLe32(ShortData(0x7F), 17), 0x00C0FFEEu);
  const Bytes dir = LongData(0x03);
  EXPECT_THAT(std::span(dir).subspan(8 * 14, 8), ::testing::Each(0xFF));

  sim::SelfTestOutcome broken;
  broken.keepsRecord = false;
  instrument().SetSelfTestOutcome(broken);
  // The acknowledgement is the same as for a working module. The loss shows only in file 3, which
  // is gone afterwards.
  EXPECT_EQ(Exchange(ShortFrame(kAddress, 0x72)), ShortFrame(kAddress, 0x72));
  EXPECT_FALSE(instrument().File(3));
}

TEST(InstrumentVariantTest, OlderInstrumentsAnswerTheirOwnWay) {
  struct Case {
    const char* name;
    sim::UnitInfoForm form;
    std::uint16_t year, monthDay;
    std::size_t infoBytes;
    std::size_t file4Bytes;  // payload
    bool hasFile19;
    // Rows that leave this out get generation 2. Only the last row sets 1.
    std::uint16_t generation = 2;
  };
  // The last two rows show that an old firmware date and a data-file version of 1 each lead to the
  // longer file 4 and the missing file 19, without the other being needed.
  const Case cases[] = {
      {"current", sim::UnitInfoForm::Current, 2010, 401, 52, 40, true},
      {"48-byte ORUN record", sim::UnitInfoForm::Old48Orun, 2010, 401, 48, 40, true},
      {"first generation firmware", sim::UnitInfoForm::Current, 2005, 1101, 52, 60, false},
      {"data-file version 1", sim::UnitInfoForm::Current, 2010, 401, 52, 60, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::InstrumentConfig config = FixtureInstrument();
    config.unit.generation = c.generation;
    config.unit.form = c.form;
    config.unit.firmwareYear = c.year;
    config.unit.firmwareMonthDay = c.monthDay;
    sim::PtySimulator sim(config, FixtureOptions());
    PtyClient client(sim.DevicePath());
    EXPECT_EQ(ReplyData(client.Exchange(ShortFrame(kAddress, 0x7F))).size(), c.infoBytes);
    const Bytes file4 = ReplyData(client.Exchange(LongFrame(kAddress, 0x01, Le16(4))));
    // The reply has 2 bytes of file id and the record's 10 extra bytes around the payload, so a
    // payload of 40 gives 52 bytes.
    EXPECT_EQ(file4.size(), 2 + 10 + c.file4Bytes);
    EXPECT_EQ(sim.instrument().File(19).has_value(), c.hasFile19);
  }
}

// Features of newer firmware: the DAC output (2008.1122) drives the aux input through the
// loop-back, the Kavix record (2008.0524) can be written; older firmware has neither.
TEST(InstrumentVariantTest, NewerFeaturesFollowTheFirmwareDate) {
  struct Case {
    std::uint16_t year, monthDay;
    bool dac, kavix;
  };
  // The rows stand one day before and on the day of each change, with the month and day written as
  // one number: 524 is May 24 and 1122 is November 22.
  const Case cases[] = {{2008, 523, false, false},
                        {2008, 524, false, true},
                        {2008, 1121, false, true},
                        {2008, 1122, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year * 10000 + c.monthDay);
    sim::InstrumentConfig config = FixtureInstrument();
    config.unit.firmwareYear = c.year;
    config.unit.firmwareMonthDay = c.monthDay;
    sim::PtySimulator sim(config, FixtureOptions());
    PtyClient client(sim.DevicePath());
    const Bytes dac = ModbusFrame(127, 6, sim::kRegDacRaw, 4095);
    // The write is echoed whether or not the firmware has the output, so the echo does not tell
    // them apart. The input register read next does.
    ASSERT_EQ(client.Exchange(dac), dac);
    EXPECT_EQ(sim.instrument().InputRegister(10, platform::Now()) > 3000, c.dac);
    // The instrument's own record is sent back, so it is intact and has the right id. A refusal
    // with 2 can then only come from the firmware date.
    const Bytes kavix = *sim.instrument().File(kKavixCfgFile.id);
    const Bytes reply = client.Exchange(WriteRequest(kKavixCfgFile.id, kavix));
    EXPECT_EQ(reply == ExceptionFrame(kAddress, 0x66, 2), !c.kavix);
  }
}

TEST(InstrumentVariantTest, AnAbsentFileCanBeAnsweredWithTheFlaggedSubCommand) {
  sim::InstrumentConfig config = FixtureInstrument();
  config.absentFile = sim::AbsentFileReply::SubCommandFlag;
  sim::PtySimulator sim(config, FixtureOptions());
  PtyClient client(sim.DevicePath());
  // The reply is an ordinary long frame with the top bit of the sub-command set, 0x01 becoming
  // 0x81, followed by the id. It is not an exception frame.
  EXPECT_EQ(client.Exchange(LongFrame(kAddress, 0x01, Le16(2))),
            LongFrame(kAddress, 0x81, Le16(2)));
}

}  // namespace
}  // namespace sim_test
