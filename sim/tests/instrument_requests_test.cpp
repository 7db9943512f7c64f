// Raw request frames written to the simulator's device, and the replies that come back:
// identification, directory, files, keyed blocks, history, waveforms, the standard Modbus
// functions, and the refusals for what the instrument does not have.
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "comm/high_speed_logging.h"
#include "platform/byte_codec.h"
#include "support/simulator_fixture.h"

namespace sim_test {
namespace {

using sim::Instrument;

// Standard Modbus register data travels high byte first, while Le16 builds the low byte first
// fields used in the other requests here. A word of 3 becomes 00 03.
Bytes BigEndianWords(std::initializer_list<std::uint16_t> words) {
  Bytes out;
  for (std::uint16_t w : words) platform::AppendBe16(out, w);
  return out;
}

// Adds nothing to SimulatorTest. The type of its own gives these tests their own suite name, and
// they use the base class for the running instrument and for exchanges over its device.
class InstrumentRequestsTest : public SimulatorTest {};

TEST_F(InstrumentRequestsTest, AnswersEachRequestAsTheInstrumentDoes) {
  struct Case {
    const char* name;
    Bytes request;
    // A function rather than bytes, because several replies are made from the files, directory or
    // registers the running instrument holds at that moment.
    std::function<Bytes(Instrument&)> reply;  // empty result: no reply at all
  };
  // The range cases begin at an address that exists and run over the end: 120 + 12 reaches
  // register 131, 8 + 9 reaches input register 16, and 1 + 8 reaches discrete input 8. Those get
  // exception 2, while a count of zero gets 3. Refusals of the instrument's own sub-commands carry
  // 0x65 after a short frame and 0x66 after a long one.
  const Case cases[] = {
      {"identify at its own address", ShortFrame(kAddress, 0x7F),
       [](Instrument& in) { return ShortFrame(kAddress, 0x7F, in.UnitInfoBytes()); }},
      {"identify at 127", ShortFrame(127, 0x7F),
       [](Instrument& in) { return ShortFrame(127, 0x7F, in.UnitInfoBytes()); }},
      {"identify at another address", ShortFrame(9, 0x7F), [](Instrument&) { return Bytes{}; }},
      {"directory", LongFrame(127, 0x03),
       [](Instrument& in) { return LongFrame(127, 0x03, in.Directory()); }},
      {"read file 10", LongFrame(kAddress, 0x01, Le16(10)),
       [](Instrument& in) { return LongFrame(kAddress, 0x01, Concat(Le16(10), *in.File(10))); }},
      {"read run-time data", LongFrame(kAddress, 0x01, Le16(0)),
       [](Instrument& in) { return LongFrame(kAddress, 0x01, Concat(Le16(0), *in.File(0))); }},
      {"read absent file 2", LongFrame(kAddress, 0x01, Le16(2)),
       [](Instrument&) { return ExceptionFrame(kAddress, 0x66, 2); }},
      {"read file 25", LongFrame(kAddress, 0x01, Le16(25)),
       [](Instrument&) { return ExceptionFrame(kAddress, 0x66, 2); }},
      {"keyed block 3", LongFrame(kAddress, 0x0F, Le16(3)),
       [](Instrument&) { return ExceptionFrame(kAddress, 0x66, 2); }},
      {"A/D selector 3", LongFrame(kAddress, 0x21, Le16(3)),
       [](Instrument&) { return ExceptionFrame(kAddress, 0x66, 3); }},
      {"unknown sub-command", ShortFrame(kAddress, 0x55),
       [](Instrument&) { return ExceptionFrame(kAddress, 0x65, 1); }},
      {"holding registers 0-11", ModbusFrame(127, 3, 0, 12),
       [](Instrument&) {
         // Twelve registers of two bytes give the byte count 24. Only two are not zero at
         // power-on: register 5, the set point, at 0x8000, and register 10, the turn-around in
         // milliseconds, at 3.
         return WithCrc(
             Concat({127, 3, 24}, BigEndianWords({0, 0, 0, 0, 0, 0x8000, 0, 0, 0, 0, 3, 0})));
       }},
      {"input registers 8-15", ModbusFrame(127, 4, 8, 8),
       [](Instrument& in) {
         Bytes words;
         // The expected words are taken before the request is sent, so this case holds only while
         // these registers stand still between the two moments.
         for (int r = 8; r < 16; ++r)
           platform::AppendBe16(words, in.InputRegister(r, platform::Now()));
         return WithCrc(Concat({127, 4, 16}, words));
       }},
      {"discrete inputs 0-7", ModbusFrame(127, 2, 0, 8),
       [](Instrument&) {
         // Eight inputs fit in one data byte with the first input in bit 0, so 0x01 means that
         // input 0 is on and inputs 1 to 7 are off.
         return WithCrc({127, 2, 1, 0x01});
       }},
      {"holding registers past the end", ModbusFrame(127, 3, 120, 12),
       [](Instrument&) { return ExceptionFrame(127, 3, 2); }},
      {"no registers", ModbusFrame(127, 3, 0, 0),
       [](Instrument&) { return ExceptionFrame(127, 3, 3); }},
      {"input register 16", ModbusFrame(127, 4, 8, 9),
       [](Instrument&) { return ExceptionFrame(127, 4, 2); }},
      {"discrete input 8", ModbusFrame(127, 2, 1, 8),
       [](Instrument&) { return ExceptionFrame(127, 2, 2); }},
      {"read coils: unknown function", ModbusFrame(127, 1, 0, 8),
       [](Instrument&) { return ExceptionFrame(127, 1, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes expected = c.reply(instrument());
    // Silence can only be shown by letting the time run out, so those cases get a short wait of
    // 200 ms. An expected reply gets up to a second, which leaves room for a slow machine.
    EXPECT_EQ(Exchange(c.request, expected.empty() ? 200ms : 1000ms), expected);
  }
}

TEST_F(InstrumentRequestsTest, IdentificationAndDirectoryDescribeTheFiles) {
  const Bytes info = ShortData(0x7F);
  ASSERT_EQ(info.size(), 52u);
  EXPECT_EQ(Bytes(info.begin(), info.begin() + 4), (Bytes{'Q', 'R', 'N', 'E'}));
  EXPECT_EQ(platform::ReadLe16(info, 4), 11);
  EXPECT_EQ(platform::ReadLe16(info, 8), 2);
  EXPECT_GE(platform::ReadLe16(info, 12), 2006);
  EXPECT_EQ(instrument().UsedFlashWords(), platform::ReadLe16(info, 44));
  // The word at 44 is the flash in use. It must be above zero because the fixture starts with
  // files stored, and it must stay below the word at 46.
  EXPECT_GT(platform::ReadLe16(info, 44), 0);
  EXPECT_LT(platform::ReadLe16(info, 44), platform::ReadLe16(info, 46));

  const Bytes dir = LongData(0x03);
  // Twenty entries of 8 bytes, one for each id from 0 to 19. An entry is found by its position, so
  // the entry of file 9 starts at byte 72.
  ASSERT_EQ(dir.size(), 160u);
  for (int id = 0; id < 20; ++id) {
    SCOPED_TRACE(id);
    const std::span<const std::uint8_t> entry = std::span(dir).subspan(8 * id, 8);
    const std::optional<Bytes> file = instrument().File(id);
    // An absent file keeps its place, filled with 0xFF. Leaving it out would shift the entries of
    // the files after it.
    if (!file) {
      EXPECT_THAT(entry, ::testing::Each(0xFF));
      continue;
    }
    EXPECT_EQ(platform::ReadLe16(entry, 0), 0x5444);
    // The shift is done before the mask, so this takes the high byte and drops its top bit. That
    // bit marks a temporary file: 0x8901 and 0x0901 both give id 9.
    EXPECT_EQ(platform::ReadLe16(entry, 2) >> 8 & 0x7F, id);
    // The entry counts payload words, and the record adds 10 bytes to the payload. A payload of
    // 256 bytes is listed as 128 words and its record is 266 bytes long.
    EXPECT_EQ(2u * platform::ReadLe16(entry, 4) + 10, file->size());
    EXPECT_EQ(platform::ReadLe16(entry, 6), sim::RecordCheckWord(*file));
    // Every file the directory lists reads back as an intact record of that id.
    const Bytes read = LongData(0x01, Le16(static_cast<std::uint16_t>(id)));
    // The reply repeats the file id ahead of the record. The check must stop the test here,
    // because taking subspan(2) of anything shorter is undefined.
    ASSERT_GE(read.size(), 2u);
    EXPECT_EQ(platform::ReadLe16(read, 0), id);
    EXPECT_TRUE(sim::IsIntactFileRecord(std::span(read).subspan(2)));
  }
  // The loop above accepts whatever set of files it finds, so an instrument without files would
  // pass it. This list fixes which ids must be there.
  for (int id : {0, 1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 15, 18, 19})
    EXPECT_TRUE(instrument().File(id)) << id;
}

TEST_F(InstrumentRequestsTest, RunDataIsWhatTheTestSetOrMovesOnItsOwn) {
  sim::RunData values;
  values.flow = 42.5f;
  values.total = -7;
  values.status = 0x00000001;
  instrument().SetRunData(values, platform::Now());
  const Bytes file0 = LongData(0x01, Le16(0));
  // Two layers come off: the file id the reply starts with, then the record's own framing. The
  // offsets below count from the start of the 48-byte payload.
  const std::span<const std::uint8_t> p = sim::RecordPayload(std::span(file0).subspan(2));
  ASSERT_EQ(p.size(), 48u);
  EXPECT_EQ(platform::ReadLeFloat(p, 8), 42.5f);
  // The total is signed but is read as an unsigned word. The cast turns 0xFFFFFFF9 back into -7.
  EXPECT_EQ(static_cast<std::int32_t>(platform::ReadLe32(p, 16)), -7);
  EXPECT_EQ(platform::ReadLe16(p, 44), 1);

  // From here the values move with time, so two reads 300 ms apart must differ. The earlier checks
  // had to come first, since they compare exact values.
  instrument().SetRunDataLive(true, platform::Now());
  const Bytes before = LongData(0x01, Le16(0));
  std::this_thread::sleep_for(300ms);
  const Bytes after = LongData(0x01, Le16(0));
  ASSERT_EQ(before.size(), after.size());
  EXPECT_NE(before, after);
}

TEST_F(InstrumentRequestsTest, HistoryContinuesFromTheSequenceAsked) {
  std::this_thread::sleep_for(250ms);  // a few 50 ms samples
  for (std::uint16_t kind : {std::uint16_t{2}, std::uint16_t{7}}) {
    SCOPED_TRACE(kind);
    const Bytes first = LongData(0x20, Concat(Le16(0), Le16(kind)));
    ASSERT_GT(first.size(), 2u);
    // A reply is the 2-byte sequence number followed by 4-byte floats, so what remains after the
    // first two bytes must divide by 4.
    ASSERT_EQ((first.size() - 2) % 4, 0u);
    const std::size_t values = (first.size() - 2) / 4;
    EXPECT_EQ(platform::ReadLe16(first, 0), 0);
    if (kind == 7) {
      EXPECT_EQ(values % 2, 0u);  // pairs
    } else {
      // The first value sent is an old sample, yet it is compared with the flow of this moment.
      // That works only because the run data is not moving in this test.
      const float flow = instrument().RunDataAt(platform::Now()).flow;
      EXPECT_FLOAT_EQ(platform::ReadLeFloat(first, 2), flow);
    }
    // Asking for the value after the last one sent gets what came since, or nothing yet.
    const std::uint16_t next = static_cast<std::uint16_t>(values);
    // The sequence counts single floats, for the paired kind too: after a reply of 6 floats, which
    // is 3 pairs of kind 7, the next request asks for 6.
    const Bytes second = LongData(0x20, Concat(Le16(next), Le16(kind)));
    // Two bytes are enough here. When no new sample has been taken, the reply is the sequence
    // number alone.
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(platform::ReadLe16(second, 0), next);
  }
}

// Only the enable value of register 117 turns the history into the high-speed stream: a
// full reply of delta T samples (1 kHz) whatever kind is asked; any other value keeps the
// kind asked for at the history's own pace.
TEST_F(InstrumentRequestsTest, HighSpeedStreamOnlyWhileRegister117HoldsTheEnableValue) {
  // Two clearly different values, so the first float of a reply shows which quantity was sent: 2.5
  // for delta T, 40 for the flow.
  sim::RunData still;
  still.deltaT = 2.5f;
  still.flow = 40.0f;
  // Movement is switched off first, so that the samples taken during the wait all carry the values
  // set on the next line.
  instrument().SetRunDataLive(false, platform::Now());
  instrument().SetRunData(still, platform::Now());
  std::this_thread::sleep_for(250ms);  // a few history samples, hundreds of high-speed ones
  struct Case {
    std::uint16_t value;
    bool stream;
  };
  // The value 1 is in the list to show that the register is compared with one exact value and not
  // just tested for being nonzero.
  for (const Case& c : {Case{quorin::kHighSpeedLoggingEnable, true}, Case{1, false},
                        Case{quorin::kHighSpeedLoggingDisable, false}}) {
    SCOPED_TRACE(c.value);
    instrument().SetHoldingRegister(quorin::kRegHighSpeedLogging, c.value);
    // The request is the same each time and asks for kind 2, so a change in the reply can only
    // come from register 117.
    const Bytes data = LongData(0x20, Concat(Le16(0), Le16(2)));
    ASSERT_GT(data.size(), 2u);
    const std::size_t values = (data.size() - 2) / 4;
    if (c.stream) {
      EXPECT_EQ(values, sim::kHistoryMaxValuesPerReply);
    } else {
      // At one sample every 50 ms the wait gives about 5 values. The limit of 20 is reached only
      // after a second, which leaves room for a slow run.
      EXPECT_LT(values, 20u);
    }
    EXPECT_FLOAT_EQ(platform::ReadLeFloat(data, 2), c.stream ? still.deltaT : still.flow);
  }
}

TEST_F(InstrumentRequestsTest, WaveformsAndKeyedBlocksHaveTheirLayouts) {
  struct A2d {
    std::uint16_t selector;
    std::uint16_t clockCode;
  };
  for (const A2d& c : {A2d{0, 4}, A2d{1, 4}, A2d{2, 4}, A2d{0x10, 1}, A2d{0x12, 1}}) {
    SCOPED_TRACE(c.selector);
    const Bytes data = LongData(0x21, Le16(c.selector));
    // Two words come before the samples: the selector repeated, and a word with the clock code in
    // its top four bits. Each sample then takes two bytes.
    EXPECT_EQ(data.size(), 4u + 2 * sim::kA2dSamples);
    EXPECT_EQ(platform::ReadLe16(data, 0), c.selector);
    EXPECT_EQ(platform::ReadLe16(data, 2) >> 12, c.clockCode);
  }

  instrument().SetHoldingRegister(sim::kRegSetpoint, 0xFFFF);  // top of file 15's range
  const Bytes block1 = LongData(0x0F, Le16(1));
  // The reply repeats the key in 2 bytes, and the block follows. Offsets into the block are
  // therefore written as 2 plus the position, and the float at 20 is the last of its 24 bytes.
  ASSERT_EQ(block1.size(), 2u + 24);
  EXPECT_EQ(platform::ReadLe16(block1, 0), 1);
  EXPECT_FLOAT_EQ(platform::ReadLeFloat(block1, 2 + 20), 100.0f);
  const Bytes block2 = LongData(0x0F, Le16(2));
  ASSERT_EQ(block2.size(), 2u + 40);
  EXPECT_FLOAT_EQ(platform::ReadLeFloat(block2, 2), 100.0f);  // set point
  // Time 0 can stand for any moment here because the flow does not move.
  EXPECT_FLOAT_EQ(platform::ReadLeFloat(block2, 6), instrument().RunDataAt(0).flow);
}

}  // namespace
}  // namespace sim_test

namespace sim_test {
namespace {

// Handle() is also called directly with frames that never went through the cutter.
TEST(InstrumentFrameTest, MalformedRequestsAreIgnoredOrRefused) {
  sim::Instrument instrument(FixtureInstrument());
  Bytes shortLengthTooBig = ShortFrame(kAddress, 0x7F, Bytes{1, 2});
  // Byte 3 of a short frame is its data length. It now claims 9 bytes where only 2 are present.
  shortLengthTooBig[3] = 9;
  // The old CRC, the last two bytes, is cut off and a new one is computed. With the old one the
  // frame would be dropped for its CRC and the length check would never be reached.
  shortLengthTooBig = WithCrc(Bytes(shortLengthTooBig.begin(), shortLengthTooBig.end() - 2));
  Bytes longLengthTooSmall = LongFrame(kAddress, 0x01, Le16(10));
  // Byte 4 starts the length of a long frame. It now says 1 although the file id takes 2 bytes,
  // and the CRC is renewed on the next line for the same reason as above.
  longLengthTooSmall[4] = 1;
  longLengthTooSmall = WithCrc(Bytes(longLengthTooSmall.begin(), longLengthTooSmall.end() - 2));
  Bytes badCrc = ShortFrame(kAddress, 0x7F);
  badCrc.back() ^= 1;
  struct Case {
    const char* name;
    Bytes frame;
    Bytes reply;
  };
  // A frame that is damaged or whose length does not fit gets no reply, while an intact frame that
  // lacks its argument gets exception 3. The standard function has five bytes plus the CRC, one
  // short of the usual eight.
  const Case cases[] = {
      {"empty", {}, {}},
      {"three bytes", {kAddress, 0x65, 0x7F}, {}},
      {"bad CRC", badCrc, {}},
      {"0x65 length past the frame", shortLengthTooBig, {}},
      {"0x66 length short of the frame", longLengthTooSmall, {}},
      {"standard function of 7 bytes", WithCrc({kAddress, 3, 0, 0, 0}), {}},
      {"file read without file id", LongFrame(kAddress, 0x01), ExceptionFrame(kAddress, 0x66, 3)},
      {"file write without record", LongFrame(kAddress, 0x02, Le16(9)),
       ExceptionFrame(kAddress, 0x66, 3)},
      {"history without kind", LongFrame(kAddress, 0x20, Le16(0)),
       ExceptionFrame(kAddress, 0x66, 3)},
      {"A/D without selector", LongFrame(kAddress, 0x21), ExceptionFrame(kAddress, 0x66, 3)},
      {"keyed block without key", LongFrame(kAddress, 0x0F), ExceptionFrame(kAddress, 0x66, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(instrument.Handle(c.frame, platform::Now()).frame, c.reply);
  }
}

// The fast history: samples at its own period whatever file 6 asks for (below the 20 ms
// minimum too), and the flow it carries follows register 4 with the configured lag.
TEST(InstrumentFrameTest, FastHistorySamplesAtItsOwnPeriodAndFollowsTheOutput) {
  sim::InstrumentConfig config = FixtureInstrument();
  config.historyPeriodMicros = 1000;
  config.loop.fullScaleFlow = 1000;
  config.loop.timeConstantSeconds = 0.001;
  sim::Instrument instrument(config);
  // Handle() takes the time as an argument, so the test passes in a moment 50 ms later instead of
  // sleeping, and the number of samples does not depend on the machine.
  const std::int64_t start = platform::Now();
  instrument.Handle(ModbusFrame(kAddress, 6, 4, 32760), start);  // half the output
  const Bytes history = ReplyData(
      instrument.Handle(LongFrame(kAddress, 0x20, Concat(Le16(0), Le16(2))), start + 50'000).frame);
  ASSERT_GE(history.size(), 2u);
  const std::size_t values = (history.size() - 2) / 4;
  // 50 ms at 1 ms a sample is 50 values. One more or less is allowed for the samples at the two
  // ends.
  EXPECT_GE(values, 49u) << "one sample a millisecond";
  EXPECT_LE(values, 51u);
  // Fifty time constants after the step the flow has settled at half of full scale.
  EXPECT_NEAR(platform::ReadLeFloat(history, 2 + 4 * (values - 1)), 500.0, 0.5);
}

}  // namespace
}  // namespace sim_test
