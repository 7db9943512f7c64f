// An instrument configuration as XML text: one file node per instrument file, one field
// element per tag of config_section.h. CXmlConfigFile holds the files read from or to be
// written into that text, one record slot per file id, for the short time of one load,
// export or linearization import.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "comm/flash_file_record.h"
#include "config/config_section.h"

// The question asked before loading a file whose root version is below 1.
constexpr std::uint32_t kOldXmlFileQuestionId = 130;

class CXmlConfigFile {
 public:
  CXmlConfigFile() = default;

  // Reads an XML configuration file into the slots. A root version below 1 asks string 130
  // (Yes/No); on No nothing is read and the result is false. Errors inside one file node
  // are shown and end only that node. Throws ConfigFileError: "Unable to open xml file"
  // (cannot be read, or empty), "Invalid file format" (no root node, or text that is not
  // well-formed XML), "FileNode '...': missing or invalid FileID" (nodes before it stay
  // read).
  bool LoadFile(const std::filesystem::path& path);

  // The same on a text in memory, without the version question. A null text, or one that
  // is not well-formed, throws "Unable to parse xml string"; an empty text reads nothing.
  void LoadText(const char* text);

  // Writes the slots' values into the template and the whole document to `out`, each line
  // ended by `newline` (GetXmlText wants "\n", a file "\r\n"). Template nodes the format
  // does not know are copied unchanged. A null or not well-formed template throws "Unable
  // to parse xml string"; an empty one writes nothing.
  void ExportText(std::ostream& out, const char* templateText, std::string_view newline = "\n");

  // ExportText into a file with Windows line ends. The text goes to a temporary file that
  // replaces `path` only once complete, so a failed save keeps the previous file. Throws
  // "Unable to open file for write" when the file cannot be written.
  void SaveFile(const std::filesystem::path& path, const char* templateText);

  // Turns a linearization CSV file into the record of file id 11 in slot 11; every other
  // slot stays. See linearization_table.h for the file; throws ConfigFileError.
  void ImportFile(int fileId, const std::filesystem::path& path);

  // The record of a slot, or empty; a file id outside 0 to 19 throws "Invalid file id".
  FlashFileRecordPtr GetRecord(int fileId) const;

  // A section's payload (exactly its size). An empty slot first gets a zero-filled, sealed
  // record of the section's file id, size and layout version. The bytes stay valid until
  // the slot is replaced; callers who change them reseal the record (GetRecord).
  std::span<std::uint8_t> GetSysParam() { return Section(kSysParamFileId); }
  std::span<std::uint8_t> GetSysAuxParam() { return Section(kSysAuxParamFileId); }
  std::span<std::uint8_t> GetSysConfig() { return Section(kSysConfigFileId); }
  std::span<std::uint8_t> GetSysAuxCfg() { return Section(kSysAuxCfgFileId); }
  std::span<std::uint8_t> GetSysOutput() { return Section(kSysOutputFileId); }
  std::span<std::uint8_t> GetUserData() { return Section(kUserDataFileId); }
  std::span<std::uint8_t> GetHrdwrConfig() { return Section(kHrdwrConfigFileId); }

  // Copies a section's bytes (exactly its payload size, else false and nothing changes)
  // into its record and reseals it. A slot that is empty, or holds a record of another
  // layout version or a smaller payload, first gets a new zero-filled record.
  bool SetSysParam(std::span<const std::uint8_t> bytes) {
    return SetSection(kSysParamFileId, bytes);
  }
  bool SetSysAuxParam(std::span<const std::uint8_t> bytes) {
    return SetSection(kSysAuxParamFileId, bytes);
  }
  bool SetSysConfig(std::span<const std::uint8_t> bytes) {
    return SetSection(kSysConfigFileId, bytes);
  }
  bool SetSysAuxCfg(std::span<const std::uint8_t> bytes) {
    return SetSection(kSysAuxCfgFileId, bytes);
  }
  bool SetSysOutput(std::span<const std::uint8_t> bytes) {
    return SetSection(kSysOutputFileId, bytes);
  }
  bool SetUserData(std::span<const std::uint8_t> bytes) {
    return SetSection(kUserDataFileId, bytes);
  }
  bool SetHrdwrConfig(std::span<const std::uint8_t> bytes) {
    return SetSection(kHrdwrConfigFileId, bytes);
  }

  // The same by file id, for callers that walk the seven sections; Section() of a file id
  // the XML format does not know throws "Invalid file id".
  std::span<std::uint8_t> Section(int fileId);
  bool SetSection(int fileId, std::span<const std::uint8_t> bytes);

 private:
  std::array<FlashFileRecordPtr, kFileIdCount> slots_;
};
