// A structure check of Qt binary resource data (the "rcc" format) before it is handed to
// Qt, which trusts the offsets inside: every node, name and data block must lie inside the
// data, directories must point forwards (no cycles), and a compressed block must declare a
// sane unpacked size.
#pragma once

#include <cstddef>
#include <string_view>

// The largest unpacked size a compressed block may declare.
inline constexpr std::size_t kRccMaxUnpackedBytes = 64u << 20;

// True when Qt can read every entry of the data without reading outside it.
bool IsSoundRccData(std::string_view data);
