// "Target Clone..." against the simulator: the whole flash read in its 1040 requests, the
// code file it makes (which loads back as a code file) and the HEX file, read back by an
// independent reader; replies that do not answer the request never become data.
#include <cstdio>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "config/flash_clone.h"
#include "sim/boot_code_image.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"
#include "toolkit/code_file.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("quorin-flash-clone"));

constexpr int kComPort = 43;

std::vector<std::uint8_t> TemplateBytes() {
  std::ifstream file(std::string(QUORIN_SOURCE_DIR) + "/config/resources/qcf_template.qcf",
                     std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Words in A, C and the OTP area, so that every kind of block is seen.
void FillFlash(sim::FlashImage& flash) {
  for (std::uint32_t base : {0x3F6000u, 0x3F0100u, 0x3D7810u}) {
    std::vector<std::uint16_t> words(100);
    for (std::size_t i = 0; i < words.size(); ++i)
      words[i] = static_cast<std::uint16_t>(base + i * 31);
    ASSERT_TRUE(flash.Write(base, words));
  }
}

std::string RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

// A few requests of the OTP area and of sectors C and A: the whole flash takes 1040
// exchanges, half a minute on the line.
constexpr FlashArea kSomeAreas[] = {
    {"OTP", 0x3D7810, 128, "Loading OTP", 0x7AF000, 2048},
    {"C", 0x3F0100, 128, "Loading Flash Section C", 0x7E0000, 32768},
    {"A", 0x3F6000, 128, "Loading Flash Section A", 0x7EC000, 16384},
};

TEST(FlashClonePlanTest, TheWholeFlashIs1040RequestsInReadOrder) {
  const auto plan = PlanCloneRequests(kFlashAreas);
  ASSERT_EQ(plan.size(), 1040u);
  // OTP: 15 of 64 words and one of 48; E, D and C 256 each; B and A 128 each.
  EXPECT_EQ(plan[0].wordAddress, 0x3D7810u);
  EXPECT_EQ(plan[14].words, 64);
  EXPECT_EQ(plan[15].words, 48);
  EXPECT_EQ(plan[16].wordAddress, 0x3E8000u);
  EXPECT_EQ(std::string(plan[16].label), "Loading Flash Section E");
  EXPECT_EQ(plan[16 + 3 * 256].wordAddress, 0x3F4000u);
  EXPECT_EQ(plan.back().wordAddress, 0x3F6000u + 8192 - 64);
  std::size_t codeFileSections = 0;
  for (const auto& p : plan)
    if (p.wordAddress < kOtpFirstWord || p.wordAddress > kOtpLastWord) ++codeFileSections;
  EXPECT_EQ(codeFileSections, 1024u);
}

class FlashCloneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillFlash(instrument_.Instrument().Flash());
    ASSERT_TRUE(instrument_.Identify());
  }
  ConnectedInstrument instrument_{kComPort};
};

TEST_F(FlashCloneTest, CodeFileHoldsTheFlashInReadOrderWithTheTemplatesBootLoader) {
  CFlashClone clone(instrument_.Data(), kSomeAreas);
  const bool polling = instrument_.Data().SetPolling(true);
  ASSERT_TRUE(clone.ReadTargetFlash(nullptr));
  EXPECT_TRUE(instrument_.Data().SetPolling(polling));  // back on
  EXPECT_EQ(clone.RequestCount(), 6u);
  const auto path = PrivateRegistryEnvironment::Dir() / "clone.qcf";
  ASSERT_TRUE(clone.WriteCodeFile(path, TemplateBytes()));

  const auto file = codefile::CodeFile::Open(path);
  const codefile::ScrambleKey key = codefile::ConfiguredKey();
  EXPECT_EQ(file->ReadImage(codefile::kBootLoaderStream, key).payload,
            sim::BootCodeImage().payload);
  const codefile::CodeBlock app = file->ReadImage(codefile::kApplicationStream, key);
  const auto sections = codefile::ListCodeBlockSections(app);
  ASSERT_EQ(sections.size(), 4u);  // the OTP area stays out
  EXPECT_EQ(sections.front().wordAddress, 0x3F0100u);
  EXPECT_EQ(sections.back().wordAddress, 0x3F6000u + 64);
  for (const auto& s : sections) {
    ASSERT_EQ(s.byteCount, 128u);
    if (s.wordAddress == 0x3F6000) {
      EXPECT_EQ(s.data[0] | s.data[1] << 8, 0x6000);
      EXPECT_EQ(s.data[2] | s.data[3] << 8, 0x6000 + 31);
    }
  }
  EXPECT_EQ(file->ReadDescription(),
            "Quorin Clone from Unit 00012345\nSoftware Version = 0.00.2010.0401\nFile Version = 2");
}

TEST_F(FlashCloneTest, HexFileReadsBackEqual) {
  CFlashClone clone(instrument_.Data(), kSomeAreas);
  ASSERT_TRUE(clone.ReadTargetFlash(nullptr));
  const auto path = PrivateRegistryEnvironment::Dir() / "clone.hex";
  ASSERT_TRUE(clone.WriteCloneHexFile(path));
  // python3-intelhex, an independent reader: the words at the byte addresses of the areas.
  const std::string out = RunCommand(
      "/usr/bin/python3 -c \"import intelhex,sys; h=intelhex.IntelHex(sys.argv[1]); "
      "print(h.minaddr(), h.maxaddr()); "
      "print(' '.join('%04x' % (h[a] | h[a+1] << 8) for a in (0x7EC000, 0x7EC002, 0x7E0200, "
      "0x7AF020, 0x7AF000, 0x7D0000)))\" '" +
      path.string() + "'");
  char expected[256];
  std::snprintf(expected, sizeof expected, "%u %u\n%04x %04x %04x %04x ffff ffff\n", 0x7AF000u,
                0x7F0000u - 1, 0x6000u, 0x6000u + 31, 0x0100u, 0x7810u);
  EXPECT_EQ(out, expected);
}

TEST_F(FlashCloneTest, RefusedRepliesFailTheClone) {
  sim::Fault refuse;
  refuse.kind = sim::FaultKind::ExceptionReply;
  refuse.command = 0x667A;
  refuse.count = 3;  // every attempt of one request
  instrument_.Simulator().InjectFault(refuse);
  CFlashClone clone(instrument_.Data(), kSomeAreas);
  EXPECT_FALSE(clone.ReadTargetFlash(nullptr));
  EXPECT_EQ(clone.Blocks().size(), 5u);
  ASSERT_GE(instrument_.Prompts().AskedCount(), 1u);
  EXPECT_EQ(instrument_.Prompts().Asked().back().textId, 18292u);
}

}  // namespace
