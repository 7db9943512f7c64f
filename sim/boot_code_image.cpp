/*
 * Builds a fixed boot code block for the simulator and stores it, scrambled with the caller's key,
 * as a stream in a new compound file.
 */
#include "sim/boot_code_image.h"

#include <cstring>
#include <memory>
#include <vector>

namespace sim {

namespace {
constexpr std::uint32_t kBootCodeAddress = 0x008000;
constexpr std::uint32_t kBootCodeEntry = 0x3F8000;
constexpr std::size_t kBootCodeBytes = 512;
constexpr char kBootCodeTitle[] = "Quorin simulator boot code";
}  // namespace

codefile::CodeBlock BootCodeImage() {
  static const std::vector<std::uint8_t> code = [] {
    std::vector<std::uint8_t> bytes(kBootCodeBytes);
    // A repeatable pattern cut to one byte: index 0 gives 5, 1 gives 18, and 20 gives 265, stored
    // as 9.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
    return bytes;
  }();
  const codefile::CodeRegion regions[] = {{kBootCodeAddress, code}};
  codefile::CodeBlock block = codefile::BuildCodeBlock(regions);
  // The size includes the terminating zero.
  std::memcpy(block.title.data(), kBootCodeTitle, sizeof kBootCodeTitle);
  block.entryAddress = kBootCodeEntry;
  codefile::SealCodeBlock(block);
  return block;
}

// A file that cannot be created throws kOpenFailed; a failed stream creation or commit throws
// kWriteFailed. Commit comes last, after the block is in the stream.
void WriteBootTemplate(const std::filesystem::path& path, const codefile::ScrambleKey& key) {
  std::unique_ptr<platform::CompoundFile> file;
  if (FAILED(platform::CompoundFile::Create(path, file)))
    throw codefile::CodeFileException(codefile::CodeFileError::kOpenFailed, path.string());
  platform::CompoundStream stream;
  if (FAILED(file->Root().CreateStream(codefile::kBootLoaderStream, stream)))
    throw codefile::CodeFileException(codefile::CodeFileError::kWriteFailed, path.string());
  codefile::WriteCodeBlock(BootCodeImage(), stream, key);
  if (FAILED(file->Commit()))
    throw codefile::CodeFileException(codefile::CodeFileError::kWriteFailed, path.string());
}

}  // namespace sim
