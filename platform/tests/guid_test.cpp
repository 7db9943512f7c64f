#include "platform/guid.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

namespace {

// Identifiers are written in the code as literals checked at compile time.
static_assert(platform::MakeGuid("{0d379f51-b6db-4bbe-8382-690fed3305d6}").Data1 == 0x0D379F51);
static_assert(platform::MakeGuid("{0D379F51-B6DB-4BBE-8382-690FED3305D6}").Data4[7] == 0xD6);

TEST(Guid, TextAndBytesRoundTripInTheWindowsLayout) {
  struct Case {
    const char* text;
    const char* formatted;
    std::array<std::uint8_t, 16> bytes;
  };
  const Case cases[] = {
      {"{0D379F51-B6DB-4BBE-8382-690FED3305D6}",
       "{0D379F51-B6DB-4BBE-8382-690FED3305D6}",
       {0x51, 0x9F, 0x37, 0x0D, 0xDB, 0xB6, 0xBE, 0x4B, 0x83, 0x82, 0x69, 0x0F, 0xED, 0x33, 0x05,
        0xD6}},
      {"{4abdb8c0-cdfe-11d1-a7de-dabb1ec0ffee}",
       "{4ABDB8C0-CDFE-11D1-A7DE-DABB1EC0FFEE}",
       {0xC0, 0xB8, 0xBD, 0x4A, 0xFE, 0xCD, 0xD1, 0x11, 0xA7, 0xDE, 0xDA, 0xBB, 0x1E, 0xC0, 0xFF,
        0xEE}},
      {"{00000000-0000-0000-0000-000000000000}", "{00000000-0000-0000-0000-000000000000}", {}},
      {"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}",
       "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<GUID> g = platform::ParseGuid(c.text);
    ASSERT_TRUE(g);
    EXPECT_EQ(platform::FormatGuid(*g), c.formatted);
    EXPECT_EQ(platform::GuidToBytes(*g), c.bytes);
    EXPECT_EQ(platform::GuidFromBytes(c.bytes), *g);
  }
  EXPECT_TRUE(platform::IsNullGuid(*platform::ParseGuid("{00000000-0000-0000-0000-000000000000}")));
}

TEST(Guid, MalformedTextIsRefused) {
  const char* cases[] = {
      "",
      "{}",
      "0D379F51-B6DB-4BBE-8382-690FED3305D6",     // no braces
      "(0D379F51-B6DB-4BBE-8382-690FED3305D6)",   // other brackets
      "{0D379F51-B6DB-4BBE-8382-690FED3305D6",    // no closing brace
      "{0D379F51-B6DB-4BBE-8382-690FED3305D6}x",  // trailing character
      " {0D379F51-B6DB-4BBE-8382-690FED3305D6}",  // leading blank
      "{0D379F51-B6DB-4BBE-8382-690FED3305D}",    // short last group
      "{0D379F51-B6DB-4BBE-8382-690FED3305D6A}",  // long last group
      "{0D379F51B-6DB-4BBE-8382-690FED3305D6}",   // dash moved
      "{0D379F51-B6DB-4BBE-8382_690FED3305D6}",   // dash replaced
      "{0D379F51-B6DB-4BBE-83820690FED3305D6}",   // dash missing, length off
      "{0D379G51-B6DB-4BBE-8382-690FED3305D6}",   // not hex
      "{0D379F51-B6DB-4BBE-8382-690FED3305 6}",   // blank inside
      "{+D379F51-B6DB-4BBE-8382-690FED3305D6}",   // sign
      "{0x379F51-B6DB-4BBE-8382-690FED3305D6}",   // prefix
  };
  for (const char* c : cases) EXPECT_FALSE(platform::ParseGuid(c)) << '"' << c << '"';
}

TEST(Guid, ComparesAndHashesOnEveryByte) {
  GUID a = platform::MakeGuid("{3267198E-CD11-11D0-8256-444553540000}");
  GUID b = a;
  b.Data4[7] = 1;
  GUID c = a;
  c.Data3 = 0x11D1;
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  EXPECT_LT(a, b);
  EXPECT_LT(a, c);
  std::unordered_set<GUID> set{a, b, c, a};
  EXPECT_EQ(set.size(), 3u);
  std::map<GUID, int> map{{b, 2}, {a, 1}};
  EXPECT_EQ(map.begin()->second, 1);
}

}  // namespace
