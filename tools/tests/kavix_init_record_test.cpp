#include "tools/kavix_init_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/byte_codec.h"

namespace {

std::vector<KavixRunPoint> SixPoints() {
  return {{64, 10}, {96, 20}, {128, 30}, {160, 40}, {192, 50}, {224, 60}};
}

std::uint32_t BitwiseCrc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
  }
  return ~crc;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits a CSV line on commas and reads each field as a number, independently of the
// writer's formatting.
std::vector<double> Fields(const std::string& line) {
  std::vector<double> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(std::stod(field));
  return fields;
}

TEST(KavixInitRecord, BuiltFromPoints) {
  const KavixInitRecord record = KavixInitRecord::FromPoints(SixPoints(), 46000.5);
  EXPECT_TRUE(record.Enabled());
  EXPECT_EQ(record.PointCount(), 6u);
  EXPECT_EQ(record.FirstOutputCode(), 64);
  EXPECT_FLOAT_EQ(record.FullScale(), 66.0f);
  EXPECT_FLOAT_EQ(record.OleDate(), 46000.5f);
  EXPECT_EQ(record.RelativeFlow(5), 59577) << "65535 / 1.1, truncated";
  EXPECT_EQ(record.RelativeFlow(0), 9929);
  EXPECT_NEAR(record.Flow(0), 10.0, 0.01);
  EXPECT_EQ(platform::ReadLe16(record.bytes(), 32 + 2 * 6), 0) << "rest is zero";
}

TEST(KavixInitRecord, RelativeFlowAboveFullScaleIsHeld) {
  // A falling run: the second point is more than 1.1 x the last one.
  const std::vector<KavixRunPoint> points = {{0, 10}, {32, 100}, {64, 50}};
  const KavixInitRecord record = KavixInitRecord::FromPoints(points, 0);
  EXPECT_EQ(record.RelativeFlow(1), 65535);
  EXPECT_EQ(record.RelativeFlow(2), 59577);
}

TEST(KavixInitRecord, PointCountIsBounded) {
  std::vector<KavixRunPoint> many;
  for (int i = 0; i < 200; ++i) many.push_back({static_cast<std::uint16_t>(32 * i), 1.0 + i});
  EXPECT_EQ(KavixInitRecord::FromPoints(many, 0).PointCount(), kKavixMaxPoints);

  KavixInitRecord::Bytes bytes{};
  platform::WriteLe16(bytes, 24, 0xFFFF);
  const KavixInitRecord hostile(bytes);
  EXPECT_EQ(hostile.PointCount(), kKavixMaxPoints);
  EXPECT_EQ(hostile.RelativeFlow(500), 0);
  EXPECT_EQ(Lines(KavixPidConfigurationCsv(hostile)).size(), kKavixMaxPoints);
}

TEST(KavixInitRecord, EnableBitLeavesTheRestAlone) {
  KavixInitRecord record = KavixInitRecord::FromPoints(SixPoints(), 1);
  const KavixInitRecord before = record;
  record.SetEnabled(false);
  EXPECT_FALSE(record.Enabled());
  EXPECT_EQ(record.PointCount(), 6u);
  record.SetEnabled(true);
  EXPECT_EQ(record, before);
}

TEST(KavixInitFile, EncodesWithMagicAndChecksum) {
  const auto file = EncodeKavixFile(KavixInitRecord::FromPoints(SixPoints(), 2));
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "+XVK");
  EXPECT_EQ(platform::ReadLe32(file, 4), 1u);
  EXPECT_EQ(platform::ReadLe32(file, 8), 288u);
  // The checksum is the zip CRC-32, checked here bit by bit.
  EXPECT_EQ(BitwiseCrc32(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0xCBF43926u);
  EXPECT_EQ(platform::ReadLe32(file, 364), BitwiseCrc32(file.data(), 364));
  const std::optional<KavixInitRecord> back = DecodeKavixFile(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, KavixInitRecord::FromPoints(SixPoints(), 2));
}

TEST(KavixInitFile, SaveAndLoadRoundTripAndBadFiles) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kavix_file_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const KavixInitRecord record = KavixInitRecord::FromPoints(SixPoints(), 45000.25);
  const std::string good = (folder / "good.kavixini").string();
  ASSERT_EQ(SaveKavixFile(good, record), "");
  EXPECT_EQ(std::filesystem::file_size(good), kKavixFileBytes);
  std::string error;
  std::optional<KavixInitRecord> loaded = LoadKavixFile(good, error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(*loaded, record);

  const auto bytes = EncodeKavixFile(record);
  struct Case {
    const char* name;
    std::size_t flipAt;  // a byte to change, or npos
    std::size_t size;
    const char* error;
  };
  constexpr std::size_t kNone = std::string::npos;
  for (const Case& c :
       {Case{"magic", 0, kKavixFileBytes, kKavixInvalidError},
        Case{"version", 4, kKavixFileBytes, kKavixInvalidError},
        Case{"record size", 8, kKavixFileBytes, kKavixInvalidError},
        Case{"payload", 40, kKavixFileBytes, kKavixInvalidError},
        Case{"reserved", 320, kKavixFileBytes, kKavixInvalidError},
        Case{"checksum", 366, kKavixFileBytes, kKavixInvalidError},
        Case{"short", kNone, 367, kKavixReadError}, Case{"empty", kNone, 0, kKavixReadError},
        Case{"long", kNone, 369, kKavixInvalidError}}) {
    std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    file.resize(c.size, 0);
    if (c.flipAt != kNone) file[c.flipAt] ^= 0x40;
    const std::string path = (folder / (std::string(c.name) + ".kavixini")).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    error.clear();
    EXPECT_FALSE(LoadKavixFile(path, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  error.clear();
  EXPECT_FALSE(LoadKavixFile((folder / "missing.kavixini").string(), error));
  EXPECT_EQ(error, kKavixOpenError);
  EXPECT_EQ(SaveKavixFile((folder / "no" / "such" / "x.kavixini").string(), record),
            kKavixCreateError);
  std::filesystem::remove_all(folder);
}

TEST(KavixExports, ReadBackAsCsv) {
  const std::vector<KavixRunPoint> points = {{0, 0.4}, {32, 12.5}, {64, 1234.56}};
  const std::vector<std::string> lines = Lines(KavixPointsCsv(points));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "DAC,Q");
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::vector<double> fields = Fields(lines[i + 1]);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], points[i].outputCode);
    EXPECT_NEAR(fields[1], points[i].meanFlow, 0.5);
  }

  const KavixInitRecord record = KavixInitRecord::FromPoints(SixPoints(), 0);
  const std::vector<std::string> pid = Lines(KavixPidConfigurationCsv(record));
  ASSERT_EQ(pid.size(), 6u);
  const std::vector<double> head = Fields(pid[0]);
  ASSERT_EQ(head.size(), 3u);
  EXPECT_NEAR(head[0], 10.0, 0.01);
  EXPECT_NEAR(head[1], 66.0, 0.001);
  EXPECT_EQ(head[2], 64);
  for (std::size_t i = 1; i < 6; ++i) EXPECT_NEAR(Fields(pid[i]).at(0), 10.0 * (i + 1), 0.01);
}

}  // namespace
