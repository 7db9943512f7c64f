// Shared fixtures of the configuration tests: a known configuration with a value of every
// kind, the test data folder, and little-endian access to payload bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/byte_codec.h"

class CXmlConfigFile;

// Stores the known configuration's seven sections in `file`.
void FillKnownConfiguration(CXmlConfigFile& file);

// config/tests/data/<name>, and config/resources/<name>.
std::filesystem::path ConfigTestDataPath(const std::string& name);
std::filesystem::path ConfigResourcePath(const std::string& name);

// The whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

std::string GetText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size);
void PutText(std::span<std::uint8_t> bytes, std::size_t offset, const std::string& text);
