// The vocabulary of the XML configuration file: for each instrument file the XML format
// knows, which element names (tags) map to which bytes of the file's payload, and the rows
// of the program's default template "XML_CONFIG" (element order, default values, help).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "comm/instrument_files.h"

// How a field's bytes become element text and back. Values are little-endian.
enum class FieldType : std::uint8_t {
  U16,      // unsigned 16-bit
  I16,      // signed 16-bit
  F32,      // 32-bit IEEE float
  Int,      // read as a signed 32-bit number, cut to the bit group
  U16Bits,  // read as an unsigned 16-bit number, masked to the bit group
  Text,     // zero-terminated text of `size` bytes
  Data,     // the user-data block as Base64 with its CRC-32
};

// The "help" attribute of a template element: absent, empty or a text.
struct HelpText {
  std::string_view text;
  bool present = false;
};

struct ConfigTag {
  std::string_view name;
  FieldType type;
  std::uint16_t offset;   // byte offset of the field, or of the word of a bit group
  std::uint16_t size;     // bytes of the field (2 for a bit group's word)
  std::uint8_t firstBit;  // bit group: lowest bit of the group in its word
  std::uint8_t bitCount;  // bit group: width; 16 for a whole word
  std::string_view templateValue;
  HelpText help;

  constexpr bool IsBitGroup() const { return type == FieldType::Int || type == FieldType::U16Bits; }
  constexpr std::uint16_t Mask() const {
    return static_cast<std::uint16_t>(((1u << bitCount) - 1u) << firstBit);
  }
};

// One instrument file as the XML format knows it.
struct ConfigSection {
  int fileId;
  std::string_view name;  // in messages ("SysParam")
  int expectedVersion;    // the file node's Version; kNoVersionCheck for user data
  std::size_t payloadBytes;
  int layoutVersion;                // bits 0-7 of the record's descriptor
  std::string_view element;         // the file node's name in the template
  bool noXmlEdit;                   // the template node carries NoXmlEdit="1" and no Version
  std::span<const ConfigTag> tags;  // in template order
};

constexpr int kNoVersionCheck = -1;

constexpr int kSysParamFileId = kSysParamFile.id;
constexpr int kSysAuxParamFileId = kSysAuxParamFile.id;
constexpr int kSysConfigFileId = kSysConfigFile.id;
constexpr int kSysAuxCfgFileId = kSysAuxConfigFile.id;
constexpr int kSysOutputFileId = kSysOutputFile.id;
constexpr int kHrdwrConfigFileId = kHrdwrCfgFile.id;
constexpr int kUserDataFileId = kUserData1File.id;

// The seven sections in template order (file ids 10, 5, 6, 4, 7, 19, 9).
std::span<const ConfigSection> ConfigSections();

// The section of a file id, or null when the XML format does not know the id.
const ConfigSection* FindConfigSection(int fileId);

// The section's tag whose name equals `name` ignoring case, or null.
const ConfigTag* FindConfigTag(const ConfigSection& section, std::string_view name);

// The template's root element and its version.
constexpr std::string_view kConfigRootElement = "OruLinkCfgFile";
constexpr std::string_view kConfigRootVersion = "53";

// The default template as the tables give it: a UTF-8 byte-order mark, then the root
// element enclosing every section's file node with its fields, written in the file
// layout with `newline` as line break. The program's "XML_CONFIG" resource holds this text.
std::string RenderConfigTemplate(std::string_view newline = "\r\n");
