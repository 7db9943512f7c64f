// A file for parsers that read from a path: one private folder per process, on the memory
// file system when there is one (a harness writes its input for every run, and the atomic
// writers it exercises flush to disk), removed when the process ends normally.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace fuzz {

// The process's scratch folder, created on first use.
const std::filesystem::path& ScratchDir();

// ScratchDir()/name holding exactly `bytes`; aborts when it cannot be written, since a
// harness that silently tests nothing would pass for a sound parser.
std::filesystem::path WriteScratchFile(std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace fuzz
