// Decoding high-speed logs: whole values become lines, a cut-off value is dropped, and a
// log that cannot be read or a text file that cannot be written is reported.
#include "app/high_speed_log_decoder.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstdio>
#include <fstream>

#include "support/logger_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string LogBytes(const std::vector<float>& values, std::size_t extraBytes = 0) {
  std::string bytes;
  for (const float value : values) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b) bytes += static_cast<char>(bits >> (8 * b));
  }
  bytes.append(extraBytes, '\x7F');
  return bytes;
}

class HighSpeedLogDecoderTest : public testing::Test {
 protected:
  fs::path WriteLog(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_.Path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  TestFolder folder_{"high-speed-log-decoder-test"};
};

TEST_F(HighSpeedLogDecoderTest, WritesOneLinePerWholeValueBesideTheLog) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  std::vector<float> many(1500);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<float>(i) + 0.25f;
  std::vector<std::string> manyLines;
  for (const float value : many) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);  // still the classic locale here
    manyLines.push_back(text);
  }

  // Decimal points, also under a German locale.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  for (const Case& c : {
           Case{"ten bytes", LogBytes({1.5f, -2.25e-7f}, 2), {"1.5", "-2.25e-07"}},
           Case{"empty", "", {}},
           Case{"past one block", LogBytes(many, 3), manyLines},
       }) {
    SCOPED_TRACE(c.name);
    const fs::path log = WriteLog("run.qhslog", c.bytes);
    ASSERT_EQ(DecodeHighSpeedLogFile(log.string()), HighSpeedDecodeResult::kDone);
    EXPECT_EQ(FileLines(folder_.Path() / "run.qhslog.csv"), c.lines);
  }
  std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(HighSpeedLogDecoderTest, ReportsWhatCannotBeOpened) {
  EXPECT_EQ(DecodeHighSpeedLogFile((folder_.Path() / "missing.qhslog").string()),
            HighSpeedDecodeResult::kInputFailed);
  // A folder stands where the text file would go.
  const fs::path log = WriteLog("busy.qhslog", LogBytes({1.0f}));
  fs::create_directory(folder_.Path() / "busy.qhslog.csv");
  EXPECT_EQ(DecodeHighSpeedLogFile(log.string()), HighSpeedDecodeResult::kOutputFailed);
}

}  // namespace
