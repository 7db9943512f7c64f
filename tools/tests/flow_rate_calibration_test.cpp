#include "tools/flow_rate_calibration.h"

#include <gtest/gtest.h>

#include <cstring>

#include "config/config_file_error.h"
#include "config/linearization_table.h"
#include "platform/byte_codec.h"
#include "toolkit/id_exception.h"
#include "tools/flow_unit_table.h"

namespace {

std::span<const std::uint8_t> Payload(const FlashFileRecordPtr& r) {
  return {FileRecordPayload(r.get()), FileRecordPayloadBytes(r.get())};
}

TEST(FlowRateCalibration, StoredPointsMergeCloseOnesAndStartAtTheOrigin) {
  struct Case {
    std::vector<float> deltaTs;
    std::vector<float> stored;
  } cases[] = {
      {{1.03f, 1.00f, 1.01f}, {0.0f, 1.005f, 1.03f}},
      {{5.0f}, {0.0f, 5.0f}},
      {{0.0f, 2.0f}, {0.0f, 2.0f}},
  };
  for (const Case& c : cases) {
    std::vector<CalibrationPoint> points;
    for (float d : c.deltaTs) points.push_back({d, d * 10, 7.0f});
    const std::vector<CalibrationPoint> stored = StoredCalibrationPoints(points);
    ASSERT_EQ(stored.size(), c.stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
      EXPECT_NEAR(stored[i].deltaT, c.stored[i], 1e-5);
      EXPECT_NEAR(stored[i].flowRate, c.stored[i] * 10, 1e-4);
      EXPECT_FLOAT_EQ(stored[i].travelTime, 7.0f);
    }
  }
}

TEST(FlowRateCalibration, NegativeDeltaTTurnsThePointRound) {
  FlowRateCalibration cal;
  cal.SetReferenceTravelTime(55.5f);
  cal.AddPoint(4, 20);
  cal.AddPoint(-3, 10);
  ASSERT_EQ(cal.Points().size(), 2u);
  EXPECT_FLOAT_EQ(cal.Points()[0].deltaT, 3);
  EXPECT_FLOAT_EQ(cal.Points()[0].flowRate, -10);
  EXPECT_FLOAT_EQ(cal.Points()[0].travelTime, 55.5f);
  EXPECT_FALSE(cal.TravelTimeChanged(56.0f));
  EXPECT_TRUE(cal.TravelTimeChanged(57.0f));
}

TEST(FlowRateCalibration, RecordHoldsUnitPointsAndAverageTravelTime) {
  const std::vector<CalibrationPoint> points{{2, 20, 10}, {4, 40, 20}};
  const FlashFileRecordPtr record = BuildLinearizationRecord(points, 1);
  ASSERT_TRUE(IsValidFileRecord(record));
  EXPECT_EQ(record->FileId(), 11);
  const auto payload = Payload(record);
  ASSERT_EQ(payload.size(), 3 * 8 + 76u);  // origin point added
  EXPECT_STREQ(reinterpret_cast<const char*>(payload.data()), "GPM");
  EXPECT_EQ(platform::ReadLe16(payload, 64), 3);
  EXPECT_FLOAT_EQ(platform::ReadLeFloat(payload, 68), (10 + 10 + 20) / 3.0f);
  EXPECT_FLOAT_EQ(platform::ReadLeFloat(payload, 72), static_cast<float>(1.0 / 60));
  EXPECT_FLOAT_EQ(platform::ReadLeFloat(payload, 76 + 8), 2);
  EXPECT_FLOAT_EQ(platform::ReadLeFloat(payload, 80 + 16), 40);

  FlowRateCalibration loaded;
  std::size_t row = 9;
  ASSERT_TRUE(loaded.Load(payload, row));
  EXPECT_EQ(row, 1u);
  EXPECT_EQ(loaded.Points().size(), 3u);

  EXPECT_EQ(FileRecordPayloadBytes(BuildLinearizationRecord({}, 0).get()), 0u);
}

TEST(FlowRateCalibration, RecordLimitIs1014StoredPoints) {
  for (std::size_t count : {1013u, 1014u}) {
    std::vector<CalibrationPoint> points;
    for (std::size_t i = 0; i < count; ++i) points.push_back({1.0f + 0.05f * i, 1, 1});
    if (count == 1013) {
      EXPECT_TRUE(IsValidFileRecord(BuildLinearizationRecord(points, 0)));  // 1014 with the origin
    } else {
      try {
        BuildLinearizationRecord(points, 0);
        ADD_FAILURE() << "1015 stored points built";
      } catch (const IdException& e) {
        EXPECT_EQ(e.TextId(), 18300u);
      }
    }
  }
}

TEST(FlowRateCalibration, LoadIsBoundedByThePayload) {
  std::vector<std::uint8_t> payload(76 + 8 * 2, 0);
  std::memset(payload.data(), 'x', 16);   // a unit name without its NUL
  platform::WriteLe16(payload, 64, 500);  // claims more points than the payload holds
  FlowRateCalibration cal;
  std::size_t row = 3;
  ASSERT_TRUE(cal.Load(payload, row));
  EXPECT_EQ(cal.Points().size(), 2u);
  EXPECT_EQ(row, 0u);
  payload.resize(76);
  EXPECT_FALSE(cal.Load(payload, row));
}

TEST(FlowUnitTable, NormalisationFixesNameAndFactor) {
  struct Case {
    const char* name;
    float factor;
    const char* wantName;
    float wantFactor;
    bool changed;
  } cases[] = {
      {"gpm", 1.0f, "GPS", 1.0f, true},
      {"GPM", 1.0f, "GPM", static_cast<float>(1.0 / 60), true},
      {"l/m", static_cast<float>(0.2641720524 / 60), "l/m", static_cast<float>(0.2641720524 / 60),
       false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> payload(76, 0);
    std::memcpy(payload.data(), c.name, std::strlen(c.name));
    platform::WriteLeFloat(payload, 72, c.factor);
    EXPECT_EQ(NormalizeLinearizationUnits(payload), c.changed) << c.name;
    EXPECT_STREQ(reinterpret_cast<const char*>(payload.data()), c.wantName);
    EXPECT_FLOAT_EQ(platform::ReadLeFloat(payload, 72), c.wantFactor);
  }
  EXPECT_THROW(GetUnitFactor(6), std::out_of_range);
}

TEST(FlowRateCalibration, CsvWritesTravelTimeOnTheFirstLineAndReadsBack) {
  const std::vector<CalibrationPoint> points{{1.5f, 2.25f, 33.125f}, {3, 4, 99}};
  const std::string text = FormatCalibrationCsv(points);
  EXPECT_EQ(text, "DeltaT,FlowRate,TravelT\n1.5,2.25,33.125\n3,4\n");
  const std::vector<CalibrationPoint> back = ParseCalibrationCsv(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_FLOAT_EQ(back[1].travelTime, 33.125f);
}

TEST(FlowRateCalibration, DamagedCsvFilesAreRefused) {
  for (const char* text :
       {"", "DeltaT,FlowRate\n", "DeltaT,FlowRate\n1,2\n", "Delta,Flow\n1,2\n3,4\n",
        "DeltaT,FlowRate\n1,2\n3\n", "DeltaT,FlowRate,TravelT\n1,2\n3,4\n",
        "DeltaT,FlowRate\n1,nan\n3,4\n"}) {
    EXPECT_THROW(ParseCalibrationCsv(text), ConfigFileError) << text;
  }
}

}  // namespace
