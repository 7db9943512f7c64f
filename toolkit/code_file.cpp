/*
 * Reads and writes code files: compound files with a description and two code blocks, each a
 * header followed by a payload scrambled with a key. In memory a block is normally plain, and its
 * checksum covers the plain payload. Reading therefore checks the header, unscrambles and then
 * compares the CRC, while writing checks the block first and scrambles a copy. Failures leave as
 * CodeFileException through Fail. The payload itself is a chain of section records, built by
 * BuildCodeBlock and walked by ListCodeBlockSections.
 */
#include "toolkit/code_file.h"

#include <algorithm>
#include <boost/crc.hpp>
#include <cstdio>
#include <cstring>

#include "platform/byte_codec.h"
#include "platform/registry.h"

namespace codefile {

namespace {

constexpr std::uint8_t kMagic[4] = {'O', 'R', 'U', 'D'};
// The title lies between the magic and offset 76. ComputeChecksum takes the header up to
// kOffChecksum, so a field moved behind that offset is no longer covered, as is the case for the
// reserved word.
constexpr std::size_t kOffVersion = 76, kOffEntry = 80, kOffLength = 84, kOffChecksum = 88,
                      kOffReserved = 92;

[[noreturn]] void Fail(CodeFileError error, const std::string& detail) {
  throw CodeFileException(error, detail);
}

// The header fields of a stored header; the title and magic are checked by the caller.
CodeBlock DecodeHeader(std::span<const std::uint8_t> header) {
  CodeBlock block;
  std::copy_n(header.begin() + 4, kTitleBytes, block.title.begin());
  block.version = platform::ReadLe32(header, kOffVersion);
  block.entryAddress = platform::ReadLe32(header, kOffEntry);
  block.payloadLength = platform::ReadLe32(header, kOffLength);
  block.checksum = platform::ReadLe32(header, kOffChecksum);
  block.reserved = platform::ReadLe32(header, kOffReserved);
  return block;
}

bool HeaderHolds(std::span<const std::uint8_t> header, const CodeBlock& block) {
  // Whether the length fits the data at hand is left to the callers, who know the size of their
  // source.
  return std::equal(std::begin(kMagic), std::end(kMagic), header.begin()) && block.version == 1 &&
         block.payloadLength != 0;
}

// Checks and unscrambles a block whose payload has just been read.
void Finish(CodeBlock& block, const ScrambleKey& key) {
  // ScrambleCodeBlock flips this flag, and IsValidCodeBlock rejects a block still marked
  // scrambled, so it must be true before the call. A wrong key shows up here as a CRC mismatch,
  // just like damaged data.
  block.scrambled = true;
  ScrambleCodeBlock(block, key);
  if (!IsValidCodeBlock(block)) Fail(CodeFileError::kCorrupted, "code block CRC mismatch");
}

bool IsPrintable(char c) { return c >= 0x20 && c < 0x7F; }

// The number after `key` read by a "%d" at `offset` characters from the key's start.
bool ScanAfter(std::string_view text, std::string_view key, std::size_t offset, int* value) {
  const std::size_t at = text.find(key);
  // The second test keeps substr from throwing when the text ends right after the key. `*value`
  // changes only when a number is found.
  if (at == std::string_view::npos || at + offset > text.size()) return false;
  const std::string rest(text.substr(at + offset));
  return std::sscanf(rest.c_str(), "%d", value) == 1;
}

}  // namespace

ScrambleKey MakeScrambleKey(std::string_view text) {
  // A text of the wrong length or with a character outside 0x20 to 0x7E is dropped whole. The
  // default is copied without this check, so it has to fit the key by itself.
  if (text.size() != kKeyChars || !std::all_of(text.begin(), text.end(), IsPrintable))
    text = kDefaultKey;
  ScrambleKey key{};
  std::copy(text.begin(), text.end(), key.begin());
  return key;
}

ScrambleKey ConfiguredKey() {
  std::string text;
  if (platform::RegGetString(platform::HKEY_CURRENT_USER, kKeySettingKey, kKeySettingValue,
                             &text) != ERROR_SUCCESS)
    text.clear();
  return MakeScrambleKey(text);
}

std::array<std::uint8_t, kHeaderBytes> CodeBlock::EncodeHeader() const {
  std::array<std::uint8_t, kHeaderBytes> header{};
  std::copy(std::begin(kMagic), std::end(kMagic), header.begin());
  std::copy(title.begin(), title.end(), header.begin() + 4);
  platform::WriteLe32(header, kOffVersion, version);
  platform::WriteLe32(header, kOffEntry, entryAddress);
  platform::WriteLe32(header, kOffLength, payloadLength);
  platform::WriteLe32(header, kOffChecksum, checksum);
  platform::WriteLe32(header, kOffReserved, reserved);
  return header;
}

std::uint32_t ComputeChecksum(const CodeBlock& block) {
  boost::crc_32_type crc;
  crc.process_bytes(block.payload.data(), block.payload.size());
  const auto header = block.EncodeHeader();
  // The header part stops before the checksum field, which cannot cover itself. Payload first,
  // then header: the order is part of the format, and files already written fail the check if it
  // changes.
  crc.process_bytes(header.data(), kOffChecksum);
  return crc.checksum();
}

// Lays the regions out one after another, each behind a record header, and leaves an end record
// after the last. A region with word address 0 or without bytes would read as that end record and
// hide the regions behind it.
CodeBlock BuildCodeBlock(std::span<const CodeRegion> regions) {
  std::size_t length = kEndRecordBytes;
  for (const CodeRegion& region : regions) length += kRecordHeaderBytes + region.bytes.size();
  CodeBlock block;
  // The zero fill does real work: it forms the end record and leaves the third word of each record
  // header at 0.
  block.payload.assign(length, 0);
  std::size_t at = 0;
  for (const CodeRegion& region : regions) {
    platform::WriteLe32(block.payload, at, region.wordAddress);
    platform::WriteLe32(block.payload, at + 4, static_cast<std::uint32_t>(region.bytes.size()));
    std::copy(region.bytes.begin(), region.bytes.end(),
              block.payload.begin() + static_cast<std::ptrdiff_t>(at + kRecordHeaderBytes));
    at += kRecordHeaderBytes + region.bytes.size();
  }
  block.payloadLength = static_cast<std::uint32_t>(length);
  SealCodeBlock(block);
  return block;
}

// Version and length are set before the checksum because it covers them. Call it on a plain
// payload, and again after a change to the title, the entry address or the payload.
void SealCodeBlock(CodeBlock& block) {
  block.version = 1;
  block.payloadLength = static_cast<std::uint32_t>(block.payload.size());
  block.checksum = ComputeChecksum(block);
}

bool IsValidCodeBlock(const CodeBlock& block) {
  if (block.version != 1 || block.payloadLength == 0) return false;
  // A block with only its header counts as valid, without a CRC test. EncodeCodeBlock therefore
  // compares the payload size on its own.
  if (block.payload.empty()) return true;
  return !block.scrambled && block.payload.size() == block.payloadLength &&
         ComputeChecksum(block) == block.checksum;
}

void ScrambleCodeBlock(CodeBlock& block, const ScrambleKey& key) {
  // XOR with the repeated key undoes itself, so the same call scrambles and unscrambles. The key
  // starts anew at payload byte 0, not at the start of the header.
  for (std::size_t i = 0; i < block.payload.size(); ++i) block.payload[i] ^= key[i % key.size()];
  block.scrambled = !block.scrambled;
}

// The sections' data are views into the block's payload, so they hold only while the block lives
// and its payload is left alone. The payload must be unscrambled, or the record headers make no
// sense.
std::vector<CodeSection> ListCodeBlockSections(const CodeBlock& block) {
  std::vector<CodeSection> sections;
  const std::span<const std::uint8_t> payload(block.payload);
  std::size_t at = 0;
  while (at < payload.size()) {
    const std::size_t left = payload.size() - at;
    if (left < kRecordHeaderBytes) {
      // A tail too short for a record is only fine as the start of an end record.
      if (std::any_of(payload.begin() + static_cast<std::ptrdiff_t>(at), payload.end(),
                      [](std::uint8_t b) { return b != 0; }))
        Fail(CodeFileError::kCorrupted, "section record cut short");
      break;
    }
    CodeSection section;
    section.wordAddress = platform::ReadLe32(payload, at);
    section.byteCount = platform::ReadLe32(payload, at + 4);
    section.checkWord = platform::ReadLe32(payload, at + 8);
    // Ends the walk before the size test, so what follows an end record is never looked at. A
    // payload that stops exactly behind its last section is accepted as well.
    if (section.wordAddress == 0 || section.byteCount == 0) break;
    // Written as a subtraction so that a huge count cannot overflow a sum; `left` is at least one
    // record header here.
    if (section.byteCount > left - kRecordHeaderBytes)
      Fail(CodeFileError::kCorrupted, "section runs past the payload");
    section.data = payload.subspan(at + kRecordHeaderBytes, section.byteCount);
    sections.push_back(section);
    at += kRecordHeaderBytes + section.byteCount;
  }
  return sections;
}

CodeBlock DecodeCodeBlock(std::span<const std::uint8_t> bytes, const ScrambleKey& key) {
  if (bytes.size() < kHeaderBytes) Fail(CodeFileError::kCorrupted, "code block header cut short");
  CodeBlock block = DecodeHeader(bytes.first(kHeaderBytes));
  // The size test above keeps this subtraction from wrapping. Bytes behind the announced payload
  // are ignored.
  if (!HeaderHolds(bytes, block) || block.payloadLength > bytes.size() - kHeaderBytes)
    Fail(CodeFileError::kCorrupted, "code block header invalid");
  block.payload.assign(
      bytes.begin() + kHeaderBytes,
      bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes + block.payloadLength));
  Finish(block, key);
  return block;
}

CodeBlock ReadCodeBlock(platform::CompoundStream& stream, const ScrambleKey& key) {
  if (!stream.IsOpen()) Fail(CodeFileError::kInvalidStream, "no stream");
  std::array<std::uint8_t, kHeaderBytes> header{};
  std::size_t got = 0;
  if (FAILED(stream.Seek(0)) || FAILED(stream.Read(header.data(), header.size(), &got)) ||
      got != header.size())
    Fail(CodeFileError::kCorrupted, "code block header cut short");
  CodeBlock block = DecodeHeader(header);
  // Checked before anything is allocated: a length beyond the stream is a damaged file.
  if (!HeaderHolds(header, block) || block.payloadLength > stream.Size() - kHeaderBytes)
    Fail(CodeFileError::kCorrupted, "code block header invalid");
  block.payload.resize(block.payloadLength);
  // The length was already found to fit the stream, so a short read here is reported as a read
  // failure and not as a corrupted file.
  if (FAILED(stream.Read(block.payload.data(), block.payload.size(), &got)) ||
      got != block.payload.size())
    Fail(CodeFileError::kReadFailed, "code block payload cut short");
  Finish(block, key);
  return block;
}

std::vector<std::uint8_t> EncodeCodeBlock(const CodeBlock& block, const ScrambleKey& key) {
  if (!IsValidCodeBlock(block) || block.payload.size() != block.payloadLength)
    Fail(CodeFileError::kNoValidData, "no valid code block");
  // Scrambling works in place, so it is done on a copy and the caller's block stays plain. The
  // copied checksum still describes the plain payload, which is what Finish compares.
  CodeBlock copy = block;
  ScrambleCodeBlock(copy, key);
  const auto header = copy.EncodeHeader();
  // Sized once and filled: GCC 12 takes an insert behind the header for an overrun at -O2.
  std::vector<std::uint8_t> bytes(header.size() + copy.payload.size());
  // The inner copy returns the position behind the header, where the payload then goes.
  std::copy(copy.payload.begin(), copy.payload.end(),
            std::copy(header.begin(), header.end(), bytes.begin()));
  return bytes;
}

void WriteCodeBlock(const CodeBlock& block, platform::CompoundStream& stream,
                    const ScrambleKey& key) {
  if (!stream.IsOpen()) Fail(CodeFileError::kInvalidStream, "no stream");
  // Encoded before the stream is touched, so an invalid block throws without changing what is
  // stored.
  const std::vector<std::uint8_t> bytes = EncodeCodeBlock(block, key);
  if (FAILED(stream.Seek(0)) || FAILED(stream.Write(bytes.data(), bytes.size())))
    Fail(CodeFileError::kWriteFailed, "code block not written");
}

CodeFileInfo ParseCodeFileInfo(std::string_view text) {
  CodeFileInfo info;
  const std::size_t at = text.find("Version =");
  if (at != std::string_view::npos && at + 10 <= text.size()) {
    // The key has 9 characters; 10 also skips the blank after the equals sign. "Version =
    // 1.2.2010.15" gives year 2010 and build 15, and fewer than four numbers leave both fields as
    // they were.
    const std::string rest(text.substr(at + 10));
    int a = 0, b = 0, year = 0, build = 0;
    if (std::sscanf(rest.c_str(), "%d.%d.%d.%d", &a, &b, &year, &build) == 4) {
      info.versionYear = static_cast<std::int16_t>(year);
      info.versionBuild = static_cast<std::int16_t>(build);
    }
  }
  int value = 0;
  // Depends on the year parsed above: up to 2005 the file version is 1 whatever the text says, and
  // later years take it from "FileVer = " if that is there.
  if (info.versionYear > 2005) {
    if (ScanAfter(text, "FileVer = ", 10, &value))
      info.fileVersion = static_cast<std::int16_t>(value);
  } else {
    info.fileVersion = 1;
  }
  value = 0;
  if (ScanAfter(text, "Options = ", 10, &value)) info.options = static_cast<std::int16_t>(value);
  return info;
}

std::unique_ptr<CodeFile> CodeFile::Open(const std::filesystem::path& path) {
  auto file = std::unique_ptr<CodeFile>(new CodeFile);
  if (path.empty() ||
      FAILED(platform::CompoundFile::Open(path, platform::CompoundFile::Mode::kRead, file->file_)))
    Fail(CodeFileError::kOpenFailed, "cannot open " + path.string());
  return file;
}

CodeBlock CodeFile::ReadImage(std::string_view name, const ScrambleKey& key) const {
  platform::CompoundStream stream;
  if (FAILED(file_->Root().OpenStream(name, stream)))
    Fail(CodeFileError::kInvalidStream, "no stream " + std::string(name));
  return ReadCodeBlock(stream, key);
}

std::string CodeFile::ReadDescription() const {
  platform::CompoundStream stream;
  std::string text(kDescriptionMaxBytes, '\0');
  std::size_t got = 0;
  if (FAILED(file_->Root().OpenStream(kDescriptionStream, stream)) ||
      FAILED(stream.Read(text.data(), text.size(), &got)))
    Fail(CodeFileError::kNoDescription, "no description");
  // A description shorter than the buffer is normal, so a short read is no error here; a longer
  // one is cut at kDescriptionMaxBytes.
  text.resize(got);
  return text;
}

void WriteCodeFile(const std::filesystem::path& path, const CodeBlock& bootLoader,
                   const CodeBlock& application, std::string_view description,
                   const ScrambleKey& key) {
  std::unique_ptr<platform::CompoundFile> file;
  if (FAILED(platform::CompoundFile::Create(path, file)))
    Fail(CodeFileError::kOpenFailed, "cannot create " + path.string());
  platform::CompoundStorage root = file->Root();
  platform::CompoundStream stream;
  if (FAILED(root.CreateStream(kDescriptionStream, stream)) ||
      FAILED(stream.Write(description.data(), description.size())))
    Fail(CodeFileError::kWriteFailed, "description not written");
  // Each block goes through EncodeCodeBlock, so an invalid one throws after the file was created
  // but before Commit.
  for (auto [name, block] :
       {std::pair{kBootLoaderStream, &bootLoader}, std::pair{kApplicationStream, &application}}) {
    if (FAILED(root.CreateStream(name, stream))) Fail(CodeFileError::kWriteFailed, name);
    WriteCodeBlock(*block, stream, key);
  }
  if (FAILED(file->Commit())) Fail(CodeFileError::kWriteFailed, "cannot write " + path.string());
}

}  // namespace codefile
