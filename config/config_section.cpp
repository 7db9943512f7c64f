/*
 * Describes the configuration sections as compile-time tables that tie each XML element to a place
 * in a binary payload, a default text and an optional help text. The lookups find a section by
 * file id and then a tag by element name; the tag found is what FieldFromText and FieldToText need
 * to convert the value. RenderConfigTemplate walks the same tables to build a complete default
 * document, so a table entry shapes both the conversion and the template. The tables are constant,
 * and a compile-time check ties their offsets to the payload sizes.
 */
#include "config/config_section.h"

#include <array>

#include <pugixml.hpp>

#include "config/xml_tree_printer.h"
#include "platform/text.h"

namespace {

// Not the same as Help(""): that one is marked present, so the template writes an empty help
// attribute, while a tag with kNoHelp gets no attribute.
constexpr HelpText kNoHelp{};
constexpr HelpText Help(std::string_view text) { return HelpText{text, true}; }

// Covers the number types only: 4 bytes for a float, 2 for the 16-bit ones. Text and Data have no
// fixed size and pass theirs to TextField and DataField.
constexpr std::uint16_t PlainSize(FieldType type) { return type == FieldType::F32 ? 4 : 2; }

constexpr ConfigTag PlainField(std::string_view tag, FieldType type, std::uint16_t offset,
                               std::string_view value, HelpText help) {
  // First bit 0 and count 16 stand for the whole word, meaning the tag is not a bit group.
  return ConfigTag{tag, type, offset, PlainSize(type), 0, 16, value, help};
}

// Bits first to last of the 16-bit word at `word`.
constexpr ConfigTag BitsField(std::string_view tag, FieldType type, std::uint16_t word,
                              std::uint8_t first, std::uint8_t last, std::string_view value,
                              HelpText help) {
  // Both ends are included, hence the + 1: bits 8 to 11 make a count of 4 and hold 0 to 15, and
  // bits 14 to 14 make a single flag. The subtraction yields an int, so the cast is needed to put
  // it into the braces without a narrowing error.
  return ConfigTag{tag,   type, word, 2, first, static_cast<std::uint8_t>(last - first + 1),
                   value, help};
}

// The size includes the closing zero: a field of 20 bytes takes at most 19 bytes of text, and
// FieldFromText cuts the rest. It must be at least 1, because that function computes size - 1.
constexpr ConfigTag TextField(std::string_view tag, std::uint16_t offset, std::uint16_t size,
                              std::string_view value, HelpText help) {
  return ConfigTag{tag, FieldType::Text, offset, size, 0, 16, value, help};
}

// The size counts the payload bytes alone. The 4 bytes of CRC-32 exist just in the XML text, so a
// 256-byte field travels as a 260-byte block, which is 348 Base64 characters.
constexpr ConfigTag DataField(std::string_view tag, std::uint16_t offset, std::uint16_t size,
                              std::string_view value, HelpText help) {
  return ConfigTag{tag, FieldType::Data, offset, size, 0, 16, value, help};
}

// Tags, help texts and default values are the file vocabulary as the instruments' files
// spell it, misspellings included; do not correct them.
constexpr ConfigTag kSysParamTags[] = {
    PlainField("SysParamFlags", FieldType::U16, 0, "0",
               Help("1-Linear. Tbl required, 2-SysOut required, 8-Use Older Filter, 16-Do not Save "
                    "Totalizer, 32-LCD Disabled")),
    PlainField("RxBufSize", FieldType::U16, 2, "1000", kNoHelp),
    PlainField("CentroidMode", FieldType::U16, 18, "0", Help("0-Geometric, 1-Gravity, 2=Average")),
    PlainField("TransducerType", FieldType::U16, 4, "0", Help("0-Fixed, 1-clampon")),
    PlainField("PushbuttonDelayToReset", FieldType::I16, 16, "1", Help("-1=disabled, time in sec")),
    PlainField("TravelTimeFreq", FieldType::U16, 6, "0", Help("0=631 DeltaT 1 TravelT")),
};
// Address and baud code of one port share a word: address 5 with baud code 3 is stored as 0x0305.
// Each is written under its own mask, so setting one keeps the other, and bits 12 to 15, which
// have no tag, keep their content too.
constexpr ConfigTag kSysAuxParamTags[] = {
    PlainField("SysAuxParamFlags", FieldType::U16, 0, "0", Help("Not Used")),
    BitsField("Com1Address", FieldType::Int, 2, 0, 7, "0",
              Help("0 - No address, 1-126=valid addesses")),
    BitsField("Com1Baud", FieldType::Int, 2, 8, 11, "0",
              Help("0-19200, 1-9600, 2-19200, 3-38400, 4-57600")),
    BitsField("Com1TxDelay", FieldType::Int, 4, 0, 7, "0",
              Help("Turn-around delay in ms (default:0 - not implemented yet)")),
    BitsField("Com2Address", FieldType::Int, 6, 0, 7, "0",
              Help("0 - No address, 1-126=valid addesses")),
    BitsField("Com2Baud", FieldType::Int, 6, 8, 11, "0",
              Help("0-19200, 1-9600, 2-19200, 3-38400, 4-57600")),
    BitsField("Com2TxDelay", FieldType::Int, 8, 0, 7, "0",
              Help("Turn-around delay in ms (default:10 - not implemented yet)")),
};
// The order of the entries is the order of the elements in the template and need not follow the
// offsets: PreFilter at 54 comes after FilterTimeDomainAverage at 76. Some bytes have no tag, such
// as 2 to 3 and 48 to 51; converting fields leaves them as they are. TransducerMount spans bits 0
// to 15 and is therefore read back as a signed 16-bit number, unlike the narrower Int groups.
constexpr ConfigTag kSysConfigTags[] = {
    PlainField("SysConfigFlags", FieldType::U16, 0, "0",
               Help("Bits: 1-Reverse Flow, 2-Mass Flow, 4-Fixed Xducer Reynolds, 16-Disable Tx "
                    "Divide, 32-Position Coarse A/D Data Early in window")),
    PlainField("CoarseSamplingRate", FieldType::U16, 4, "4",
               Help("1 - 12.5Mhz, 2 - 25MHz, 4 - 50MHz")),
    PlainField("FineSamplingRate", FieldType::U16, 6, "4",
               Help("1 - 12.5Mhz, 2 - 25MHz, 4 - 50MHz")),
    TextField("FlowUnits", 8, 20, "ml/min", kNoHelp),
    PlainField("FlowCoefficient", FieldType::F32, 28, "1.0",
               Help("Converts GPS to the units above")),
    PlainField("FlowMin", FieldType::F32, 32, "-10000", kNoHelp),
    PlainField("FlowMax", FieldType::F32, 36, "10000", kNoHelp),
    PlainField("FlowLowFlowCutoff", FieldType::F32, 40, "0", kNoHelp),
    PlainField("FlowLowSigCutoff", FieldType::F32, 44, "2", kNoHelp),
    PlainField("FlowLowSigCutoffHoldTime", FieldType::U16, 52, "2",
               Help("Time in 0.1 sec to hold flow with low sig")),
    PlainField("TxDelay", FieldType::U16, 56, "7", Help("Rx to Tx delay (us)")),
    PlainField("RxDelayMin", FieldType::U16, 58, "30", Help("Min Rx delay (us)")),
    PlainField("RxDelayMax", FieldType::U16, 60, "130", Help("Max Rx delay (us)")),
    PlainField("DeltatMin", FieldType::I16, 62, "-10", Help("Min delta-t (ns)")),
    PlainField("DeltatMax", FieldType::I16, 64, "10", Help("Max delta-t (ns)")),
    PlainField("Filter", FieldType::U16, 66, "80", kNoHelp),
    PlainField("FilterSensitivity", FieldType::U16, 68, "0", kNoHelp),
    PlainField("FilterHysterysis", FieldType::U16, 70, "0", kNoHelp),
    PlainField("FilterMinHysterysis", FieldType::U16, 72, "0", kNoHelp),
    PlainField("FilterBadDataRejection", FieldType::U16, 74, "0", kNoHelp),
    PlainField("FilterTimeDomainAverage", FieldType::U16, 76, "0", kNoHelp),
    PlainField("PreFilter", FieldType::U16, 54, "50",
               Help("Time(in ms) to average before the normal filter (Default:50, Min:20)")),
    PlainField("HistDataType", FieldType::U16, 78, "1",
               Help("DataType: 0 - raw deltat, 1 - filt deltat, 2 - flow rate, 3 - SoundSpeed 4 - "
                    "sigstr, 5-max A/D")),
    PlainField("HistDataAvgTime", FieldType::U16, 80, "50",
               Help("The time (in ms) to average for every hist entry (min=20ms)")),
    TextField("TotalUnits", 82, 20, "ml", kNoHelp),
    PlainField("TotalCoefficient", FieldType::F32, 104, "0.1666666667", kNoHelp),
    PlainField("PipeAbsRouphness", FieldType::F32, 108, "0", Help("inches")),
    PlainField("PipeInsideDiam", FieldType::F32, 112, "0", Help("inches")),
    PlainField("FluidSoundSpeed", FieldType::F32, 116, "0", Help("FPS")),
    PlainField("FluidAbsViscocity", FieldType::F32, 120, "0", Help("cp (CentiPoise)")),
    PlainField("FluidSpecGravity", FieldType::F32, 124, "0", kNoHelp),
    BitsField("TransducerMount", FieldType::Int, 128, 0, 15, "1", Help("0-I, 1-Z, 2-V, 4-W")),
    PlainField("TransducerCoef", FieldType::F32, 132, "1.0", kNoHelp),
    PlainField("TransducerCorrCoef", FieldType::F32, 136, "1.0", kNoHelp),
    PlainField("TransducerOtherTravelTime", FieldType::F32, 140, "0",
               Help("Travel time in Pipe and liner")),
    PlainField("TransducerNominalTravelTime", FieldType::F32, 144, "0", Help("us")),
    PlainField("TransducerSpacing", FieldType::F32, 148, "0", Help("inches")),
    PlainField("FluidSpecGravitySoundSpeedA", FieldType::F32, 152, "0.1", kNoHelp),
    PlainField("FluidSpecGravitySoundSpeedB", FieldType::F32, 156, "10", kNoHelp),
};
// The two TxSignalDiv fields are the low and high byte of the word at 6, so their defaults of 1
// and 1 together make 0x0101. Bytes 20 to 23 have no tag and stay untouched by the conversion.
constexpr ConfigTag kSysAuxCfgTags[] = {
    PlainField("SysAuxFlags", FieldType::U16, 0, "0",
               Help("1=NoAutoDelay, 2=NoAutoGain, 4=NoAutoTxDivide, 8=NoLinear, 16=NoSoundSpeed, "
                    "32-Disable AutoZero, 128=Track PID SetPt, 256=SimulDT, 512=SimulTT")),
    PlainField("RxGain", FieldType::U16, 2, "1", kNoHelp),
    PlainField("RxDelay", FieldType::U16, 4, "72", kNoHelp),
    BitsField("TxSignalDivFine", FieldType::Int, 6, 0, 7, "1", kNoHelp),
    BitsField("TxSignalDivCoarse", FieldType::Int, 6, 8, 15, "1", kNoHelp),
    PlainField("TraveltOffset", FieldType::F32, 12, "2", kNoHelp),
    PlainField("DeltatZeroOffset", FieldType::F32, 16, "0", kNoHelp),
    PlainField("DeltatZeroAutoOffsetMax", FieldType::F32, 24, "0",
               Help("Max Autozero offset (default = 2ns)")),
    PlainField("FlowCorrectionFactor", FieldType::F32, 8, "1.0", kNoHelp),
    PlainField("SimulDeltaT", FieldType::F32, 28, "9.5", kNoHelp),
    PlainField("SimulTravelT", FieldType::F32, 32, "80.5", kNoHelp),
};
// PwmFreqMode and FreqDuty share the word at 4 although they stand apart in the list: mode 1 with
// a duty of 50 is 0x3201. Bit 7 of that word and bit 15 of the two DigMode words belong to no tag
// and survive a write. The U16Bits type parses its text as an unsigned 16-bit number, so "-1" is
// refused as a bad value.
constexpr ConfigTag kSysOutputTags[] = {
    PlainField("OutputFilter", FieldType::U16, 0, "1",
               Help("Extra filter for display and analog out")),
    PlainField("DisplayFlags", FieldType::U16, 44, "1",
               Help("1-Flow, 2-Total, 4-TotalPos, 8-TotalNeg, 16-SigStr")),
    PlainField("DisplayDwellTime", FieldType::U16, 46, "5", Help("secoonds")),
    BitsField("PwmFreqMode", FieldType::U16Bits, 4, 0, 6, "1", Help("0-off, 1-PWM, 2-Freq")),
    PlainField("PwmFreqMinFlow", FieldType::F32, 8, "0", kNoHelp),
    PlainField("PwmFreqMaxFlow", FieldType::F32, 12, "1000", kNoHelp),
    PlainField("FreqMin", FieldType::I16, 16, "2000", Help("Only In Freq Mode (Hz)")),
    PlainField("FreqMax", FieldType::I16, 18, "10000", Help("Only In Freq Mode (Hz)")),
    BitsField("FreqDuty", FieldType::U16Bits, 4, 8, 15, "50",
              Help("Only In Freq Mode Duty Cycle (%)")),
    BitsField("Dig1Mode", FieldType::U16Bits, 20, 0, 13, "0",
              Help("0-None, 11-SS less than, 21-Flow less than, 22-Flow greater than")),
    BitsField("Dig1RevPolarity", FieldType::U16Bits, 20, 14, 14, "0", kNoHelp),
    PlainField("Dig1Limit", FieldType::F32, 24, "0", kNoHelp),
    PlainField("Dig1Hysterysis", FieldType::F32, 28, "0", kNoHelp),
    BitsField("Dig2Mode", FieldType::U16Bits, 32, 0, 13, "0",
              Help("0-None, 11-SS less than, 21-Flow less than, 22-Flow greater than")),
    BitsField("Dig2RevPolarity", FieldType::U16Bits, 32, 14, 14, "0", kNoHelp),
    PlainField("Dig2Limit", FieldType::F32, 36, "0", kNoHelp),
    PlainField("Dig2Hysterysis", FieldType::F32, 40, "0", kNoHelp),
};
// PwmMinValue leads the list although AuxInMinValue has the lowest offset; the template keeps the
// order given here. The limits are signed 16-bit values, so a text above 32767 is refused.
constexpr ConfigTag kHrdwrConfigTags[] = {
    PlainField("PwmMinValue", FieldType::I16, 14, "0",
               Help("Press Ctrl key while clicking OK to update this file")),
    PlainField("PwmMaxValue", FieldType::I16, 16, "4096",
               Help("Press Ctrl key while clicking OK to update this file")),
    PlainField(
        "DacMinValue", FieldType::I16, 22, "0",
        Help("Value to produce 1V output. Press Ctrl key while clicking OK to update this file")),
    PlainField(
        "DacMaxValue", FieldType::I16, 24, "4096",
        Help("Value to produce 10V output. Press Ctrl key while clicking OK to update this file")),
    PlainField("AuxInMinValue", FieldType::I16, 0, "0", Help("")),
    PlainField("AuxInMaxValue", FieldType::I16, 4, "4096", Help("")),
};
// "None" is a placeholder that leaves the user data alone when read: its four letters are all in
// the Base64 alphabet and decode to 3 bytes, not the 260 of a block with its CRC-32, so the
// payload is not changed.
constexpr ConfigTag kUserDataTags[] = {
    DataField("Data", 0, 256, "None", kNoHelp),
};

// One row per section, in the order the template writes them. A row refers to its tag table rather
// than holding the tags, so those tables must have static lifetime. A new tag table takes effect
// only through a row here, and the array size of 7 has to grow with the rows.
constexpr std::array<ConfigSection, 7> kSections{{
    {kSysParamFileId, "SysParam", 1, kSysParamFile.bytes, kSysParamFile.version, "SystemParameters",
     false, kSysParamTags},
    {kSysAuxParamFileId, "SysAuxParam", 1, kSysAuxParamFile.bytes, kSysAuxParamFile.version,
     "SystemAuxParameters", false, kSysAuxParamTags},
    {kSysConfigFileId, "SysConfig", 1, kSysConfigFile.bytes, kSysConfigFile.version,
     "SystemConfiguration", false, kSysConfigTags},
    {kSysAuxCfgFileId, "SysAuxCfg", 2, kSysAuxConfigFile.bytes, kSysAuxConfigFile.version,
     "SystemAuxConfiguration", false, kSysAuxCfgTags},
    {kSysOutputFileId, "SysOutput", 1, kSysOutputFile.bytes, kSysOutputFile.version, "SystemOutput",
     false, kSysOutputTags},
    {kHrdwrConfigFileId, "HrdwrConfig", 2, kHrdwrCfgFile.bytes, kHrdwrCfgFile.version,
     "HrdwrConfiguration", false, kHrdwrConfigTags},
    {kUserDataFileId, "UserData", kNoVersionCheck, kUserData1File.bytes, kUserData1File.version,
     "UserData", true, kUserDataTags},
}};

// Every field lies inside its payload and every bit group inside its word.
constexpr bool TablesFit() {
  for (const ConfigSection& section : kSections) {
    for (const ConfigTag& tag : section.tags) {
      // The sum is computed as int, so two 16-bit values cannot wrap. The end may equal the
      // payload size: user data runs from 0 to 256.
      if (tag.offset + tag.size > section.payloadBytes) return false;
      // Just bit groups are held to a single 2-byte word; Text and Data tags are longer and pass.
      // Dig1RevPolarity has first bit 14 and count 1, giving 15, which fits.
      if (tag.IsBitGroup() && (tag.size != 2 || tag.firstBit + tag.bitCount > 16)) return false;
    }
  }
  return true;
}
// A wrong offset stops the build. CheckFits in the field conversion is still needed, since it
// tests the size of the payload actually passed in.
static_assert(TablesFit());

}  // namespace

std::span<const ConfigSection> ConfigSections() { return kSections; }

// Returns null for an id without a section, so the caller has to test the result. The pointer
// leads into the constant table and stays valid for the whole run.
const ConfigSection* FindConfigSection(int fileId) {
  for (const ConfigSection& section : kSections) {
    if (section.fileId == fileId) return &section;
  }
  return nullptr;
}

const ConfigTag* FindConfigTag(const ConfigSection& section, std::string_view name) {
  for (const ConfigTag& tag : section.tags) {
    // Case is ignored and the first match wins, so two tags of one section must differ in more
    // than case. An unknown name gives null.
    if (platform::EqualsNoCase(tag.name, name)) return &tag;
  }
  return nullptr;
}

// Builds the document from the tables alone, without a payload. The tables hold string views,
// which need not end in a zero, while pugixml takes zero-terminated strings; hence the temporary
// std::string around each one. It lives until the call ends, and pugixml keeps its own copy.
std::string RenderConfigTemplate(std::string_view newline) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child(std::string(kConfigRootElement).c_str());
  root.append_attribute("Version") = std::string(kConfigRootVersion).c_str();
  for (const ConfigSection& section : kSections) {
    pugi::xml_node node = root.append_child(std::string(section.element).c_str());
    node.append_attribute("FileID") = platform::FormatInt(section.fileId).c_str();
    // User data is marked as not editable in XML and carries no Version attribute; the other
    // sections carry the version expected of them.
    if (section.noXmlEdit) {
      node.append_attribute("NoXmlEdit") = "1";
    } else {
      node.append_attribute("Version") = platform::FormatInt(section.expectedVersion).c_str();
    }
    for (const ConfigTag& tag : section.tags) {
      pugi::xml_node field = node.append_child(std::string(tag.name).c_str());
      // Decided by the present flag, not by the text, so AuxInMinValue gets help="".
      if (tag.help.present) field.append_attribute("help") = std::string(tag.help.text).c_str();
      // The default goes in exactly as spelled in the table, not through FieldToText:
      // FlowCoefficient appears as "1.0" here, whereas a stored 1.0 is written as "1".
      field.append_child(pugi::node_pcdata).set_value(std::string(tag.templateValue).c_str());
    }
  }
  // The UTF-8 byte order mark has to be in the string before the tree is printed into it, so that
  // it comes first in the file.
  std::string text = "\xEF\xBB\xBF";
  PrintXmlTree(document, text, newline);
  return text;
}
