/*
 * Checks that settings objects survive saving to the registry and loading from it, and how
 * damaged, missing or oversized data is treated. Save and Load open the storage, report the
 * outcome to OnBeginSave or OnBeginLoad and run Serialize, where one list of fields serves both
 * directions. Some tests make a round trip and then inspect the file's text; others write raw
 * values past the settings code first. Each test has its own registry file in a temporary folder.
 */
#include "toolkit/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/tests/support/temp_dir.h"
#include "toolkit/settings_storage_registry.h"

namespace fs = std::filesystem;
using namespace platform;
using Stelvor::CSettings;
using Stelvor::CSettingsStorage;
using Stelvor::CSettingsStorageRegistry;
using Stelvor::SettingsDirection;
using Stelvor::SettingsFailures;
using Stelvor::SettingsSerializer;
using Stelvor::SettingsValues;

namespace {

constexpr const char* kKey = "Software\\Lumaric\\SettingsTest";

// One value of every kind the storage exchanges.
struct Sample : CSettings {
  // The starting values differ from the defaults in Serialize, 0 against 8 for u8, so a test can
  // tell a field that was given its default from one that was left alone.
  std::uint8_t u8 = 0;
  std::int8_t i8 = 0;
  std::uint16_t u16 = 0;
  std::int16_t i16 = 0;
  std::uint32_t u32 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  float f = 0;
  double d = 0;
  bool b = false;
  std::string text;
  std::u16string wide;
  unsigned char id[16] = {};  // no default
  std::string badName = "x";  // its name cannot be stored: every save of it fails

  bool withBadName = false;
  // Together with beginResults, this shows whether Serialize ran at all and whether the storage
  // had been opened.
  int serializeCalls = 0;
  std::vector<bool> beginResults;

  void OnBeginSave(bool opened) override { beginResults.push_back(opened); }
  void OnBeginLoad(bool opened) override { beginResults.push_back(opened); }

  // The order of the fields matters to FailuresFollowTheTolerantFlag: I8 must follow U8, I32 must
  // come after I8, and the bad name must come before U32.
  bool Serialize(SettingsFailures failures, CSettingsStorage& s, SettingsDirection direction,
                 SettingsValues values) override {
    ++serializeCalls;
    SettingsSerializer x(failures, s, direction, values);
    x.Value("U8", u8, 8);
    x.Value("I8", i8, -8);
    x.Value("U16", u16, 16);
    x.Value("I16", i16, -16);
    // The storage refuses a name with a line feed, which gives the tests a value that fails in the
    // middle of a save.
    if (withBadName) x.Value("Bad\nName", badName, "dflt");
    x.Value("U32", u32, 32u);
    x.Value("I32", i32, -32);
    x.Value("I64", i64, -64);
    x.Value("U64", u64, 64u);
    x.Value("F", f, 1.5f);
    x.Value("D", d, 2.5);
    x.Value("B", b, true);
    x.Value("Text", text, "default text");
    x.Value("Wide", wide, u"wide default");
    x.Binary("Id", id, sizeof id);
    return x.Result();
  }
};

struct NonTolerant : CSettingsStorageRegistry {
  using CSettingsStorageRegistry::CSettingsStorageRegistry;
  bool IsTolerant() const override { return false; }
};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp skips the test body, so no test runs without its own folder.
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path();
    Registry::SetFilePath(dir_ / "registry.reg");
  }

  std::string FileText() const {
    std::string s;
    ReadWholeFile(dir_ / "registry.reg", s);
    return s;
  }

  // Stores one raw value under kKey, as another program version or a hand edit might.
  static void Store(std::string_view name, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
    // Writes exactly the bytes given and adds no terminating zero, so a test can store
    // unterminated text or a value of the wrong size.
    ASSERT_EQ(RegSetValueEx(key, name, type, data.data(), static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Gives the four bytes as they lie in memory, which is the form RegSetValueEx takes for a
  // REG_DWORD.
  static std::string Dword(DWORD v) { return std::string(reinterpret_cast<char*>(&v), 4); }

  TempDir temp_{"settings-test"};
  fs::path dir_;
};

TEST_F(SettingsTest, MissingKeyGivesDefaultsAndFalse) {
  Sample s;
  s.id[0] = 0xAB;
  CSettingsStorageRegistry storage(HKEY_CURRENT_USER, kKey);
  // The result is false because the key is missing, yet the defaults are filled in, so the object
  // can be used either way.
  EXPECT_FALSE(s.Load(storage));
  EXPECT_EQ(s.beginResults, std::vector<bool>{false});
  EXPECT_EQ(s.serializeCalls, 1);  // runs although the key is missing
  EXPECT_EQ(s.u8, 8);
  EXPECT_EQ(s.i16, -16);
  EXPECT_EQ(s.i64, -64);
  EXPECT_EQ(s.f, 1.5f);
  EXPECT_EQ(s.d, 2.5);
  EXPECT_TRUE(s.b);
  EXPECT_EQ(s.text, "default text");
  EXPECT_EQ(s.wide, u"wide default");
  EXPECT_EQ(s.id[0], 0xAB);  // no default: keeps its content

  // A missing value in an existing key also takes its default, without failing the load.
  Store("U8", REG_DWORD, Dword(200));
  Sample t;
  EXPECT_TRUE(t.Load(storage));
  EXPECT_EQ(t.u8, 200);
  EXPECT_EQ(t.u16, 16);
}

TEST_F(SettingsTest, EveryExchangeRoundTrips) {
  Sample out;
  // The extreme values would expose a lost sign or a cut-off high part.
  out.u8 = 255;
  out.i8 = -128;
  out.u16 = 65535;
  out.i16 = -32768;
  out.u32 = 0xFFFFFFFFu;
  out.i32 = std::numeric_limits<std::int32_t>::min();
  out.i64 = std::numeric_limits<std::int64_t>::min();
  out.u64 = 0x0123456789ABCDEFull;
  out.f = -0.1f;
  out.d = 1.0 / 3;
  out.b = false;
  out.text = std::string(2000, 'x') + "\xC3\xBC";  // longer than the first read buffer
  // The last character lies outside the basic plane and takes two UTF-16 units, so the conversion
  // to the stored UTF-8 and back has to handle surrogate pairs.
  out.wide = u"Gr\u00fc\u00dfe \U0001F600";
  // Multiples of 17 run from 0x00 over 0x11 to 0xFF, so each byte is different and a shifted or
  // missing one shows.
  for (int i = 0; i < 16; ++i) out.id[i] = static_cast<unsigned char>(i * 17);
  CSettingsStorageRegistry storage(HKEY_CURRENT_USER, kKey);
  ASSERT_TRUE(out.Save(storage));

  Sample in;
  ASSERT_TRUE(in.Load(storage));
  EXPECT_EQ(in.u8, out.u8);
  EXPECT_EQ(in.i8, out.i8);
  EXPECT_EQ(in.u16, out.u16);
  EXPECT_EQ(in.i16, out.i16);
  EXPECT_EQ(in.u32, out.u32);
  EXPECT_EQ(in.i32, out.i32);
  EXPECT_EQ(in.i64, out.i64);
  EXPECT_EQ(in.u64, out.u64);
  // Exact comparison is right here: the bits are stored and not a decimal text, so nothing is
  // rounded.
  EXPECT_EQ(in.f, out.f);
  EXPECT_EQ(in.d, out.d);
  EXPECT_EQ(in.b, out.b);
  EXPECT_EQ(in.text, out.text);
  EXPECT_EQ(in.wide, out.wide);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in.id), 16),
            std::string(reinterpret_cast<char*>(out.id), 16));

  // The stored forms other programs and older versions read.
  std::string text = FileText();
  // Signed values are widened to 32 bits, so -128 becomes ffffff80. Floats and 64-bit numbers are
  // stored low byte first: -0.1f is 0xbdcccccd and appears as cd,cc,cc,bd. The "Wide" literal is
  // split before its "e" because the escape \x9F would otherwise take that letter in as another
  // hex digit.
  for (const char* line : {"\"I8\"=dword:ffffff80\n", "\"B\"=dword:00000000\n",
                           "\"F\"=hex:cd,cc,cc,bd\n", "\"U64\"=hex:ef,cd,ab,89,67,45,23,01\n",
                           "\"Wide\"=\"Gr\xC3\xBC\xC3\x9F"
                           "e \xF0\x9F\x98\x80\"\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

TEST_F(SettingsTest, StoredValuesOfOtherWidthTypeOrSizeAreHandledSafely) {
  // Narrow integers keep the low bits of a stored DWORD: 0x1234 gives 0x34 in U8, and 0xFFFFFF7F
  // gives 127 in I8. Any number other than 0 is true. The type must fit too: 0x3F800000 has the
  // bits of 1.0f, but as a REG_DWORD it leaves F at its default of 1.5.
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
    std::function<void(const Sample&)> check;
  } cases[] = {
      {"U8", REG_DWORD, Dword(0x1234), [](const Sample& s) { EXPECT_EQ(s.u8, 0x34); }},
      {"U16", REG_DWORD, Dword(0x12345), [](const Sample& s) { EXPECT_EQ(s.u16, 0x2345); }},
      {"I8", REG_DWORD, Dword(0xFFFFFF7F), [](const Sample& s) { EXPECT_EQ(s.i8, 0x7F); }},
      {"B", REG_DWORD, Dword(7), [](const Sample& s) { EXPECT_TRUE(s.b); }},
      // Wrong type or size: the default, never a half-read value.
      {"U32", REG_SZ, std::string("12\0", 3), [](const Sample& s) { EXPECT_EQ(s.u32, 32u); }},
      {"I32", REG_DWORD, "\x01\x02", [](const Sample& s) { EXPECT_EQ(s.i32, -32); }},
      {"D", REG_BINARY, "\x01\x02\x03\x04", [](const Sample& s) { EXPECT_EQ(s.d, 2.5); }},
      {"F", REG_DWORD, Dword(0x3F800000), [](const Sample& s) { EXPECT_EQ(s.f, 1.5f); }},
      {"I64", REG_BINARY, std::string(9, '\x01'), [](const Sample& s) { EXPECT_EQ(s.i64, -64); }},
      {"Text", REG_DWORD, Dword(0x41414141),
       [](const Sample& s) { EXPECT_EQ(s.text, "default text"); }},
      {"Text", REG_SZ, "no terminating zero",
       [](const Sample& s) { EXPECT_EQ(s.text, "no terminating zero"); }},
      {"Text", REG_SZ, std::string("cut\0here\0", 9),
       [](const Sample& s) { EXPECT_EQ(s.text, "cut"); }},
      // The identifier: 16 bytes read, 20 or 12 fail and keep the field.
      {"Id", REG_BINARY, std::string(16, '\x11'),
       [](const Sample& s) { EXPECT_EQ(s.id[15], 0x11); }},
      {"Id", REG_BINARY, std::string(20, '\x22'),
       [](const Sample& s) { EXPECT_EQ(s.id[0], 0xEE); }},
      {"Id", REG_BINARY, std::string(12, '\x33'),
       [](const Sample& s) { EXPECT_EQ(s.id[0], 0xEE); }},
  };
  CSettingsStorageRegistry storage(HKEY_CURRENT_USER, kKey);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.type) + " " +
                 std::to_string(c.data.size()));
    // Removes what the previous case stored. Store then creates the key again, so Load finds a key
    // holding only this one value.
    RegDeleteTree(HKEY_CURRENT_USER, kKey);
    Store(c.name, c.type, c.data);
    Sample s;
    // A filler that no case stores: finding 0xEE afterwards means the identifier was left
    // untouched.
    std::fill(std::begin(s.id), std::end(s.id), 0xEE);
    EXPECT_TRUE(s.Load(storage));  // tolerant: a bad value is not a failed load
    c.check(s);
  }
}

TEST_F(SettingsTest, FailuresFollowTheTolerantFlag) {
  // Without the tolerant flag the first value that cannot be read ends the load.
  Store("U8", REG_DWORD, Dword(1));
  Store("I32", REG_DWORD, Dword(5));
  Sample strict;
  // Neither the stored 5 nor the default -32, so 77 can only remain if the field was never
  // reached.
  strict.i32 = 77;
  NonTolerant nonTolerant(HKEY_CURRENT_USER, kKey);
  // U8 is present and read as 1. I8 is missing, which counts as a failure here and ends the load,
  // so the stored I32 is not read.
  EXPECT_FALSE(strict.Load(nonTolerant));
  EXPECT_EQ(strict.u8, 1);
  EXPECT_EQ(strict.i8, 0);    // missing: not given a default
  EXPECT_EQ(strict.i32, 77);  // after the failure: not touched

  // A value that cannot be written fails the save; the values after it are still written.
  Sample bad;
  bad.withBadName = true;
  // U32 comes after the bad name in Serialize, so reading 4242 back shows that the save went on
  // past the failure.
  bad.u32 = 4242;
  CSettingsStorageRegistry storage(HKEY_CURRENT_USER, kKey);
  EXPECT_FALSE(bad.Save(storage));
  Sample back;
  EXPECT_TRUE(back.Load(storage));
  EXPECT_EQ(back.u32, 4242u);

  // A key that cannot be created skips Serialize entirely.
  Sample none;
  // The doubled backslash leaves an empty part in the path, which makes it unusable as a key.
  CSettingsStorageRegistry broken(HKEY_CURRENT_USER, "Software\\\\Empty\\Part");
  EXPECT_FALSE(none.Save(broken));
  // Saving differs from loading here: a load runs Serialize even without a key, to give the
  // defaults.
  EXPECT_EQ(none.serializeCalls, 0);
  EXPECT_EQ(none.beginResults, std::vector<bool>{false});
  // A path too long for a key is refused, not shortened into another key.
  std::string longPath = "Software";
  while (longPath.size() <= CSettingsStorageRegistry::kMaxPathLength) longPath += "\\abcdefgh";
  // The loop adds nine characters at a time until the path is longer than the limit, so this path
  // is the first of its kind that must be refused.
  CSettingsStorageRegistry tooLong(HKEY_CURRENT_USER, longPath);
  EXPECT_FALSE(none.Save(tooLong));
  EXPECT_EQ(none.serializeCalls, 0);

  // Defaults only: every default, no storage touched.
  Sample fresh;
  fresh.id[3] = 9;
  // Passes the storage that could not be opened above; the call succeeds because kDefaultsOnly
  // does not use it.
  EXPECT_TRUE(fresh.Serialize(SettingsFailures::kTolerate, broken, SettingsDirection::kLoad,
                              SettingsValues::kDefaultsOnly));
  EXPECT_EQ(fresh.u16, 16);
  EXPECT_EQ(fresh.text, "default text");
  EXPECT_EQ(fresh.id[3], 9);
}

struct Point : CSettings {
  std::int32_t x = 0;
  std::string label;
  bool Serialize(SettingsFailures failures, CSettingsStorage& s, SettingsDirection direction,
                 SettingsValues values) override {
    SettingsSerializer v(failures, s, direction, values);
    v.Value("X", x, -1);
    v.Value("Label", label, "");
    return v.Result();
  }
};

// A nested object, an object array and a value array.
struct Shape : CSettings {
  Point origin;
  std::vector<Point> corners;
  std::vector<std::string> tags;
  bool Serialize(SettingsFailures, CSettingsStorage& s, SettingsDirection direction,
                 SettingsValues values) override {
    // The calls below go straight to the storage and would touch it even when only defaults are
    // wanted, so this case has to leave first.
    if (values == SettingsValues::kDefaultsOnly) return true;
    bool ok = s.ExchangeObject("Origin", origin, direction);
    std::uint32_t count = static_cast<std::uint32_t>(corners.size());
    // When saving, count goes in; when loading, BeginObjectArray fills it from the storage. The
    // vector can therefore be resized only after this call succeeds, and only a successful begin
    // is paired with an end.
    if (s.BeginObjectArray("Corners", count, direction)) {
      if (direction == SettingsDirection::kLoad) corners.resize(count);
      // The exchange stands before && ok, so the remaining items are still exchanged after one has
      // failed.
      for (std::uint32_t i = 0; i < count; ++i)
        ok = s.ExchangeArrayObject(i, corners[i], direction) && ok;
      s.EndObjectArray(direction);
    } else {
      ok = false;
    }
    count = static_cast<std::uint32_t>(tags.size());
    if (s.BeginValueArray("Tags", count, direction)) {
      if (direction == SettingsDirection::kLoad) tags.resize(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        // Plain values have no sub-key of their own. They lie side by side in the array's key
        // under names such as Item.0.
        ok = s.Exchange(s.GetArrayItemName(i), tags[i], direction) && ok;
      }
      ok = s.EndValueArray(direction) && ok;
    } else {
      ok = false;
    }
    return ok;
  }
};

TEST_F(SettingsTest, NestedObjectsAndArraysUseSubKeys) {
  Shape out;
  out.origin = Point();
  out.origin.x = 5;
  out.origin.label = "o";
  for (int i = 0; i < 3; ++i) {
    Point p;
    p.x = i * 10;
    p.label = "c" + std::to_string(i);
    out.corners.push_back(p);
  }
  out.tags = {"red", "", "blue"};
  CSettingsStorageRegistry storage(HKEY_CURRENT_USER, kKey);
  ASSERT_TRUE(out.Save(storage));

  std::string text = FileText();
  // Objects get one sub-key per index, so corner 2 with x = 20 appears under Corners\2 as
  // 00000014. Strings are values beside Count, and an empty one is stored too, or the count would
  // no longer match the items.
  for (const char* part :
       {"[HKEY_CURRENT_USER\\Software\\Lumaric\\SettingsTest\\Origin]\n\"X\"=dword:00000005",
        "[HKEY_CURRENT_USER\\Software\\Lumaric\\SettingsTest\\Corners]\n\"Count\"=dword:00000003",
        "[HKEY_CURRENT_USER\\Software\\Lumaric\\SettingsTest\\Corners\\2]\n\"X\"=dword:00000014",
        "[HKEY_CURRENT_USER\\Software\\Lumaric\\SettingsTest\\Tags]\n\"Count\"=dword:00000003\n"
        "\"Item.0\"=\"red\"\n\"Item.1\"=\"\"\n\"Item.2\"=\"blue\"\n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
  }

  Shape in;
  ASSERT_TRUE(in.Load(storage));
  EXPECT_EQ(in.origin.x, 5);
  ASSERT_EQ(in.corners.size(), 3u);
  EXPECT_EQ(in.corners[2].x, 20);
  EXPECT_EQ(in.corners[2].label, "c2");
  EXPECT_EQ(in.tags, out.tags);
}

TEST_F(SettingsTest, ArrayCountsAreCheckedBeforeUse) {
  CSettingsStorageRegistry storage(HKEY_CURRENT_USER, kKey);
  // Drives the storage directly, without a settings object, so the test itself has to pair
  // BeginSave with EndSave.
  ASSERT_TRUE(storage.BeginSave());
  std::uint32_t count = 0xFFFFFFFFu;  // -1
  EXPECT_FALSE(storage.BeginObjectArray("Corners", count, SettingsDirection::kSave));
  EXPECT_FALSE(storage.EndObjectArray(SettingsDirection::kSave));  // nothing was left open
  // Succeeds only if the refused array left the storage's nesting as it was.
  ASSERT_TRUE(storage.EndSave());

  // A damaged "Count" must not make anyone allocate a billion items.
  for (const char* array : {"Corners", "Tags"}) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, std::string(kKey) + "\\" + array, 0, KEY_WRITE, &key),
        ERROR_SUCCESS);
    DWORD huge = 1000000000;
    ASSERT_EQ(RegSetValueEx(key, "Count", REG_DWORD, &huge, 4), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  Shape in;
  EXPECT_FALSE(in.Load(storage));
  // Both vectors are still empty, so the huge count was refused before Shape could resize to it.
  EXPECT_TRUE(in.corners.empty());
  EXPECT_TRUE(in.tags.empty());
  // The largest index is written as an unsigned number; treated as signed it would read Item.-1.
  EXPECT_EQ(storage.GetArrayItemName(4294967295u), "Item.4294967295");
}

}  // namespace
