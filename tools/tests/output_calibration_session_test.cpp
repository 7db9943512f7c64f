// The output and aux input calibration against the simulated instrument over the serial
// line: its output wired back to its aux input, the calibration the session downloads
// must be what that wiring implies within its noise.
#include "tools/output_calibration_session.h"

#include <gtest/gtest.h>

#include "comm/unit_info.h"
#include "platform/byte_codec.h"
#include "sim/instrument.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"

namespace {

// Constructing this variable registers the environment before main runs, which GoogleTest needs;
// nothing reads it afterwards, and GoogleTest owns and deletes the object.
[[maybe_unused]] testing::Environment* const kRegistry =
    testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("tools-output-calibration"));

// The straight line from an output's raw value to the counts read on the aux input. The expected
// counts below come from it, so they follow the simulator if its offset or gain changes.
double Model(int raw) { return sim::kLoopBackOffset + sim::kLoopBackGain * raw; }

// Reads the record as the instrument holds it, not the session's copy. The payload starts 8 bytes
// in; a missing or too short record gives an empty vector, so callers check the size before they
// read words from it.
std::vector<std::uint8_t> StoredPayload(sim::Instrument& instrument) {
  const auto record = instrument.File(kHardwareConfigFileId);
  if (!record || record->size() < 8 + kHardwareConfigBytes) return {};
  return {record->begin() + 8, record->begin() + 8 + kHardwareConfigBytes};
}

// Fills the averager with readings taken at one output value. The first four of the 20 ticks only
// write the output, which gives the input time to follow; the other 16 are as many as the averager
// holds, so no reading from before the change counts.
void Collect(OutputCalibrationSession& session, int raw, SampleAverager& into) {
  into.Reset();
  for (int tick = 0; tick < 20; ++tick) {
    session.SetOutputRaw(raw);
    if (tick >= 4) into.Add(session.AuxInputCounts());
  }
}

TEST(OutputCalibrationSession, PwmWizardWithAuxInputDownloadsWhatTheLoopBackImplies) {
  ConnectedInstrument instrument(47);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  const std::vector<std::uint8_t> before = StoredPayload(instrument.Instrument());
  ASSERT_FALSE(before.empty());
  {
    // The session lives in its own block so that it is gone before the stored record is read back.
    OutputCalibrationSession session(instrument.Data(), CalibrationKind::kPwmOutput);
    session.LoadHardwareConfig();
    session.calibrateAuxInput = true;
    session.SetRangeIndex(3);  // 0-10 V
    const OutputEnds ends{427, 3371};
    session.SetEnds(ends);
    Collect(session, ends.minimum, session.lowSamples);
    Collect(session, ends.maximum, session.highSamples);
    const auto aux = AuxCalibrationFromOutput(session.lowSamples.Mean(), session.highSamples.Mean(),
                                              CalibratedOutput::kPwm);
    ASSERT_TRUE(aux);
    session.SetAuxCalibration(*aux, OutputCalibrationSession::ZeroClamp::kKeep);
    // The high end was collected last, so its raw value is still the one in the instrument's
    // output register.
    EXPECT_EQ(instrument.Instrument().HoldingRegister(6), 3371);
    ASSERT_TRUE(session.Finish());
  }
  const std::vector<std::uint8_t> after = StoredPayload(instrument.Instrument());
  ASSERT_EQ(after.size(), kHardwareConfigBytes);
  // Offsets 0 and 4 hold the aux minimum and maximum. For a PWM output these are the mean readings
  // at the two ends, cut to whole counts and not extrapolated, so the model is taken at 427 and
  // 3371. The words are signed because a minimum can lie below zero.
  EXPECT_NEAR(static_cast<std::int16_t>(platform::ReadLe16(after, 0)), Model(427), 3.5);
  EXPECT_NEAR(static_cast<std::int16_t>(platform::ReadLe16(after, 4)), Model(3371), 3.5);
  EXPECT_EQ(RangeIndexOfModeWord(platform::ReadLe16(after, 12)), 3);
  EXPECT_EQ(platform::ReadLe16(after, 14), 427);
  EXPECT_EQ(platform::ReadLe16(after, 16), 3371);
  // Everything the wizard does not own is kept as read.
  for (std::size_t offset : {6u, 8u, 10u, 18u, 20u, 22u, 24u, 26u, 28u, 40u, 44u})
    EXPECT_EQ(platform::ReadLe16(after, offset), platform::ReadLe16(before, offset)) << offset;
}

TEST(OutputCalibrationSession, AuxInputByLoopBackGivesTheCountsAtZeroAndFullScale) {
  ConnectedInstrument instrument(48);
  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  {
    OutputCalibrationSession session(instrument.Data(), CalibrationKind::kAuxInput);
    session.LoadHardwareConfig();
    session.inputSource = 2;
    Collect(session, kLoopBackLowRaw, session.lowSamples);
    Collect(session, kLoopBackHighRaw, session.highSamples);
    // Source 2 places the points at 2 V and 10 V, so the count at 0 V is low - (high - low) / 4.
    // An error in the low mean therefore grows by a quarter, and the offset gets a wider tolerance
    // than the maximum.
    const auto aux =
        AuxCalibrationFromPoints(session.lowSamples.Mean(), session.highSamples.Mean(), 2);
    ASSERT_TRUE(aux);
    session.SetAuxCalibration(*aux, OutputCalibrationSession::ZeroClamp::kSet);
    ASSERT_TRUE(session.Finish());
  }
  const std::vector<std::uint8_t> after = StoredPayload(instrument.Instrument());
  ASSERT_EQ(after.size(), kHardwareConfigBytes);
  // 2 V and 10 V extrapolated to 0 V: the model's offset.
  EXPECT_NEAR(static_cast<std::int16_t>(platform::ReadLe16(after, 0)), sim::kLoopBackOffset, 4.0);
  // kSet writes the zero clamp from the minimum. The two words agree only while the minimum is not
  // negative, as a negative one is clamped to 0.
  EXPECT_EQ(platform::ReadLe16(after, 2), platform::ReadLe16(after, 0));
  EXPECT_NEAR(platform::ReadLe16(after, 4), Model(4095), 3.5);
}

TEST(OutputCalibrationSession, WizardChoiceFollowsTheUnitInformation) {
  // Builds a unit information block with the fields that vary here: generation at 8, year at 12,
  // and at 14 the month times 100 plus the day, so 1121 is 21 November.
  auto unit = [](std::uint16_t generation, std::uint16_t year, std::uint16_t monthDay) {
    std::vector<std::uint8_t> bytes(52, 0);
    bytes[0] = 'Q';
    bytes[1] = 'R';
    bytes[2] = 'N';
    bytes[3] = 'E';
    platform::WriteLe16(bytes, 4, 11);
    platform::WriteLe16(bytes, 8, generation);
    platform::WriteLe16(bytes, 12, year);
    platform::WriteLe16(bytes, 14, monthDay);
    return UnitInfo(bytes);
  };
  EXPECT_EQ(ChooseCalibrationWizard(CalibrationKind::kPwmOutput, UnitInfo()),
            CalibrationWizardChoice::kNoCommunication);
  // The first generation is answered before the date matters.
  EXPECT_EQ(ChooseCalibrationWizard(CalibrationKind::kDacOutput, unit(1, 2000, 101)),
            CalibrationWizardChoice::kFirstGeneration);
  // This date and the next are one day apart and pin the first day on which the DAC wizard runs.
  EXPECT_EQ(ChooseCalibrationWizard(CalibrationKind::kDacOutput, unit(2, 2008, 1121)),
            CalibrationWizardChoice::kDacNotAvailable);
  EXPECT_EQ(ChooseCalibrationWizard(CalibrationKind::kDacOutput, unit(2, 2008, 1122)),
            CalibrationWizardChoice::kRun);
  // The date limit of the DAC does not apply to the aux input: a 2001 unit runs it.
  EXPECT_EQ(ChooseCalibrationWizard(CalibrationKind::kAuxInput, unit(2, 2001, 101)),
            CalibrationWizardChoice::kRun);
}

}  // namespace
