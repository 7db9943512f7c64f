// The ".qmi" profile as the station reads it, and the records the run builds from it.
#include "tools/manufacturing_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/byte_codec.h"
#include "tools/manufacturing_run.h"
#include "tools/self_test_record.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own for profiles. The process id in its name keeps test programs
// running at the same time apart, and TearDown removes the folder with everything in it.
class ManufacturingProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quorin-qmi-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& text, const std::string& name = "station.qmi") {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned. Writing to the same name again replaces the earlier profile.
    std::ofstream(dir_ / name) << text;
    // The path includes the folder, which the reader needs: it refuses a bare file name and looks
    // for the files a profile names in the profile's own folder.
    return (dir_ / name).string();
  }

  fs::path dir_;
};

TEST_F(ManufacturingProfileTest, FieldsDefaultsAndFolder) {
  // Section and key names match whatever their case, blanks around the equals sign are dropped and
  // so are the quotes around a value. The keys left out take the defaults checked below.
  const ManufacturingProfileRead read = ReadManufacturingProfile(
      Write("[quorinsoftware]\nfile = app.qcf\n[QuorinConfiguration]\nFILE=\"cfg.xml\"\n"));
  ASSERT_TRUE(read.profile) << read.error;
  EXPECT_EQ(read.profile->partNumber, "N/A");
  EXPECT_EQ(read.profile->software.softwareFile, (dir_ / "app.qcf").string());
  EXPECT_EQ(read.profile->software.baudRate, 19200);
  EXPECT_EQ(read.profile->software.verify, 1);
  EXPECT_EQ(read.profile->software.eraseConfiguration, 1);
  EXPECT_EQ(read.profile->configurationFile, (dir_ / "cfg.xml").string());
  EXPECT_TRUE(read.profile->points.empty());

  const ManufacturingProfileRead none = ReadManufacturingProfile(Write("[QuorinFeatures]\n"));
  ASSERT_TRUE(none.profile);
  EXPECT_EQ(none.profile->configurationFile, "");  // no configuration to download
  // A file name that is not given stays empty and is not joined to the folder, so emptiness can
  // stand for nothing to download.
  EXPECT_EQ(none.profile->software.softwareFile, "");
}

TEST_F(ManufacturingProfileTest, PointsFromTheSixLists) {
  // Commas, blanks and tabs all separate numbers, and a run of them counts as one: "40,,41" is two
  // values, not three. A semicolon starts a comment, and a number may carry a plus sign.
  const ManufacturingProfileRead read = ReadManufacturingProfile(Write(
      "[PerformanceTest]\nRxDelay = 10, 20 ; the two delays\nRxGain=3\t4\nTxSignalDivisor=258 2\n"
      "ExpectedSigStrMin=40,,41\nExpectedSigStrMax=90 , 91\nA2dExpectedMin=-5 +200\n"));
  ASSERT_TRUE(read.profile) << read.error;
  ASSERT_EQ(read.profile->points.size(), 2u);
  // The n-th numbers of the six lists make up the n-th point. The leading 39 comes from none of
  // the lists. The divisor 258 is kept whole here, although only its low byte goes into the
  // payload.
  EXPECT_EQ(read.profile->points[0], (PerformancePoint{39, 10, 3, 258, 40, 90, -5}));
  EXPECT_EQ(read.profile->points[1], (PerformancePoint{39, 20, 4, 2, 41, 91, 200}));
}

TEST_F(ManufacturingProfileTest, BadProfilesAreRefused) {
  struct Case {
    const char* name;
    std::string path;
    std::string error;  // empty: the error names the list and the token
  };
  // The RxDelay list is absent here, so each case can supply its own or leave it out.
  const std::string lists =
      "RxGain=1\nTxSignalDivisor=1\nExpectedSigStrMin=1\n"
      "ExpectedSigStrMax=1\nA2dExpectedMin=1\n";
  // The whole table is built before the first profile is read, so each written profile needs its
  // own file name; under a shared name the last one would replace the others.
  const Case cases[] = {
      {"empty path", "", kInvalidProfileText},
      {"no such file", (dir_ / "absent.qmi").string(), kInvalidProfileText},
      {"no folder", "station.qmi", kInvalidProfileText},
      {"lists of unequal length", Write("[PerformanceTest]\nRxDelay=1 2\n" + lists, "a.qmi"),
       kInvalidProfileText},
      {"one list missing", Write("[PerformanceTest]\n" + lists, "b.qmi"), kInvalidProfileText},
      {"not a number", Write("[PerformanceTest]\nRxDelay=1x\n" + lists, "c.qmi"), ""},
      {"negative in a 16-bit list", Write("[PerformanceTest]\nRxDelay=-1\n" + lists, "d.qmi"), ""},
      {"above 16 bits", Write("[PerformanceTest]\nRxDelay=65536\n" + lists, "e.qmi"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ManufacturingProfileRead read = ReadManufacturingProfile(c.path);
    EXPECT_FALSE(read.profile);
    if (!c.error.empty()) {
      EXPECT_EQ(read.error, c.error);
    } else {
      // The prefix ends at the opening quote, so the list's name is checked but not the wording
      // after the token.
      EXPECT_TRUE(read.error.starts_with("[PerformanceTest] RxDelay: '")) << read.error;
    }
  }
}

TEST_F(ManufacturingProfileTest, LongValuesAreCut) {
  std::string ones;
  for (int i = 0; i < 200; ++i) ones += "1 ";  // 400 characters: whole
  const std::string part(400, 'P');
  // The 7 lies past the 511 characters a list is read with: not one of RxDelay's numbers,
  // so the six lists agree at 200 points.
  std::string text = "[QuorinFeatures]\nPartNumber=" + part +
                     "\n[PerformanceTest]\nRxDelay=" + ones + std::string(200, ' ') + "7\n";
  for (const char* key :
       {"RxGain", "TxSignalDivisor", "ExpectedSigStrMin", "ExpectedSigStrMax", "A2dExpectedMin"})
    text += std::string(key) + "=" + ones + "\n";
  const ManufacturingProfileRead read = ReadManufacturingProfile(Write(text));
  ASSERT_TRUE(read.profile) << read.error;
  // An overlong part number is shortened to 259 characters and does not make the profile invalid;
  // a list has its own, larger limit.
  EXPECT_EQ(read.profile->partNumber, part.substr(0, 259));
  EXPECT_EQ(read.profile->points.size(), 200u);
}

TEST(ManufacturingRecords, SysAuxPayloadOfAPoint) {
  const PerformancePoint point{39, 0x1234, 0x0506, 0x0A0B, 40, 90, 100};
  const std::array<std::uint8_t, 40> payload = SysAuxPayload(&point);
  // The payload's order differs from the struct's: the gain is at offset 2 and the delay at offset
  // 4, both low byte first.
  EXPECT_EQ(platform::ReadLe16(payload, 0), 39);
  EXPECT_EQ(platform::ReadLe16(payload, 2), 0x0506);
  EXPECT_EQ(platform::ReadLe16(payload, 4), 0x1234);
  EXPECT_EQ(payload[6], 0x0B);
  // Starting at byte 7 also proves that the high byte of the divisor, 0x0A, is dropped and does
  // not spill into the next byte.
  EXPECT_TRUE(std::all_of(payload.begin() + 7, payload.end(), [](auto b) { return b == 0; }));
  // Without a point the payload is all zeros, which is how the run leaves file 4 after the last
  // point.
  const std::array<std::uint8_t, 40> cleared = SysAuxPayload(nullptr);
  EXPECT_TRUE(std::all_of(cleared.begin(), cleared.end(), [](auto b) { return b == 0; }));
}

TEST(ManufacturingRecords, A2dFigureTakesTheWeakerSideOfTheWeakerChannel) {
  const std::vector<std::int16_t> up = {10, -300, 200, 5000};
  const std::vector<std::int16_t> down = {-150, 400, 0, -9000};
  // The two sides are the peaks above and below zero among the first three samples. The fourth
  // samples lie past the count; taking them in would give up min(5000, 300) and down min(400,
  // 9000), hence 300 instead of 150.
  EXPECT_EQ(A2dFigure(up, down, 3), 150);  // up min(200, 300); down min(400, 150)
  EXPECT_EQ(A2dFigure(up, {}, 3), std::nullopt);
  EXPECT_EQ(A2dFigure(up, down, 5), std::nullopt);  // fewer samples than counted
  EXPECT_EQ(A2dFigure(up, down, 0), std::nullopt);
}

TEST(ManufacturingRecords, MergedPerformanceResultIsJudgedByTheSelfTestRows) {
  std::array<std::uint8_t, kSelfTestRecordBytes> record{};
  const PerformancePoint point{39, 1, 1, 1, 40, 90, 0};
  // The merge writes the reading and the point's minimum straight into the raw record, so the
  // ordinary self-test evaluation can judge the performance row without a rule of its own.
  MergePerformanceResult(record, PerformanceReading{55.0, 0x21}, point);
  EXPECT_EQ(platform::ReadLe16(record, 4) & kSelfTestPerformance, kSelfTestPerformance);
  EXPECT_EQ(platform::ReadLeFloat(record, 24), 55.0f);
  EXPECT_EQ(platform::ReadLeFloat(record, 28), 40.0f);
  EXPECT_EQ(platform::ReadLe32(record, 32) & 1u, 1u);
  EXPECT_EQ(platform::ReadLe32(record, 36), 0x21u);
  EXPECT_EQ(EvaluateSelfTest(record).front().comments, "Sig Str = 55.0 (Expected Min = 40.0)");
  // A code from a reading that failed fails the row.
  MergePerformanceResult(record, PerformanceReading{-3, 0x10000000}, point);
  // The second merge went into the same record, so the row has to follow the latest reading and
  // keep nothing of the earlier pass.
  EXPECT_FALSE(EvaluateSelfTest(record).front().pass);
}

TEST(ManufacturingRecords, OneRuleTellsModulesApart) {
  std::array<std::uint8_t, 52> a{}, b{};
  a[16] = 0x2A;
  a[20] = 0x01;
  b = a;
  // Two reads of one module may differ outside the identity, so a change here must not make it
  // look like another module.
  b[30] = 0x77;  // past the 8 identity bytes
  EXPECT_TRUE(IsSameModule(UnitInfo(a), UnitInfo(b)));
  b[23] = 0x04;  // the revision byte
  EXPECT_FALSE(IsSameModule(UnitInfo(a), UnitInfo(b)));
  EXPECT_TRUE(NamesModule(UnitInfo(a)));
  // A default unit information names no module, which keeps "nothing read yet" apart from a real
  // module.
  EXPECT_FALSE(NamesModule(UnitInfo()));
}

}  // namespace
