// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), as the user-data block
// of the XML configuration file carries it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string EncodeBase64(std::span<const std::uint8_t> bytes);

// Decodes every character of the alphabet and skips all others (padding, blanks, line
// breaks, stray text); bits left over at the end that make no whole byte are dropped.
std::vector<std::uint8_t> DecodeBase64Lenient(std::string_view text);
