// Class and interface identifiers: the 16-byte GUID with its text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and the little-endian byte form files store.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
  friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};
static_assert(sizeof(GUID) == 16 && std::is_standard_layout_v<GUID> &&
              std::is_trivially_copyable_v<GUID>);

using IID = GUID;
using CLSID = GUID;

inline constexpr GUID GUID_NULL{};

namespace platform {

namespace detail {
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace detail

// Exactly 38 characters with braces and dashes in place; hex digits in either case.
// Anything else (blanks, missing braces, short groups) gives no value.
constexpr std::optional<GUID> ParseGuid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  for (std::size_t dash : {9u, 14u, 19u, 24u})
    if (text[dash] != '-') return std::nullopt;
  // Reads `count` hex digits from `pos`; -1 on a non-digit.
  auto hex = [&](std::size_t pos, std::size_t count) -> std::int64_t {
    std::int64_t v = 0;
    for (std::size_t i = 0; i < count; ++i) {
      int d = detail::HexDigit(text[pos + i]);
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  };
  std::int64_t d1 = hex(1, 8), d2 = hex(10, 4), d3 = hex(15, 4);
  if (d1 < 0 || d2 < 0 || d3 < 0) return std::nullopt;
  GUID g{static_cast<std::uint32_t>(d1),
         static_cast<std::uint16_t>(d2),
         static_cast<std::uint16_t>(d3),
         {}};
  constexpr std::size_t kData4At[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (std::size_t i = 0; i < 8; ++i) {
    std::int64_t b = hex(kData4At[i], 2);
    if (b < 0) return std::nullopt;
    g.Data4[i] = static_cast<std::uint8_t>(b);
  }
  return g;
}

// For identifiers written in the code: a malformed literal does not compile.
consteval GUID MakeGuid(std::string_view text) {
  std::optional<GUID> g = ParseGuid(text);
  if (!g) throw "malformed GUID literal";
  return *g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case hex digits.
std::string FormatGuid(const GUID& guid);

constexpr bool IsNullGuid(const GUID& guid) { return guid == GUID_NULL; }

// The byte image of Windows: Data1, Data2 and Data3 little-endian, Data4 as written.
std::array<std::uint8_t, 16> GuidToBytes(const GUID& guid);
GUID GuidFromBytes(std::span<const std::uint8_t, 16> bytes);

}  // namespace platform

template <>
struct std::hash<GUID> {
  std::size_t operator()(const GUID& g) const noexcept {
    std::uint64_t hi = (std::uint64_t{g.Data1} << 32) | (std::uint64_t{g.Data2} << 16) | g.Data3;
    std::uint64_t lo = 0;
    for (std::uint8_t b : g.Data4) lo = (lo << 8) | b;
    return std::hash<std::uint64_t>{}(hi ^ (lo * 0x9E3779B97F4A7C15ull));
  }
};
