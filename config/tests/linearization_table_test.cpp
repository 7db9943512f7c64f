/*
 * Checks how linearization tables are read, first as text given to ParseLinearizationCsv and then
 * as files given to CXmlConfigFile::ImportFile. The text tests mostly go through Parse, which
 * turns a ConfigFileError into an empty result plus its message, so accepted and rejected input
 * can share one list of cases. The import tests write real files through their fixture and read
 * the stored record back at fixed payload offsets. Both groups hold a malformed table to the same
 * kInvalid text.
 */
#include "config/linearization_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/config_file_error.h"
#include "config/xml_config_file.h"
#include "platform/tests/support/temp_dir.h"
#include "support/german_locale.h"
#include "support/known_configuration.h"

namespace {

constexpr const char* kInvalid = "Invalid Linearization table";

// Line i holds i + 0.5 and 10 * i, so Points(2) gives "0.5,0" and "1.5,10". The last point of a
// table therefore follows from its count alone.
std::string Points(std::size_t count, const char* lineEnd = "\n") {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += std::to_string(i) + ".5," + std::to_string(10 * i) + lineEnd;
  }
  return text;
}

// The table, or the error text.
std::optional<LinearizationTable> Parse(const std::string& text, std::string* error = nullptr) {
  // Only ConfigFileError is caught; an exception of another type leaves Parse and fails the test.
  // On success the caller's error text is left untouched.
  try {
    return ParseLinearizationCsv(text);
  } catch (const ConfigFileError& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

TEST(LinearizationTable, HeaderMustBeOneOfTheTwoForms) {
  struct Case {
    std::string header;
    bool accepted;
    bool travelTime;
  };
  const std::vector<Case> cases = {
      {"DeltaT,FlowRate", true, false},
      {"deltat,flowrate", true, false},
      {"DeltaT,FlowRate\r", true, false},
      {"DELTAT,FLOWRATE,TRAVELT", true, true},
      {"DeltaT,FlowRate,TravelT\r", true, true},
      {"DeltaT, FlowRate", false, false},
      {"DeltaT,FlowRate ", false, false},
      {" DeltaT,FlowRate", false, false},
      {"DeltaT;FlowRate", false, false},
      {"DeltaT,FlowRate,Travel", false, false},
      {"1,2", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::string error;
    // The 7 must become the travel time under a three-column header and be ignored under a
    // two-column one. The second line has no third value, which has to be accepted under both
    // headers.
    const std::optional<LinearizationTable> table = Parse(c.header + "\n1,2,7\n3,4\n", &error);
    ASSERT_EQ(table.has_value(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(error, kInvalid);
      continue;
    }
    EXPECT_EQ(table->travelTime, c.travelTime ? 7.0f : 0.0f);
    EXPECT_EQ(table->points.size(), 2u);
  }
}

TEST(LinearizationTable, PointLinesReadTwoNumbersAroundAnySeparator) {
  struct Case {
    std::string line;
    std::optional<std::pair<float, float>> point;  // nothing: the file is invalid
  };
  // A character that could begin a number may not serve as the separator. Otherwise "1.5 20" would
  // read as 1.5 and 0, and "1.5 -20" would lose its sign. 1e39 is a valid double but lies beyond
  // the largest 32-bit float, about 3.4e38.
  const std::vector<Case> cases = {
      {"1.5;20", {{1.5f, 20.0f}}},
      {"  1.5  ,  20  ", {{1.5f, 20.0f}}},
      {"1.5\t|\t20", {{1.5f, 20.0f}}},
      {"-1e-3,+4", {{-1e-3f, 4.0f}}},
      {"1.5,20,99", {{1.5f, 20.0f}}},      // a third value is ignored
      {"1.5,20 litres", {{1.5f, 20.0f}}},  // so is anything after the last value
      {"1,5;20", {{1.0f, 5.0f}}},          // a decimal comma is a separator
      {"1.5", std::nullopt},
      {"1.5,", std::nullopt},
      {"1.5 20", std::nullopt},  // '2' would be the separator
      {"1.5\t20", std::nullopt},
      {"1.5 -20", std::nullopt},  // '-' would be the separator
      {"1.5,.5", {{1.5f, 0.5f}}},
      {"x,1", std::nullopt},
      {"1.5,x", std::nullopt},
      {"inf,1", std::nullopt},
      {"1,nan", std::nullopt},
      {"1e39,1", std::nullopt},
      {"+-1,1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    // The good line in front makes the line under test points[1], and gives an accepted table the
    // two points it needs.
    const std::optional<LinearizationTable> table =
        Parse("DeltaT,FlowRate\n0,0\n" + c.line + "\n", &error);
    if (!c.point) {
      EXPECT_EQ(error, kInvalid);
      continue;
    }
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->points.size(), 2u);
    EXPECT_EQ(table->points[1].deltaT, c.point->first);
    EXPECT_EQ(table->points[1].flowRate, c.point->second);
  }
}

TEST(LinearizationTable, EmptyLinesAreSkippedAndWindowsLineEndsRead) {
  const std::optional<LinearizationTable> table =
      Parse("DeltaT,FlowRate\r\n\r\n1,2\r\n   \r\n\t\n3,4\r\n\r\n");
  ASSERT_TRUE(table);
  ASSERT_EQ(table->points.size(), 2u);
  EXPECT_EQ(table->points[1].deltaT, 3.0f);
  EXPECT_EQ(table->points[1].flowRate, 4.0f) << "no point repeated for the empty lines";
}

TEST(LinearizationTable, TravelTimeComesFromTheFirstPointLineOnly) {
  // The 6 on the second line and the 9 on the third are surplus values: they neither replace 3.25
  // nor spoil their lines.
  const std::optional<LinearizationTable> table =
      Parse("DeltaT,FlowRate,TravelT\n1,2,3.25\n4,5,6\n7;8;9\n");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->travelTime, 3.25f);
  ASSERT_EQ(table->points.size(), 3u);
  EXPECT_EQ(table->points[2].flowRate, 8.0f);

  std::string error;
  // With a TravelT header the third value is required on the first point line; its absence rejects
  // the table instead of giving a travel time of 0.
  EXPECT_FALSE(Parse("DeltaT,FlowRate,TravelT\n1,2\n4,5\n", &error))
      << "the travel time is missing";
  EXPECT_EQ(error, kInvalid);
  EXPECT_FALSE(Parse("DeltaT,FlowRate,TravelT\n1,2,1e300\n4,5\n", &error)) << "no 32-bit float";
}

class LinearizationImportTest : public ::testing::Test {
 protected:
  // Each call writes a new file, table1.csv, then table2.csv and so on, so one test can use
  // several without overwriting an earlier one.
  std::filesystem::path Write(const std::string& bytes) {
    const std::filesystem::path path = dir_ / ("table" + std::to_string(++files_) + ".csv");
    WriteFileBytes(path, bytes);
    return path;
  }

  TempDir dir_;
  int files_ = 0;
};

TEST_F(LinearizationImportTest, PointCountsFromTwoToAThousand) {
  struct Case {
    std::size_t points;
    bool accepted;
  };
  // Both limits are tested from both sides: 1 and 2 points at the lower end, 1000 and 1001 at the
  // upper.
  for (const Case& c :
       std::vector<Case>{{0, false}, {1, false}, {2, true}, {1000, true}, {1001, false}}) {
    SCOPED_TRACE(c.points);
    // A new file object for each count, so a refused import can be shown to leave the slot empty
    // rather than holding the previous table.
    CXmlConfigFile file;
    const std::filesystem::path path = Write("DeltaT,FlowRate\r\n" + Points(c.points, "\r\n"));
    if (!c.accepted) {
      try {
        file.ImportFile(kLinearTableFileId, path);
        ADD_FAILURE() << "accepted";
      } catch (const ConfigFileError& error) {
        EXPECT_STREQ(error.what(), kInvalid);
      }
      EXPECT_FALSE(file.GetRecord(kLinearTableFileId));
      continue;
    }
    file.ImportFile(kLinearTableFileId, path);
    const FlashFileRecordPtr record = file.GetRecord(kLinearTableFileId);
    ASSERT_TRUE(IsValidFileRecord(record.get()));
    EXPECT_EQ(record->FileId(), 11);
    EXPECT_EQ(record->Version(), 1);
    // The payload is a 76-byte head and 8 bytes for each point: 92 bytes for 2 points, 8076 for
    // 1000.
    ASSERT_EQ(FileRecordPayloadBytes(record.get()), 76 + 8 * c.points);
    const std::span<const std::uint8_t> payload(FileRecordPayload(record.get()), 76 + 8 * c.points);
    // The head is 64 zero bytes, the point count as a 16-bit number at 64, a zero 16-bit number at
    // 66, the travel time as a float at 68 and four zero bytes at 72. Points follow from 76,
    // deltaT before flowRate.
    EXPECT_EQ(std::count(payload.begin(), payload.begin() + 64, 0), 64);
    EXPECT_EQ(platform::ReadLe16(payload, 64), c.points);
    EXPECT_EQ(platform::ReadLe16(payload, 66), 0);
    EXPECT_EQ(platform::ReadLeFloat(payload, 68), 0.0f);
    EXPECT_EQ(std::count(payload.begin() + 72, payload.begin() + 76, 0), 4);
    // With 1000 points last is 999, so the floats at 8068 and 8072 must be 999.5 and 9990.
    const std::size_t last = c.points - 1;
    EXPECT_EQ(platform::ReadLeFloat(payload, 76 + 8 * last), last + 0.5f);
    EXPECT_EQ(platform::ReadLeFloat(payload, 80 + 8 * last), 10.0f * last);
  }
}

TEST_F(LinearizationImportTest, TravelTimeLandsInTheRecord) {
  CXmlConfigFile file;
  file.ImportFile(kLinearTableFileId, Write("DeltaT,FlowRate,TravelT\n-2.5,100,81.75\n2.5,200\n"));
  const FlashFileRecordPtr record = file.GetRecord(kLinearTableFileId);
  const std::span<const std::uint8_t> payload(FileRecordPayload(record.get()), 92);
  EXPECT_EQ(platform::ReadLeFloat(payload, 68), 81.75f);
  EXPECT_EQ(platform::ReadLeFloat(payload, 76), -2.5f);
  EXPECT_EQ(platform::ReadLeFloat(payload, 80), 100.0f);
  EXPECT_EQ(platform::ReadLeFloat(payload, 84), 2.5f);
  EXPECT_EQ(platform::ReadLeFloat(payload, 88), 200.0f);
}

TEST_F(LinearizationImportTest, ErrorsLeaveEverySlotAsItWas) {
  struct Case {
    int fileId;
    // A function rather than a path, so that a case's file is written only when its turn comes.
    std::function<std::filesystem::path()> path;
    const char* error;
  };
  // Ids 12 and 10 get a well-formed table, so the refusal can only come from the id. An empty file
  // counts as one that cannot be opened, whereas empty text given to the parser is an invalid
  // table.
  const std::vector<Case> cases = {
      {12, [&] { return Write("DeltaT,FlowRate\n1,2\n3,4\n"); },
       "Transmit waveform may not be loaded in the .xml group"},
      {10, [&] { return Write("DeltaT,FlowRate\n1,2\n3,4\n"); }, "Unable to load file"},
      {11, [&] { return dir_ / "absent.csv"; }, "Unable to open external file"},
      {11, [&] { return Write(""); }, "Unable to open external file"},
      {11, [&] { return Write("DeltaT,FlowRate\n1,2\nnot a point\n3,4\n"); }, kInvalid},
  };
  CXmlConfigFile file;
  file.ImportFile(kLinearTableFileId, Write("DeltaT,FlowRate\n1,2\n3,4\n"));
  file.GetSysParam()[2] = 9;
  // Kept to compare pointers after each failure: the slot must still hold the same record object,
  // not merely an equal one.
  const FlashFileRecordPtr table = file.GetRecord(kLinearTableFileId);
  const FlashFileRecordPtr sysParam = file.GetRecord(10);
  for (const Case& c : cases) {
    try {
      file.ImportFile(c.fileId, c.path());
      ADD_FAILURE() << "no error for " << c.error;
    } catch (const ConfigFileError& error) {
      const std::string message = error.what();
      // Only the first line is compared. A message without a line break is taken whole, because
      // find then gives npos.
      EXPECT_EQ(message.substr(0, message.find('\n')), c.error);  // then the file and why
    }
    EXPECT_EQ(file.GetRecord(kLinearTableFileId), table);
    EXPECT_EQ(file.GetRecord(10), sysParam);
  }
}

TEST(LinearizationTable, TextCutAtEveryOffsetGivesAPrefixOrTheError) {
  const std::string full =
      "DeltaT,FlowRate,TravelT\r\n-12.25,0.5,80\r\n\r\n0,100\r\n12.25;2000.75\r\n";
  const LinearizationTable whole = ParseLinearizationCsv(full);
  // The loop includes size 0 and the full length, so the empty text and the uncut one are tested
  // too.
  for (std::size_t size = 0; size <= full.size(); ++size) {
    std::string error;
    const std::optional<LinearizationTable> table = Parse(full.substr(0, size), &error);
    if (!table) {
      EXPECT_EQ(error, kInvalid) << size;
      continue;
    }
    ASSERT_LE(table->points.size(), whole.points.size());
    // Every point but a cut last one is the full table's.
    for (std::size_t i = 0; i + 1 < table->points.size(); ++i) {
      // The last point is left out because a cut number can still be a number: text ending at
      // "12.25;20" gives a flow rate of 20 instead of 2000.75.
      EXPECT_EQ(table->points[i].deltaT, whole.points[i].deltaT) << size;
      EXPECT_EQ(table->points[i].flowRate, whole.points[i].flowRate) << size;
    }
  }
}

TEST(LinearizationTable, NumbersIgnoreAGermanProcessLocale) {
  // German uses a decimal comma. A conversion that followed the locale would stop at the point in
  // "1.5,20.25" and could take it for the separator, giving 1 and 5.
  GermanLocale german;
  if (!german.Active()) GTEST_SKIP() << "no German locale installed";
  const std::optional<LinearizationTable> table =
      Parse("DeltaT,FlowRate,TravelT\n1.5,20.25,3.5\n2.5,30\n");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->travelTime, 3.5f);
  EXPECT_EQ(table->points[0].deltaT, 1.5f);
  EXPECT_EQ(table->points[0].flowRate, 20.25f);
}

}  // namespace
