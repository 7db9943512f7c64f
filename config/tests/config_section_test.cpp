/*
 * Checks the configuration section tables together with the XML import and export that work from
 * them. The tests put payloads into a CXmlConfigFile, load XML text over them and compare the
 * bytes that result, or export the file and compare the text. Small documents probe single fields,
 * and the last test sends random payloads through a whole export and import. A scripted prompt is
 * in place throughout, so a test can also check that a load asked nothing.
 */
#include "config/config_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/xml_config_file.h"
#include "platform/text.h"
#include "support/known_configuration.h"
#include "toolkit/scripted_prompt.h"

namespace {

// The file id must be one that has a section. The node carries that section's expected version, so
// the fields are the only thing a test varies.
std::string Node(int fileId, const std::string& fields) {
  const ConfigSection* section = FindConfigSection(fileId);
  return "<OruLinkCfgFile Version=\"53\"><N FileID=\"" + std::to_string(fileId) + "\" Version=\"" +
         std::to_string(section->expectedVersion) + "\">" + fields + "</N></OruLinkCfgFile>";
}

// The rendered template supplies the layout of the document, and the values come from the file.
std::string Export(CXmlConfigFile& file) {
  std::ostringstream out;
  file.ExportText(out, RenderConfigTemplate().c_str());
  return out.str();
}

// The text of element `tag` in an export.
std::string ExportedValue(const std::string& xml, const std::string& tag) {
  // The name is searched without its closing bracket, so an opening tag with attributes is found
  // too. The tag must be present in the export.
  const std::size_t open = xml.find("<" + tag);
  const std::size_t begin = xml.find('>', open) + 1;
  return xml.substr(begin, xml.find("</" + tag + ">", begin) - begin);
}

class ConfigSectionTest : public ::testing::Test {
 protected:
  // Declared before scope_, which is initialised from it and is destroyed first.
  std::shared_ptr<ScriptedPrompt> prompt_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope scope_{prompt_};
};

TEST_F(ConfigSectionTest, TheResourceTemplateHoldsTheTables) {
  // Compared byte for byte, so a change to the tables must be matched in the resource file.
  EXPECT_EQ(ReadFileBytes(ConfigResourcePath("xml_config.xml")), RenderConfigTemplate());

  // Every default converts into its field, and reads as the tables say.
  CXmlConfigFile file;
  file.LoadText(RenderConfigTemplate().c_str());
  EXPECT_EQ(prompt_->AskedCount(), 0u);
  EXPECT_EQ(platform::ReadLe16(file.GetSysParam(), 2), 1000);
  EXPECT_EQ(GetText(file.GetSysConfig(), 8, 20), "ml/min");
  EXPECT_EQ(GetText(file.GetSysConfig(), 82, 20), "ml");
  EXPECT_EQ(platform::ReadLeFloat(file.GetSysConfig(), 104), 0.1666666667f);
  // The word is read as unsigned, so -10 arrives as 0xFFF6 and needs the cast to compare.
  EXPECT_EQ(static_cast<std::int16_t>(platform::ReadLe16(file.GetSysConfig(), 62)), -10);
  EXPECT_EQ(platform::ReadLe16(file.GetSysConfig(), 128), 1);
  EXPECT_EQ(platform::ReadLe16(file.GetSysAuxCfg(), 6), 0x0101);
  EXPECT_EQ(platform::ReadLeFloat(file.GetSysAuxCfg(), 32), 80.5f);
  // The low byte comes first: byte 4 holds 0x01 and byte 5 holds 0x32.
  EXPECT_EQ(platform::ReadLe16(file.GetSysOutput(), 4), 0x3201);
  EXPECT_EQ(platform::ReadLe16(file.GetHrdwrConfig(), 24), 4096);
  const std::span<std::uint8_t> userData = file.GetUserData();
  // Counts the zero bytes; all 256 must still be zero after the load.
  EXPECT_EQ(std::count(userData.begin(), userData.end(), 0), 256)
      << "\"None\" leaves the block as it was";
  for (const ConfigSection& section : ConfigSections()) {
    const FlashFileRecordPtr record = file.GetRecord(section.fileId);
    ASSERT_TRUE(record) << section.name;
    EXPECT_TRUE(IsValidFileRecord(record.get()));
    // The record carries the layout version, which is a separate table entry from the expected
    // version that Node writes.
    EXPECT_EQ(record->Version(), section.layoutVersion);
    EXPECT_EQ(FileRecordPayloadBytes(record.get()), section.payloadBytes);
  }
}

TEST_F(ConfigSectionTest, FieldsCoverExactlyTheNamedBytes) {
  struct Case {
    int fileId;
    std::vector<std::pair<int, int>> unnamed;  // whole bytes no tag touches, first to last
  };
  // Both ends of a range are included, so {8, 15} stands for eight bytes. A byte with even one
  // claimed bit counts as named and must not be listed.
  const std::vector<Case> cases = {
      {10, {{8, 15}, {20, 55}}},
      {5, {{5, 5}, {9, 9}, {10, 21}}},
      {6, {{2, 3}, {48, 51}, {102, 103}, {130, 131}}},
      {4, {{20, 23}, {36, 39}}},
      {7, {{2, 3}, {6, 7}, {22, 23}, {34, 35}, {48, 51}}},
      {19, {{2, 3}, {6, 13}, {18, 21}, {26, 45}}},
      {9, {}},
  };
  for (const Case& c : cases) {
    const ConfigSection* section = FindConfigSection(c.fileId);
    ASSERT_NE(section, nullptr);
    SCOPED_TRACE(std::string(section->name));
    // Bits each byte's fields claim; no bit may be claimed twice.
    std::vector<unsigned> claimed(section->payloadBytes, 0);
    std::set<std::string> names;
    for (const ConfigTag& tag : section->tags) {
      // Names are compared in lower case, so two tags that differ only in case count as a
      // duplicate.
      EXPECT_TRUE(names.insert(platform::ToLowerAscii(tag.name)).second) << tag.name;
      for (std::size_t i = 0; i < tag.size; ++i) {
        // Byte i of a field takes bits 8i to 8i + 7 of the mask. A mask of 0x0F00 claims nothing
        // in byte 0 and 0x0F in byte 1; a field that is no bit group claims its bytes whole.
        const unsigned bits = tag.IsBitGroup() ? (tag.Mask() >> (8 * i)) & 0xFF : 0xFF;
        EXPECT_EQ(claimed[tag.offset + i] & bits, 0u)
            << tag.name << " overlaps at " << tag.offset + i;
        claimed[tag.offset + i] |= bits;
      }
    }
    std::vector<bool> expectedUnnamed(section->payloadBytes, false);
    for (auto [first, last] : c.unnamed) {
      for (int i = first; i <= last; ++i) expectedUnnamed[i] = true;
    }
    for (std::size_t i = 0; i < section->payloadBytes; ++i) {
      // Fails in both directions: for a byte that lost its tag and for a listed byte that gained
      // one.
      EXPECT_EQ(claimed[i] == 0, expectedUnnamed[i]) << "byte " << i;
    }
  }
}

TEST_F(ConfigSectionTest, PackedFieldsChangeOnlyTheirBits) {
  struct Case {
    int fileId;
    std::size_t word;
    std::uint16_t before;
    std::string field;
    std::uint16_t after;
    std::string written;  // the field's text written back from `after`
  };
  // A number too wide for its field keeps its low bits: 300 is 0x12C, so an eight-bit field stores
  // 0x2C and writes back 44. Com1Baud takes four bits, so 255 becomes 15 and the 0xF above it
  // stays. For Dig1Mode, 70000 does not fit 16 bits at all and gives 0, with the top bit of the
  // word kept. Minus one reads back as 255 from Com2TxDelay but as -1 from the signed
  // TransducerMount.
  const std::vector<Case> cases = {
      {5, 2, 0x0505, "<Com1Baud>3</Com1Baud>", 0x0305, "3"},
      {5, 2, 0xF000, "<Com1Address>300</Com1Address>", 0xF02C, "44"},
      {5, 2, 0xF0AA, "<Com1Baud>255</Com1Baud>", 0xFFAA, "15"},
      {5, 8, 0x1200, "<Com2TxDelay>-1</Com2TxDelay>", 0x12FF, "255"},
      {7, 32, 0x8123, "<Dig2RevPolarity>1</Dig2RevPolarity>", 0xC123, "1"},
      {7, 32, 0xC000, "<Dig2Mode>291</Dig2Mode>", 0xC123, "291"},
      {7, 4, 0xAB80, "<PwmFreqMode>200</PwmFreqMode>", 0xABC8, "72"},
      {7, 4, 0x00FF, "<FreqDuty>300</FreqDuty>", 0x2CFF, "44"},
      {7, 20, 0x8000, "<Dig1Mode>70000</Dig1Mode>", 0x8000, "0"},  // not an unsigned 16-bit number
      {4, 6, 0x1234, "<TxSignalDivCoarse>513</TxSignalDivCoarse>", 0x0134, "1"},
      {6, 128, 0x0001, "<TransducerMount>-1</TransducerMount>", 0xFFFF, "-1"},
      {6, 128, 0x0000, "<TransducerMount>65537</TransducerMount>", 0x0001, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const ConfigSection* section = FindConfigSection(c.fileId);
    // A filler that is neither all zeros nor all ones shows a stray write or a cleared byte
    // anywhere in the payload.
    std::vector<std::uint8_t> payload(section->payloadBytes, 0xA5);
    platform::WriteLe16(payload, c.word, c.before);
    CXmlConfigFile file;
    // The payload goes in before the load, so the XML field is merged into existing bytes.
    file.SetSection(c.fileId, payload);
    file.LoadText(Node(c.fileId, c.field).c_str());

    // The same payload now serves as the expected result, differing from the input in this one
    // word.
    platform::WriteLe16(payload, c.word, c.after);
    const std::span<std::uint8_t> read = file.Section(c.fileId);
    EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.end()), payload);
    // Takes the name between the first two brackets: with the closing bracket at index 9, the 8
    // characters from index 1 give Com1Baud.
    const std::string tag = c.field.substr(1, c.field.find('>') - 1);
    EXPECT_EQ(ExportedValue(Export(file), tag), c.written);
  }
}

TEST_F(ConfigSectionTest, TextFieldsStayInsideTheirBytes) {
  struct Case {
    std::string text;
    std::string stored;  // what reads back
    bool keepsTail;      // the bytes after the zero keep their content
  };
  // The field has 20 bytes, so 19 characters and a zero fill it, and the text of 31 characters is
  // cut to 19.
  const std::vector<Case> cases = {
      {"gal/min", "gal/min", true},
      {"", "", true},
      {"0123456789012345678", "0123456789012345678", false},
      {"0123456789012345678901234567890", "0123456789012345678", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::uint8_t> payload(160, 0x41);
    // This float begins right after the field, which ends at byte 27, so writing one byte too many
    // would change it.
    platform::WriteLeFloat(payload, 28, 1.25f);
    CXmlConfigFile file;
    file.SetSysConfig(payload);
    file.LoadText(Node(6, "<FlowUnits>" + c.text + "</FlowUnits>").c_str());
    const std::span<std::uint8_t> read = file.GetSysConfig();
    EXPECT_EQ(GetText(read, 8, 20), c.stored);
    EXPECT_EQ(read[8 + c.stored.size()], 0);
    // Zero even after a short text. "gal/min" takes bytes 8 to 14 and its zero byte 15; byte 16
    // keeps the filler, yet byte 27 is cleared.
    EXPECT_EQ(read[27], 0) << "the field's last byte";
    // With 19 characters the byte after the zero would be 8 + 19 + 1 = 28, which belongs to the
    // next field.
    if (c.keepsTail) {
      EXPECT_EQ(read[8 + c.stored.size() + 1], 0x41);
    }
    EXPECT_EQ(platform::ReadLeFloat(read, 28), 1.25f) << "the next field is untouched";
    EXPECT_EQ(ExportedValue(Export(file), "FlowUnits"), c.stored);
  }

  // A field without its zero is written up to its own end, never into the next field.
  std::vector<std::uint8_t> full(160, 0);
  // Bytes 8 to 27 hold no zero. A load cannot leave the field like this, but SetSysConfig can, and
  // the export then gives all 20 characters.
  std::fill(full.begin() + 8, full.begin() + 28, 'x');
  platform::WriteLeFloat(full, 28, 1.0f);
  CXmlConfigFile file;
  file.SetSysConfig(full);
  EXPECT_EQ(ExportedValue(Export(file), "FlowUnits"), std::string(20, 'x'));
}

TEST_F(ConfigSectionTest, AFreshSectionKeepsItsUnnamedBytesZero) {
  // No payload is set first, so the bytes around the fields are the ones the load itself creates.
  CXmlConfigFile file;
  file.LoadText(
      Node(19,
           "<PwmMinValue>-1</PwmMinValue><PwmMaxValue>-1</PwmMaxValue><DacMinValue>-1</DacMinValue>"
           "<DacMaxValue>-1</DacMaxValue><AuxInMinValue>-1</AuxInMinValue>"
           "<AuxInMaxValue>-1</AuxInMaxValue>")
          .c_str());
  std::vector<std::uint8_t> expected(46, 0);
  // Minus one turns both bytes of each of the six words to 0xFF. The other 34 of the 46 bytes must
  // stay zero.
  for (std::size_t offset : {0, 4, 14, 16, 22, 24}) platform::WriteLe16(expected, offset, 0xFFFF);
  const std::span<std::uint8_t> read = file.GetHrdwrConfig();
  EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.end()), expected);
}

// A payload of random bytes whose floats are finite and whose texts hold no white space
// at their ends, so that every field has one exact text form.
std::vector<std::uint8_t> RandomPayload(const ConfigSection& section, std::mt19937& random) {
  // Drawn as int because the standard distribution is not defined for eight-bit types.
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> payload(section.payloadBytes);
  for (std::uint8_t& b : payload) b = static_cast<std::uint8_t>(byte(random));
  for (const ConfigTag& tag : section.tags) {
    if (tag.type == FieldType::F32) {
      float value;
      do {
        // Drawing the bit pattern covers very small numbers and both signs of zero as well.
        // Infinities and NaNs are drawn again.
        value = std::bit_cast<float>(std::uniform_int_distribution<std::uint32_t>()(random));
      } while (!std::isfinite(value));
      platform::WriteLeFloat(payload, tag.offset, value);
    } else if (tag.type == FieldType::Text) {
      // At most one less than the field's size, which leaves room for the zero: 0 to 19 characters
      // in 20 bytes.
      const std::size_t length =
          std::uniform_int_distribution<std::size_t>(0, tag.size - 1u)(random);
      for (std::size_t i = 0; i < length; ++i) {
        int c = std::uniform_int_distribution<int>(33, 255)(random);
        // The draw starts at 33, so code 127 is what brings spaces into a text. The next line
        // turns a space at either end, or one following another space, into '#'.
        if (c == 127) c = ' ';
        if (c == ' ' && (i == 0 || i + 1 == length || payload[tag.offset + i - 1] == ' ')) c = '#';
        payload[tag.offset + i] = static_cast<std::uint8_t>(c);
      }
      payload[tag.offset + length] = 0;
      // A load clears the last byte of a text field, so a random value here would not survive the
      // comparison.
      payload[tag.offset + tag.size - 1u] = 0;
    } else if (tag.type == FieldType::Data) {
      // Sets the lowest bit of the first byte, so the block is never all zero.
      payload[tag.offset] |= 1;
    }
  }
  return payload;
}

TEST_F(ConfigSectionTest, RandomPayloadsKeepEveryByteThroughXml) {
  // The fixed seed repeats the same payloads on each run, so a failing round can be reproduced.
  std::mt19937 random(20240611);
  for (int round = 0; round < 200; ++round) {
    CXmlConfigFile source;
    CXmlConfigFile target;
    std::vector<std::vector<std::uint8_t>> payloads;
    for (const ConfigSection& section : ConfigSections()) {
      payloads.push_back(RandomPayload(section, random));
      source.SetSection(section.fileId, payloads.back());
      target.SetSection(section.fileId, payloads.back());
    }
    const std::string xml = Export(source);
    // Clear every named field in the target, then read the text back into it.
    for (const ConfigSection& section : ConfigSections()) {
      // The pointer difference is the section's index, and payloads was filled in that order. It
      // needs section to be a reference into the table; a copy would have an unrelated address.
      std::vector<std::uint8_t> cleared = payloads[&section - ConfigSections().data()];
      for (const ConfigTag& tag : section.tags) {
        if (tag.type == FieldType::Text) {
          // The text and its zero are read; the bytes after them are kept.
          for (std::size_t i = 0; i < tag.size && cleared[tag.offset + i] != 0; ++i)
            cleared[tag.offset + i] = '~';
          continue;
        }
        for (std::size_t i = 0; i < tag.size; ++i) {
          const unsigned bits = tag.IsBitGroup() ? (tag.Mask() >> (8 * i)) & 0xFF : 0xFF;
          // Only the field's own bits are cleared: with 0x0F claimed, 0xA5 becomes 0xA0.
          cleared[tag.offset + i] &= static_cast<std::uint8_t>(~bits);
        }
      }
      // What no field claims keeps its random value here, so the comparison below also shows that
      // the load left those bits alone.
      target.SetSection(section.fileId, cleared);
    }
    target.LoadText(xml.c_str());
    // Stops at the first failing round and prints the XML that caused it.
    ASSERT_EQ(prompt_->AskedCount(), 0u) << xml;
    for (std::size_t s = 0; s < ConfigSections().size(); ++s) {
      const std::span<std::uint8_t> read = target.Section(ConfigSections()[s].fileId);
      ASSERT_EQ(std::vector<std::uint8_t>(read.begin(), read.end()), payloads[s])
          << ConfigSections()[s].name << " in round " << round << "\n"
          << xml;
    }
  }
}

}  // namespace
