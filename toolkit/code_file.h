// Code files (".qcf"): compound files whose streams "BootLoader" and "Application" each hold
// one code block (a 96-byte header, then a scrambled, CRC-checked payload of section
// records) and whose stream "Description" holds an 8-bit text. The firmware loader reads
// them; the program's flash clone writes them. Both sides use this one reader and writer.
//
// Code block header (little-endian): 0 "ORUD", 4 title (72 bytes, zero-padded), 76 version
// (1), 80 entry address, 84 payload length (not 0), 88 CRC-32 over the unscrambled payload
// followed by header bytes 0..87, 92 reserved. Payload: section records (word address,
// byte count n, check word, n data bytes), ended by a record whose address or count is 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compound_file.h"
#include "toolkit/quorin_loader_api.h"

namespace codefile {

inline constexpr std::size_t kHeaderBytes = 96;
inline constexpr std::size_t kTitleBytes = 72;
inline constexpr std::size_t kRecordHeaderBytes = 12;
inline constexpr std::size_t kEndRecordBytes = 16;
inline constexpr std::size_t kKeyChars = 17;
inline constexpr std::size_t kDescriptionMaxBytes = 1023;
inline constexpr char kBootLoaderStream[] = "BootLoader";
inline constexpr char kApplicationStream[] = "Application";
inline constexpr char kDescriptionStream[] = "Description";

// The scrambling key: a setting of the loader's own key, so that a site can enter its
// maker's key; anything but 17 printable characters falls back to kDefaultKey.
inline constexpr char kKeySettingKey[] = "Software\\Lumaric\\QuorinLoader";
inline constexpr char kKeySettingValue[] = "CodeFileKey";
inline constexpr char kDefaultKey[] = "QuorinLinkCodeKey";
static_assert(sizeof kDefaultKey == kKeyChars + 1);

// 17 characters and their terminating zero: payload byte i is combined with key[i % 18].
using ScrambleKey = std::array<std::uint8_t, kKeyChars + 1>;
ScrambleKey MakeScrambleKey(std::string_view text);  // kDefaultKey unless 17 printable chars
ScrambleKey ConfiguredKey();                         // from the setting, read on each call

// What went wrong; each side reports it with its own string-table text.
enum class CodeFileError {
  kOpenFailed,     // the file cannot be opened
  kInvalidStream,  // the stream is missing
  kCorrupted,      // header, length, CRC or section list do not hold
  kReadFailed,     // the payload cannot be read
  kNoDescription,  // the description cannot be read
  kNoValidData,    // a block to be written is not valid
  kWriteFailed,    // the file or a stream cannot be written
};

class CodeFileException : public std::runtime_error {
 public:
  CodeFileException(CodeFileError error, const std::string& detail)
      : std::runtime_error(detail), error_(error) {}
  CodeFileError Error() const noexcept { return error_; }

 private:
  CodeFileError error_;
};

struct CodeBlock {
  std::array<std::uint8_t, kTitleBytes> title{};
  std::uint32_t version = 1;
  std::uint32_t entryAddress = 0;
  std::uint32_t payloadLength = 0;
  std::uint32_t checksum = 0;
  std::uint32_t reserved = 0;
  std::vector<std::uint8_t> payload;  // unscrambled unless `scrambled`
  bool scrambled = false;

  std::array<std::uint8_t, kHeaderBytes> EncodeHeader() const;
};

struct CodeRegion {
  std::uint32_t wordAddress = 0;
  std::span<const std::uint8_t> bytes;
};

struct CodeSection {
  std::uint32_t wordAddress = 0;
  std::uint32_t byteCount = 0;
  std::uint32_t checkWord = 0;
  std::span<const std::uint8_t> data;  // into the block's payload
};

// The standard CRC-32 (zip, Ethernet) of the unscrambled payload followed by header bytes
// 0..87.
std::uint32_t ComputeChecksum(const CodeBlock& block);

// A sealed block of the regions in list order, with the end record.
CodeBlock BuildCodeBlock(std::span<const CodeRegion> regions);
void SealCodeBlock(CodeBlock& block);
// Magic (always "ORUD" in memory), version 1, length not 0, and the CRC when the payload
// is present and unscrambled; a block without payload passes on its header alone.
bool IsValidCodeBlock(const CodeBlock& block);
void ScrambleCodeBlock(CodeBlock& block, const ScrambleKey& key);

// The section records up to the end record. A record that does not fit in the payload
// (the first one too) is kCorrupted: a damaged file is never half loaded.
std::vector<CodeSection> ListCodeBlockSections(const CodeBlock& block);

// Reads a block from a stream: the header is checked (magic, version, length not 0 and
// not beyond the stream) before the payload is allocated, then read, unscrambled and
// checked by CRC.
CodeBlock ReadCodeBlock(platform::CompoundStream& stream, const ScrambleKey& key);
CodeBlock DecodeCodeBlock(std::span<const std::uint8_t> bytes, const ScrambleKey& key);
// The header and the scrambled payload as stored (the block itself is left as it was).
std::vector<std::uint8_t> EncodeCodeBlock(const CodeBlock& block, const ScrambleKey& key);
void WriteCodeBlock(const CodeBlock& block, platform::CompoundStream& stream,
                    const ScrambleKey& key);

// The loader's summary of a description text ("Version =", "FileVer = ", "Options = ").
CodeFileInfo ParseCodeFileInfo(std::string_view description);

// An open code file (read only).
class CodeFile {
 public:
  static std::unique_ptr<CodeFile> Open(const std::filesystem::path& path);  // kOpenFailed
  CodeBlock ReadImage(std::string_view stream, const ScrambleKey& key) const;
  std::string ReadDescription() const;  // kNoDescription

 private:
  std::unique_ptr<platform::CompoundFile> file_;
};

// Writes a whole code file (through a temporary file and a rename).
void WriteCodeFile(const std::filesystem::path& path, const CodeBlock& bootLoader,
                   const CodeBlock& application, std::string_view description,
                   const ScrambleKey& key);

}  // namespace codefile
