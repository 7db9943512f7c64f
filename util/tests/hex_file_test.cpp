#include "util/hex_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/tests/support/temp_dir.h"
#include "support/run_command.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A record written out by hand here, so that the reader is checked against text that
// its own writer did not make.
std::string Record(int type, int address, const Bytes& data) {
  char buffer[16];
  int sum = static_cast<int>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::snprintf(buffer, sizeof buffer, ":%02X%04X%02X", static_cast<int>(data.size()), address,
                type);
  std::string line = buffer;
  for (std::uint8_t b : data) {
    std::snprintf(buffer, sizeof buffer, "%02X", b);
    line += buffer;
    sum += b;
  }
  std::snprintf(buffer, sizeof buffer, "%02X", (256 - (sum & 0xFF)) & 0xFF);
  return line + buffer;
}

Bytes Counting(std::size_t n, int from = 0) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(from + i);
  return bytes;
}

Bytes PairsSwapped(Bytes bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

std::string ReadText(const std::filesystem::path& path) {
  std::string text;
  platform::ReadWholeFile(path, text);
  return text;
}

class HexFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& text) {
    std::filesystem::path path = folder_ / "in.hex";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  TempDir folder_;
};

TEST_F(HexFileTest, ReadingRecordsIntoSegments) {
  struct Segment {
    std::uint32_t start;
    Bytes bytes;
  };
  struct Case {
    const char* what;
    std::string text;
    HRESULT result;
    std::vector<Segment> segments;
  };
  const std::string eof = ":00000001FF\n";
  const Bytes ten = Counting(10), ten2 = Counting(10, 10);
  const Case cases[] = {
      {"adjacent records join",
       ":02000000AABB99\n:02000200CCDD53\n" + eof,
       S_OK,
       {{0, {0xAA, 0xBB, 0xCC, 0xDD}}}},
      {"extended linear address",
       ":020000040001F9\n:020010001122BB\n",
       S_OK,
       {{0x10010, {0x11, 0x22}}}},
      {"extended segment address",
       Record(2, 0, {0x12, 0x34}) + "\n" + Record(0, 4, {1}) + "\n",
       S_OK,
       {{0x12344, {1}}}},
      {"in either order, separated stay apart",
       Record(0, 0x120, {9}) + "\n" + Record(0, 0x10A, ten2) + "\n" + Record(0, 0x100, ten) + "\n",
       S_OK,
       {{0x100, Counting(20)}, {0x120, {9}}}},
      {"lower case and CR LF", ":020010001122bb\r\n:00000001ff\r\n", S_OK, {{0x10, {0x11, 0x22}}}},
      {"start addresses are skipped unread",
       ":04000005zz\n:020010001122BB\n:0400000300\n",
       S_OK,
       {{0x10, {0x11, 0x22}}}},
      {"a line too long ends the reading",
       ":020010001122BB\n:" + std::string(510, '0') + "\nnot a record\n",
       S_OK,
       {{0x10, {0x11, 0x22}}}},
      {"a space before the checksum", ":020010001122 BB\n", E_FAIL, {}},
      {"a wrong checksum", ":020010001122BC\n", E_FAIL, {}},
      {"a record shorter than its count", ":030010001122BB\n", E_FAIL, {}},
      {"text after the checksum", ":020010001122BB00\n", E_FAIL, {}},
      {"an unknown record type", Record(6, 0, {1}) + "\n", E_FAIL, {}},
      {"a bad record after good ones", ":020010001122BB\nxyz\n", E_FAIL, {}},
      {"no data", eof, E_FAIL, {}},
      {"nothing", "", E_FAIL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHexFile hex;
    hex.Segments().push_back({7, {7}});
    EXPECT_EQ(hex.Read(Write(c.text)), c.result);
    ASSERT_EQ(hex.Segments().size(), c.segments.size());
    for (std::size_t i = 0; i < c.segments.size(); ++i) {
      EXPECT_EQ(hex.Segments()[i].start, c.segments[i].start);
      EXPECT_EQ(hex.Segments()[i].bytes, c.segments[i].bytes);
    }
  }
  CHexFile hex;
  EXPECT_EQ(hex.Read(folder_ / "absent.hex"), E_FAIL);
}

TEST_F(HexFileTest, MergingStopsAtTheLimit) {
  std::vector<HexSegment> segments = {
      {4096, Counting(10)}, {0, Bytes(4090)}, {4090, Bytes(6)}, {4106, {1}}};
  CHexFile::SortAndMerge(segments);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].bytes.size(), 4096u);  // 4090 + 6 reaches the limit: nothing more joins
  EXPECT_EQ(segments[1].start, 4096u);
  EXPECT_EQ(segments[1].bytes.size(), 11u);
}

TEST_F(HexFileTest, WritingRecordsWithSwappedPairs) {
  CHexFile hex;
  EXPECT_EQ(hex.Write(folder_ / "empty.hex"), S_FALSE);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "empty.hex"));

  const Bytes data = Counting(100);
  const Bytes swapped = PairsSwapped(data);
  hex.Segments() = {{0x10040, data}, {0x200, {1, 2, 3}}};
  ASSERT_EQ(hex.Write(folder_ / "out.hex"), S_OK);
  const std::string expected =
      ":020000040000FA\r\n" + Record(0, 0x200, {2, 1, 3}) + "\r\n" +  // the odd byte as it is
      ":020000040001F9\r\n" + Record(0, 0x40, Bytes(swapped.begin(), swapped.begin() + 64)) +
      "\r\n" + Record(0, 0x80, Bytes(swapped.begin() + 64, swapped.end())) + "\r\n" +
      ":00000001FF\r\n";
  EXPECT_EQ(ReadText(folder_ / "out.hex"), expected);

  CHexFile back;
  ASSERT_EQ(back.Read(folder_ / "out.hex"), S_OK);
  ASSERT_EQ(back.Segments().size(), 2u);
  EXPECT_EQ(back.Segments()[0].bytes, Bytes({2, 1, 3}));
  EXPECT_EQ(back.Segments()[1].start, 0x10040u);
  EXPECT_EQ(back.Segments()[1].bytes, swapped);
}

TEST_F(HexFileTest, AFailedWriteIsAnError) {
  CHexFile hex;
  hex.Segments() = {{0, Counting(8)}};
  std::filesystem::create_directory(folder_ / "folder.hex");
  for (const std::filesystem::path& target :
       {folder_ / "missing" / "out.hex", folder_ / "folder.hex",
        std::filesystem::path("/proc/quorin-test.hex")}) {
    SCOPED_TRACE(target.string());
    EXPECT_EQ(hex.Write(target), E_FAIL);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "folder.hex"));
}

TEST_F(HexFileTest, OtherToolsReadWrittenFilesBackEqual) {
  // Segments around the 64 KiB pages (one across a page boundary inside a record), one of
  // odd length, one far up.
  const std::vector<HexSegment> segments = {{0x0000, Counting(200)},
                                            {0xFFC0, Counting(128, 3)},
                                            {0x2FFE0, Counting(100, 5)},
                                            {0x12345, Counting(7, 9)},
                                            {0x7FFF0000, Counting(64, 1)}};
  CHexFile hex;
  hex.Segments() = segments;
  const std::filesystem::path ours = folder_ / "ours.hex";
  ASSERT_EQ(hex.Write(ours), S_OK);

  // The bytes as they stand in the file: pairs swapped, an odd last byte as it is.
  std::string expected = "{";
  for (const HexSegment& s : segments) {
    Bytes bytes;
    for (std::size_t done = 0, k = 0; done < s.bytes.size(); done += k) {
      k = std::min({std::size_t{64}, s.bytes.size() - done,
                    std::size_t{0x10000 - ((s.start + done) & 0xFFFF)}});
      Bytes record(s.bytes.begin() + done, s.bytes.begin() + done + k);
      for (std::uint8_t b : PairsSwapped(record)) bytes.push_back(b);
    }
    for (std::size_t i = 0; i < bytes.size(); ++i)
      expected += std::to_string(s.start + i) + ":" + std::to_string(bytes[i]) + ",";
  }
  expected += "}";
  const std::filesystem::path theirs = folder_ / "theirs.hex";
  const std::string script =
      "import sys\nfrom intelhex import IntelHex\n"
      "ours = IntelHex(sys.argv[1])\n"
      "expected = " +
      expected +
      "\n"
      "assert ours.todict() == expected, 'bytes differ'\n"
      "ref = IntelHex()\n"
      "for a, b in expected.items(): ref[a] = b\n"
      "ref.write_hex_file(sys.argv[2])\n"
      "print('ok')\n";
  std::ofstream(folder_ / "check.py") << script;
  CommandResult python =
      RunCommand("/usr/bin/python3 " + ShellQuoted((folder_ / "check.py").string()) + " " +
                 ShellQuoted(ours.string()) + " " + ShellQuoted(theirs.string()));
  ASSERT_EQ(python.status, 0) << python.output;

  CommandResult info = RunCommand("srec_info " + ShellQuoted(ours.string()) + " -intel");
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_NE(info.output.find("Format: Intel Hexadecimal (MCS-86)"), std::string::npos)
      << info.output;
  CommandResult compare = RunCommand("srec_cmp " + ShellQuoted(ours.string()) + " -intel " +
                                     ShellQuoted(theirs.string()) + " -intel");
  EXPECT_EQ(compare.status, 0) << compare.output;
  CommandResult copy = RunCommand("srec_cat " + ShellQuoted(ours.string()) + " -intel -o " +
                                  ShellQuoted((folder_ / "copy.hex").string()) + " -intel");
  ASSERT_EQ(copy.status, 0) << copy.output;
  CHexFile reread;
  ASSERT_EQ(reread.Read(folder_ / "copy.hex"), S_OK);
  CHexFile mine;
  ASSERT_EQ(mine.Read(ours), S_OK);
  ASSERT_EQ(reread.Segments().size(), mine.Segments().size()) << ReadText(folder_ / "copy.hex");
  for (std::size_t i = 0; i < mine.Segments().size(); ++i) {
    EXPECT_EQ(reread.Segments()[i].start, mine.Segments()[i].start);
    EXPECT_EQ(reread.Segments()[i].bytes, mine.Segments()[i].bytes);
  }
}

}  // namespace
