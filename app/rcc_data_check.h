// A structure check of Qt binary resource data (the "rcc" format) before it is handed to
// Qt, which trusts the offsets inside: the tree, names and data parts start after the header
// and inside the data, the root is a directory, every node, name and data block lies inside
// the data, directories point forwards (no cycles), and a compressed block declares a sane
// unpacked size.
#pragma once

#include <cstddef>
#include <string_view>

// The largest unpacked size a compressed block may declare.
inline constexpr std::size_t kRccMaxUnpackedBytes = 64u << 20;

// True when Qt can read every entry of the data without reading outside it.
bool IsSoundRccData(std::string_view data);
