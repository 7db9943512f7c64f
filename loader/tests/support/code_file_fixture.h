// Code files for the loader tests: a small boot code image and an application of a few
// sections (one in the configuration sector), with check words the simulator verifies.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct FixtureSection {
  std::uint32_t wordAddress = 0;
  std::vector<std::uint8_t> bytes;
};

struct FixtureFile {
  std::filesystem::path path;
  std::uint32_t bootEntry = 0;
  std::vector<FixtureSection> boot;
  std::vector<FixtureSection> application;
};

// Sections of `bytesEach` bytes at the given word addresses, filled with a pattern of seed.
std::vector<FixtureSection> MakeSections(const std::vector<std::uint32_t>& addresses,
                                         std::size_t bytesEach, std::uint8_t seed);
// Writes the code file with the configured key; check words are the simulator's sums.
FixtureFile WriteFixtureFile(const std::filesystem::path& path,
                             std::vector<FixtureSection> application,
                             std::string description = "Version = 4.10.2010.0401\nFileVer = 3\n");
