// Code blocks and code files: layout, checksum order, scrambling, the damaged-file checks,
// the description keys, and our files as an independent compound-file reader sees them.
#include <zlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "sim/testing/private_registry.h"
#include "toolkit/code_file.h"

namespace {

// Registered while statics are initialised, so it is in place before the tests run. GoogleTest
// takes ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("quorin-code-file"));

using codefile::CodeBlock;
using codefile::CodeFileError;
using codefile::CodeFileException;

const codefile::ScrambleKey kKey = codefile::MakeScrambleKey(codefile::kDefaultKey);

// The first region counts up from 0 and the second down from 255, so a mix-up of the two shows.
// The static vectors keep the region bytes alive after the return; a second call refills them with
// the same bytes.
CodeBlock TwoRegionBlock() {
  std::vector<std::uint8_t> a(128), b(128);
  for (int i = 0; i < 128; ++i) {
    a[i] = static_cast<std::uint8_t>(i);
    b[i] = static_cast<std::uint8_t>(255 - i);
  }
  static std::vector<std::uint8_t> keepA, keepB;
  keepA = a;
  keepB = b;
  const codefile::CodeRegion regions[] = {{0x3F6000, keepA}, {0x3F0000, keepB}};
  return codefile::BuildCodeBlock(regions);
}

// Low byte first: 0x3F6000 becomes 00 60 3F 00. The vector must already hold four bytes from that
// offset, as nothing is appended.
std::uint32_t PutLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  return v;
}

CodeFileError ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CodeFileException& e) {
    return e.Error();
  }
  // This does not end the function, so a value must still be returned. None of the tests here
  // expects kWriteFailed, so their comparison fails as well.
  ADD_FAILURE() << "no error";
  return CodeFileError::kWriteFailed;
}

TEST(CodeBlockTest, LayoutChecksumOrderAndScrambling) {
  const CodeBlock block = TwoRegionBlock();
  // Each record is a 12-byte head plus 128 data bytes, 140 together, and 16 zero bytes close the
  // list: 296 in all.
  ASSERT_EQ(block.payload.size(), 16u + 140 + 140);
  EXPECT_TRUE(
      std::all_of(block.payload.end() - 16, block.payload.end(), [](auto b) { return b == 0; }));
  EXPECT_TRUE(codefile::IsValidCodeBlock(block));

  const std::vector<std::uint8_t> stored = codefile::EncodeCodeBlock(block, kKey);
  ASSERT_EQ(stored.size(), 96 + block.payload.size());
  EXPECT_EQ(std::string(stored.begin(), stored.begin() + 4), "ORUD");
  // zlib's CRC-32 over the unscrambled payload, then header bytes 0..87.
  uLong crc = crc32(0L, Z_NULL, 0);
  // The order matters, as the same bytes fed in another order give another CRC. The header part
  // stops before byte 88 because the CRC itself is stored in bytes 88 to 91.
  crc = crc32(crc, block.payload.data(), static_cast<uInt>(block.payload.size()));
  crc = crc32(crc, stored.data(), 88);
  // The last byte is widened to unsigned before the shift. As an int, a byte of 0x80 or more would
  // reach the sign bit, and the result would not match the unsigned crc.
  EXPECT_EQ(stored[88] | stored[89] << 8 | stored[90] << 16 | std::uint32_t{stored[91]} << 24, crc);
  // Every payload byte is combined with the key cycle; every 18th stays as it was.
  for (std::size_t i = 0; i < block.payload.size(); ++i)
    ASSERT_EQ(stored[96 + i], block.payload[i] ^ kKey[i % 18]) << i;
  EXPECT_EQ(kKey[17], 0);

  const CodeBlock back = codefile::DecodeCodeBlock(stored, kKey);
  EXPECT_EQ(back.payload, block.payload);
  const auto sections = codefile::ListCodeBlockSections(back);
  ASSERT_EQ(sections.size(), 2u);
  // Sections keep the order given to BuildCodeBlock, not address order: the second region has the
  // lower address and starts with 255.
  EXPECT_EQ(sections[1].wordAddress, 0x3F0000u);
  EXPECT_EQ(sections[1].data[0], 255);
  // Read with another key, the block fails its CRC.
  EXPECT_EQ(ErrorOf([&] {
              codefile::DecodeCodeBlock(stored, codefile::MakeScrambleKey("AnotherMakersKey!"));
            }),
            CodeFileError::kCorrupted);
}

TEST(CodeBlockTest, DamagedBlocksAreCorruptedAndNothingIsAllocatedFirst) {
  const std::vector<std::uint8_t> good = codefile::EncodeCodeBlock(TwoRegionBlock(), kKey);
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    CodeFileError error;
  };
  // The offsets are those of the stored form: version at 76, payload length at 84, a title byte at
  // 10. Byte 200 is payload byte 104, behind the 96-byte header.
  const Case cases[] = {
      {"truncated header", [](auto& b) { b.resize(95); }, CodeFileError::kCorrupted},
      {"version 2", [](auto& b) { PutLe32(b, 76, 2); }, CodeFileError::kCorrupted},
      {"length 0", [](auto& b) { PutLe32(b, 84, 0); }, CodeFileError::kCorrupted},
      {"length past the stream", [](auto& b) { PutLe32(b, 84, 0x7FFFFFF0); },
       CodeFileError::kCorrupted},
      {"title byte", [](auto& b) { b[10] ^= 1; }, CodeFileError::kCorrupted},
      {"payload byte", [](auto& b) { b[200] ^= 1; }, CodeFileError::kCorrupted},
      {"magic", [](auto& b) { b[0] = 'X'; }, CodeFileError::kCorrupted},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes);
    EXPECT_EQ(ErrorOf([&] { codefile::DecodeCodeBlock(bytes, kKey); }), c.error) << c.name;
  }
  // The reserved word is not part of the checksum.
  std::vector<std::uint8_t> bytes = good;
  PutLe32(bytes, 92, 0xDEADBEEF);
  EXPECT_NO_THROW(codefile::DecodeCodeBlock(bytes, kKey));
}

TEST(CodeBlockTest, SectionWalkRefusesRecordsThatDoNotFit) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> payload;
    int sections;  // -1: corrupted
  };
  // count is written as given while data sets the real size, so a record can claim more than it
  // holds: 64 claimed with 10 present must be refused.
  auto record = [](std::uint32_t address, std::uint32_t count, std::size_t data) {
    std::vector<std::uint8_t> r(12 + data, 0x11);
    PutLe32(r, 0, address);
    PutLe32(r, 4, count);
    PutLe32(r, 8, 0);
    return r;
  };
  auto join = [](std::vector<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // A list may end exactly at the payload's end, at 16 zero bytes, or at an address of 0, which
  // hides the record after it. Three bytes left over are too few for a 12-byte head and are
  // refused, not ignored.
  const Case cases[] = {
      {"first record past the payload", record(0x3F0000, 64, 10), -1},
      {"second record past the payload", join({record(0x3F0000, 4, 4), record(0x3F6000, 99, 4)}),
       -1},
      {"no end record", join({record(0x3F0000, 4, 4), record(0x3F6000, 4, 4)}), 2},
      {"end record", join({record(0x3F0000, 4, 4), std::vector<std::uint8_t>(16, 0)}), 1},
      {"address 0 ends the list", join({record(0, 4, 4), record(0x3F6000, 4, 4)}), 0},
      {"a cut tail", join({record(0x3F0000, 4, 4), std::vector<std::uint8_t>{1, 2, 3}}), -1},
  };
  for (const Case& c : cases) {
    CodeBlock block;
    block.payload = c.payload;
    codefile::SealCodeBlock(block);
    if (c.sections < 0)
      EXPECT_EQ(ErrorOf([&] { codefile::ListCodeBlockSections(block); }), CodeFileError::kCorrupted)
          << c.name;
    else
      EXPECT_EQ(codefile::ListCodeBlockSections(block).size(), static_cast<std::size_t>(c.sections))
          << c.name;
  }
}

TEST(CodeFileInfoTest, DescriptionKeys) {
  struct Case {
    const char* text;
    CodeFileInfo info;
  };
  // Year and build are the third and fourth parts of the version, and 0401 is read as decimal 401.
  // Without FileVer the file version is 1 for the 2005 text and the empty one, but 0 for those of
  // 2009 and 2010. The line "File Version = 2" does not count as FileVer.
  const Case cases[] = {
      {"Version = 4.10.2005.1231\n", {2005, 1231, 1, 0}},
      {"Version = 4.10.2010.401\n", {2010, 401, 0, 0}},
      {"Version = 4.10.2010.0401\nFileVer = 3\nOptions = 7\n", {2010, 401, 3, 7}},
      {"Quorin Clone from Unit 00012345\nSoftware Version = 4.10.2009.0302\nFile Version = 2",
       {2009, 302, 0, 0}},
      {"", {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    const CodeFileInfo info = codefile::ParseCodeFileInfo(c.text);
    EXPECT_EQ(info.versionYear, c.info.versionYear) << c.text;
    EXPECT_EQ(info.versionBuild, c.info.versionBuild) << c.text;
    EXPECT_EQ(info.fileVersion, c.info.fileVersion) << c.text;
    EXPECT_EQ(info.options, c.info.options) << c.text;
  }
}

TEST(CodeFileTest, KeySettingNeedsSeventeenPrintableCharacters) {
  EXPECT_EQ(codefile::MakeScrambleKey("short"), kKey);
  EXPECT_EQ(codefile::MakeScrambleKey("seventeen\x01chars!"), kKey);
  EXPECT_NE(codefile::MakeScrambleKey("AnotherMakersKey!"), kKey);
  EXPECT_EQ(codefile::ConfiguredKey(), kKey);  // nothing stored
}

TEST(CodeFileTest, FileRoundTripAndAnIndependentReaderSeesTheStreams) {
  const auto path = PrivateRegistryEnvironment::Dir() / "round trip.qcf";
  const CodeBlock app = TwoRegionBlock();
  CodeBlock boot = TwoRegionBlock();
  // Both blocks have the same payload, so the boot block gets an entry address of its own to be
  // recognised by when it is read back.
  boot.entryAddress = 0x3F8000;
  codefile::SealCodeBlock(boot);
  codefile::WriteCodeFile(path, boot, app, "Version = 4.10.2010.0401\n", kKey);

  const auto file = codefile::CodeFile::Open(path);
  EXPECT_EQ(file->ReadImage(codefile::kBootLoaderStream, kKey).entryAddress, 0x3F8000u);
  EXPECT_EQ(file->ReadImage(codefile::kApplicationStream, kKey).payload, app.payload);
  EXPECT_EQ(file->ReadDescription(), "Version = 4.10.2010.0401\n");
  EXPECT_EQ(ErrorOf([&] { file->ReadImage("Missing", kKey); }), CodeFileError::kInvalidStream);
  EXPECT_EQ(ErrorOf([&] { codefile::CodeFile::Open(path.string() + ".none"); }),
            CodeFileError::kOpenFailed);

  // The path holds a space, hence the quotes around it. The script needs Python 3 with olefile;
  // when it cannot run, out stays empty and the last comparison fails.
  const std::string command =
      "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
      "print(sorted('/'.join(e) for e in o.listdir())); "
      "print(o.openstream('Application').read()[96:100].hex()); "
      "print(o.get_size('Description'))\" '" +
      path.string() + "'";
  // The deleter closes the pipe however the test ends, and unique_ptr does not call it when popen
  // gave null.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_TRUE(pipe);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  const auto stored = codefile::EncodeCodeBlock(app, kKey);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", stored[96], stored[97], stored[98],
                stored[99]);
  // 25 is the description's length, 24 characters and the newline, so no terminating zero is
  // stored.
  EXPECT_EQ(out, "['Application', 'BootLoader', 'Description']\n" + std::string(hex) + "\n25\n");
}

}  // namespace
