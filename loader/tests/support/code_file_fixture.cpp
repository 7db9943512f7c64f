/*
 * Builds code files for the loader tests out of patterned sections. A fixed boot image and the
 * caller's application are packed into blocks, given the check words the simulated target expects,
 * and written to disk. The sections are returned as well, so a test can compare them with what
 * reached the flash.
 */
#include "support/code_file_fixture.h"

#include "sim/boot_loader.h"
#include "toolkit/code_file.h"

namespace {

codefile::CodeBlock BlockOf(const std::vector<FixtureSection>& sections, std::uint32_t entry) {
  std::vector<codefile::CodeRegion> regions;
  for (const auto& s : sections) regions.push_back({s.wordAddress, s.bytes});
  codefile::CodeBlock block = codefile::BuildCodeBlock(regions);
  // Check words as the target verifies them: the sum of the section's words.
  std::size_t at = 0;
  for (const auto& s : sections) {
    std::vector<std::uint16_t> words(s.bytes.size() / 2);
    for (std::size_t i = 0; i < words.size(); ++i)
      words[i] = static_cast<std::uint16_t>(s.bytes[2 * i] | s.bytes[2 * i + 1] << 8);
    const std::uint16_t check = sim::SectionCheckWord(words);
    // The check word goes into bytes 8 and 9 of the record's header, low byte first.
    block.payload[at + 8] = static_cast<std::uint8_t>(check);
    block.payload[at + 9] = static_cast<std::uint8_t>(check >> 8);
    at += codefile::kRecordHeaderBytes + s.bytes.size();
  }
  block.entryAddress = entry;
  // Sealed last, once the check words and the entry address have their final values.
  codefile::SealCodeBlock(block);
  return block;
}

}  // namespace

std::vector<FixtureSection> MakeSections(const std::vector<std::uint32_t>& addresses,
                                         std::size_t bytesEach, std::uint8_t seed) {
  std::vector<FixtureSection> sections;
  for (std::uint32_t address : addresses) {
    FixtureSection s{address, std::vector<std::uint8_t>(bytesEach)};
    // With seed 1 and address 0x3F6000 the bytes run 1, 8, 15 and wrap at 256.
    for (std::size_t i = 0; i < bytesEach; ++i)
      s.bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + address);
    sections.push_back(std::move(s));
    ++seed;
  }
  return sections;
}

FixtureFile WriteFixtureFile(const std::filesystem::path& path,
                             std::vector<FixtureSection> application, std::string description) {
  FixtureFile file;
  file.path = path;
  file.bootEntry = 0x3F8000;
  file.boot = MakeSections({0x008000, 0x008100}, 64, 0x30);
  file.application = std::move(application);
  codefile::WriteCodeFile(path, BlockOf(file.boot, file.bootEntry), BlockOf(file.application, 0),
                          description, codefile::ConfiguredKey());
  return file;
}
