/*
 * Drives the registry API against a real file in a temporary directory, checking results both
 * through handles and as raw file text, so that the view in memory and the stored form are held
 * against each other. The fixture points the store, which is static state of the process, at a new
 * path before its tests touch a key. Forked children stand in for other running instances and
 * report back through their exit status. The final test uses neither file nor handles and runs the
 * parser and formatter directly on text.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/registry_tree.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running. With an empty directory the path
    // below would become a plain "registry.reg" in the working directory.
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path();
    file_ = dir_ / "registry.reg";
    Registry::SetFilePath(file_);
  }

  // The result of the read is dropped, so callers judge by the text alone and do not learn why a
  // read failed.
  static std::string Read(const fs::path& p) {
    std::string s;
    ReadWholeFile(p, s);
    return s;
  }

  // Uses EXPECT because a fatal assertion needs a function returning void. The caller gets an open
  // handle with full access and has to close it.
  static HKEY Create(std::string_view path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    return key;
  }

  // A failed ASSERT leaves only this helper, so the calling test runs on and meets the missing
  // value later.
  static void SetDword(HKEY key, std::string_view name, DWORD v) {
    ASSERT_EQ(RegSetValueEx(key, name, REG_DWORD, &v, 4), ERROR_SUCCESS);
  }

  std::vector<fs::path> DamagedCopies() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      // A search backwards from position 0 can match at position 0 only, which makes this a prefix
      // test. Nothing is assumed about the rest of the name.
      if (e.path().filename().string().rfind("registry.reg.damaged-", 0) == 0) {
        out.push_back(e.path());
      }
    }
    return out;
  }

  TempDir temp_{"registry-test"};
  fs::path dir_;
  fs::path file_;
};

// The data holds the exact bytes to store, including the ending zero where there is one, because
// the registry keeps a text at the size given. The label serves failure messages only.
struct TypedValue {
  const char* label;
  std::string name;
  DWORD type;
  std::string data;
};

// Goes by the list's length, so zero bytes count: Bytes({1, 2, 0, 0xfe}) is four bytes long.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// "\\k\\k..." with depth components.
std::string DeepPath(int depth) {
  // DeepPath(2) gives "\k\k". The leading backslash lets it follow a root name directly; a path
  // relative to a root handle must drop it with substr(1).
  std::string p;
  for (int i = 0; i < depth; ++i) p += "\\k";
  return p;
}

// Called once to write and once to compare, so it has to return the same list each time. Several
// entries are irregular on purpose, such as a DWORD of three bytes or a text without its zero:
// they must come back as stored, not tidied up.
std::vector<TypedValue> EveryKind() {
  std::string ramp;
  // 300 bytes run through all values 0 to 255 and then start again, ending at 43 (299 & 0xFF),
  // which is also too much for one line of hex.
  for (int i = 0; i < 300; ++i) ramp += static_cast<char>(i & 0xFF);
  // The explicit lengths keep zero bytes that a conversion from a plain literal would stop at:
  // "a\0b\0\0" with length 5 stays whole, where the literal alone would give just "a".
  return {
      {"dword", "Level", REG_DWORD, Bytes({0x0a, 0, 0, 0})},
      {"dword high bit", "Mask", REG_DWORD, Bytes({0xff, 0xff, 0xff, 0xff})},
      {"dword of 3 bytes", "Short", REG_DWORD, Bytes({1, 2, 3})},
      {"binary", "Guid", REG_BINARY, Bytes({1, 2, 0, 0xfe})},
      {"empty binary", "Nothing", REG_BINARY, ""},
      {"long binary over lines", "Ramp", REG_BINARY, ramp},
      {"text", "LogDirectory", REG_SZ, std::string("/home/op/logs\0", 14)},
      {"escapes", "Quote", REG_SZ, std::string("C:\\a \"b\"\0", 9)},
      {"utf-8 text", "Unit", REG_SZ, std::string("D\xC3\xBCse \xC2\xB5s\0", 10)},
      {"empty text", "Empty", REG_SZ, std::string("\0", 1)},
      {"text without zero", "Bare", REG_SZ, "abc"},
      {"text with newline", "Lines", REG_SZ, std::string("a\nb\0", 4)},
      {"text with bad utf-8", "Raw", REG_SZ, std::string("\xff\xfe\0", 3)},
      {"default value", "", REG_SZ, std::string("dflt\0", 5)},
      {"qword", "Big", REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"multi-string", "List", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
      {"name with quote", "a\"b\\c", REG_DWORD, Bytes({7, 0, 0, 0})},
  };
}

// Checks the written text first and then reads through a different path, so that values still held
// in memory for the first file cannot answer for the stored ones.
TEST_F(RegistryTest, EveryKindOfValueRoundTripsThroughTheFile) {
  HKEY key = Create("Software\\Lumaric\\QuorinLink");
  for (const auto& v : EveryKind()) {
    ASSERT_EQ(RegSetValueEx(key, v.name, v.type, v.data.data(), static_cast<DWORD>(v.data.size())),
              ERROR_SUCCESS)
        << v.label;
  }
  RegCloseKey(key);
  HKEY machine = nullptr;
  // Both roots share one file, each under its own full root name, which the last expected text
  // below checks.
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Lumaric", 0, KEY_WRITE, &machine),
            ERROR_SUCCESS);
  SetDword(machine, "Level", 1);
  RegCloseKey(machine);

  std::string text = Read(file_);
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  // A value that has no exact plain form falls back to hex with its type number. "Bare" lacks the
  // ending zero that a quoted text implies, so it is written as hex(1):61,62,63; in quotes it
  // would come back one byte longer. The bytes 0a 00 00 00 are read low byte first and give
  // dword:0000000a.
  for (const char* line :
       {"[HKEY_CURRENT_USER\\Software\\Lumaric\\QuorinLink]\n", "\"Level\"=dword:0000000a\n",
        "\"Guid\"=hex:01,02,00,fe\n", "\"LogDirectory\"=\"/home/op/logs\"\n",
        "\"Quote\"=\"C:\\\\a \\\"b\\\"\"\n", "@=\"dflt\"\n", "\"Bare\"=hex(1):61,62,63\n",
        "\"Big\"=hex(b):01,02,",
        "[HKEY_LOCAL_MACHINE\\Software\\Lumaric]\n\"Level\"=dword:00000001\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  }

  // A fresh store over a copy of the file reads back every byte and type.
  fs::copy_file(file_, dir_ / "copy.reg");
  Registry::SetFilePath(dir_ / "copy.reg");
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLink", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  for (const auto& v : EveryKind()) {
    DWORD type = 0;
    // 400 bytes hold the longest value, 300 bytes, so no query runs short. The filler is not zero,
    // so a byte counted in the size but never written cannot pass for an ending zero.
    std::string buf(400, '\x55');
    DWORD size = static_cast<DWORD>(buf.size());
    ASSERT_EQ(RegQueryValueEx(key, v.name, &type, buf.data(), &size), ERROR_SUCCESS) << v.label;
    EXPECT_EQ(type, v.type) << v.label;
    EXPECT_EQ(buf.substr(0, size), v.data) << v.label;
  }
  RegCloseKey(key);
}

// The spelling used first is the one kept: storing "COMPORT" after "comport" changes the number to
// 4 but adds no value and leaves the old name.
TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirCase) {
  HKEY key = Create("Software\\Lumaric\\SerialPorts");
  const char dev[] = "/dev/ttyUSB3";
  // sizeof counts the ending zero, so 13 bytes are stored, while RegGetString below gives back the
  // 12 characters without it.
  ASSERT_EQ(RegSetValueEx(key, "COM5", REG_SZ, dev, sizeof dev), ERROR_SUCCESS);
  SetDword(key, "comport", 3);
  SetDword(key, "COMPORT", 4);  // the same value, stored again
  RegCloseKey(key);

  std::string out;
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, "software\\LUMARIC\\serialports", "com5", &out),
            ERROR_SUCCESS);
  EXPECT_EQ(out, "/dev/ttyUSB3");
  DWORD v = 0;
  EXPECT_EQ(RegGetDword(HKEY_CURRENT_USER, "SOFTWARE\\Lumaric\\SerialPorts", "ComPort", &v),
            ERROR_SUCCESS);
  EXPECT_EQ(v, 4u);

  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\LUMARIC", 0, KEY_READ, &key), ERROR_SUCCESS);
  std::string name;
  ASSERT_EQ(RegEnumKeyEx(key, 0, &name), ERROR_SUCCESS);
  EXPECT_EQ(name, "SerialPorts");
  EXPECT_EQ(RegEnumKeyEx(key, 1, &name), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\lumaric\\serialports", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  std::vector<std::string> names;
  for (DWORD i = 0; RegEnumValue(key, i, &name) == ERROR_SUCCESS; ++i) names.push_back(name);
  // An exact comparison, so a third entry for "COMPORT" or a changed spelling would fail it.
  EXPECT_EQ(names, (std::vector<std::string>{"COM5", "comport"}));
  RegCloseKey(key);
  EXPECT_NE(Read(file_).find("[HKEY_CURRENT_USER\\Software\\Lumaric\\SerialPorts]"),
            std::string::npos);
}

// The steps build on each other: "Text" has to exist until it is deleted, the handle must be
// closed before it is tried as a stale one, and "Logging" has to be there when its parent is
// deleted.
TEST_F(RegistryTest, ResultCodesFollowWin32) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Missing", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);

  key = Create("Software\\Lumaric\\Logging");
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Level", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

  const char text[] = "0123456789";
  ASSERT_EQ(RegSetValueEx(key, "Text", REG_SZ, text, sizeof text), ERROR_SUCCESS);
  // Size only, then a short buffer: the size needed and nothing written.
  size = 0;
  // Null data with a size pointer asks for the size alone: 11 bytes, ten digits and the zero.
  EXPECT_EQ(RegQueryValueEx(key, "Text", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, sizeof text);
  char small[4] = {'x', 'x', 'x', 'x'};
  // The size is capacity on the way in and bytes needed on the way out, so it must be set again
  // before each call. Left at 11 from the query above, it would claim more room than the 4-byte
  // buffer has.
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "Text", &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(std::string(small, 4), "xxxx");
  // A buffer without a size gives no way to know its capacity, so the call is refused.
  EXPECT_EQ(RegQueryValueEx(key, "Text", &type, small, nullptr), ERROR_INVALID_PARAMETER);
  std::string name;
  size = sizeof small;
  EXPECT_EQ(RegEnumValue(key, 0, &name, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(RegEnumValue(key, 1, &name), ERROR_NO_MORE_ITEMS);

  // A text where a DWORD is expected counts as unusable, not as a number.
  DWORD level = 99;
  EXPECT_EQ(RegGetDword(HKEY_CURRENT_USER, "Software\\Lumaric\\Logging", "Text", &level),
            ERROR_INVALID_DATA);
  // The output keeps its old value on failure, so a caller can put a default in it beforehand.
  EXPECT_EQ(level, 99u);

  EXPECT_EQ(RegDeleteValue(key, "Text"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "Text"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The variable still holds the closed handle. No key is opened in between, so the same number
  // cannot belong to another key by now.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegSetValueEx(key, "x", REG_DWORD, &level, 4), ERROR_INVALID_HANDLE);

  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Lumaric", 0, KEY_READ, &key), ERROR_SUCCESS);
  // The right to write belongs to the handle and not to the key: the same path was writable above,
  // but this handle was opened with KEY_READ. Creating a subkey through it is refused as well.
  EXPECT_EQ(RegSetValueEx(key, "x", REG_DWORD, &level, 4), ERROR_ACCESS_DENIED);
  HKEY child = nullptr;
  EXPECT_EQ(RegCreateKeyEx(key, "New", 0, KEY_WRITE, &child), ERROR_ACCESS_DENIED);
  RegCloseKey(key);

  // Two backslashes in a row leave an empty name between them, which is a bad path. A newline
  // inside a name has its own code, and would break a section header that takes up one line.
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\\\Bad", 0, KEY_WRITE, &child),
            ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\a\nb", 0, KEY_WRITE, &child),
            ERROR_INVALID_PARAMETER);
  // 512 levels are the most a path may have: 513 are refused and 512 accepted. Without substr(1)
  // the leading backslash would make an empty first name and test another rule.
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, DeepPath(513).substr(1), 0, KEY_WRITE, &child),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, DeepPath(512).substr(1), 0, KEY_WRITE, &child),
            ERROR_SUCCESS);
  RegCloseKey(child);
  // Every level of the deep path hangs below its first "k", so one call clears it away.
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "k"), ERROR_SUCCESS);
  EXPECT_EQ(
      RegCreateKeyEx(reinterpret_cast<HKEY>(std::uintptr_t{12345}), "x", 0, KEY_WRITE, &child),
      ERROR_INVALID_HANDLE);

  // Deleting a single key fails while it has subkeys, here "Logging". With that gone,
  // RegDeleteTree shows the other way, taking a key with everything below it.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Lumaric"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Lumaric\\Logging"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Lumaric\\Logging"), ERROR_FILE_NOT_FOUND);
  Create("Software\\Lumaric\\A\\B");
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Lumaric"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Lumaric\\A", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Read(file_).find("Lumaric"), std::string::npos);
}

// Runs fn in a child process; true when it exited with status 0.
template <typename Fn>
pid_t Spawn(Fn fn) {
  pid_t pid = ::fork();
  // The child's false becomes exit status 1, since a failed check recorded inside the child would
  // never reach the parent. _exit skips destructors and exit handlers, so the child does not take
  // down the fixture it got as a copy.
  if (pid == 0) ::_exit(fn() ? 0 : 1);
  return pid;
}

// Waits for the child to end and collects it, so it can be asked once per child. A child killed by
// a signal counts as failed, because WIFEXITED is then false.
bool Succeeded(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Several processes save the same file at once, and a save must merge with what the others stored
// instead of replacing it. Each of the three children stores 75 values, 25 each under V, W and B
// names, and the parent adds two of its own.
TEST_F(RegistryTest, ConcurrentProcessesKeepEachOthersValues) {
  // Both instances also write the same key, as two ports share the program key.
  constexpr int kWriters = 3;
  constexpr int kValues = 25;
  HKEY shared = Create("Software\\Lumaric\\QuorinLink");
  SetDword(shared, "Before", 1);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    children.push_back(Spawn([w] {
      std::string section = "Software\\Lumaric\\QuorinLink\\ComSec" + std::to_string(w + 1);
      HKEY own = nullptr, common = nullptr;
      // Success is 0, so any other code counts as true here and ends the child as failed.
      if (RegCreateKeyEx(HKEY_CURRENT_USER, section, 0, KEY_WRITE, &own) ||
          RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLink", 0, KEY_WRITE,
                         &common)) {
        return false;
      }
      for (DWORD i = 0; i < kValues; ++i) {
        std::string name = "V" + std::to_string(i);
        // Number and writer can be told apart: writer 2 stores 2007 for i = 7, so a value in the
        // wrong section shows. In the common key the name carries the writer too, as W2_V7, or the
        // writers would overwrite one another.
        DWORD v = static_cast<DWORD>(w * 1000) + i;
        if (RegSetValueEx(own, name, REG_DWORD, &v, 4) != ERROR_SUCCESS) return false;
        name = "W" + std::to_string(w) + "_" + name;
        if (RegSetValueEx(common, name, REG_DWORD, &v, 4) != ERROR_SUCCESS) return false;
      }
      // A batch of changes merges in one write, also against the others' saves.
      Registry::DeferWrites batch;
      for (DWORD i = 0; i < kValues; ++i) {
        DWORD v = i;
        if (RegSetValueEx(own, "B" + std::to_string(i), REG_DWORD, &v, 4)) return false;
      }
      // Commits by hand instead of leaving it to the end of the scope, so that a failed write
      // reaches the exit status.
      return batch.Commit() == ERROR_SUCCESS;
    }));
  }
  SetDword(shared, "During", 2);
  // All children must have ended before the reads below, or a value that is merely late would look
  // lost.
  for (pid_t pid : children) EXPECT_TRUE(Succeeded(pid));

  // This process sees the others' saves without being told.
  DWORD v = 0;
  for (int w = 0; w < kWriters; ++w) {
    std::string section = "Software\\Lumaric\\QuorinLink\\ComSec" + std::to_string(w + 1);
    for (DWORD i = 0; i < kValues; ++i) {
      std::string name = "V" + std::to_string(i);
      ASSERT_EQ(RegGetDword(HKEY_CURRENT_USER, section, name, &v), ERROR_SUCCESS)
          << section << name;
      EXPECT_EQ(v, static_cast<DWORD>(w * 1000) + i);
      ASSERT_EQ(RegGetDword(HKEY_CURRENT_USER, section, "B" + std::to_string(i), &v),
                ERROR_SUCCESS);
      ASSERT_EQ(RegGetDword(HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLink",
                            "W" + std::to_string(w) + "_" + name, &v),
                ERROR_SUCCESS);
    }
  }
  EXPECT_EQ(RegGetDword(HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLink", "Before", &v), 0u);
  EXPECT_EQ(RegGetDword(HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLink", "During", &v), 0u);
  RegCloseKey(shared);
}

// The pipe fixes the order of events without sleeps: the child waits for one byte, which the
// parent sends only once its own change is pending.
TEST_F(RegistryTest, DeferredChangesAreSeenAtOnceAndWrittenTogether) {
  HKEY key = Create("Software\\Lumaric\\QuorinLink");
  // Another instance saves while our batch is open; its value must survive the batch.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  // Forked before the batch is opened, so the child has no copy of the parent's pending change and
  // saves "B" alone.
  pid_t other = Spawn([&] {
    char c;
    if (::read(go[0], &c, 1) != 1) return false;
    HKEY k = nullptr;
    DWORD b = 2;
    return RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLink", 0, KEY_WRITE, &k) ==
               ERROR_SUCCESS &&
           RegSetValueEx(k, "B", REG_DWORD, &b, 4) == ERROR_SUCCESS;
  });
  // The child is still blocked on the pipe, so nothing else can alter the file until the
  // comparison inside the batch.
  std::string before = Read(file_);
  {
    // No commit is called in this block; leaving it is what writes the pending value, so the file
    // is read again only afterwards.
    Registry::DeferWrites batch;
    SetDword(key, "A", 1);
    DWORD v = 0;
    EXPECT_EQ(RegGetDword(HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLink", "A", &v), 0u);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(Read(file_), before);
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    // Once the child has ended, the file has "B" but not yet "A", and the closing write has to add
    // to it.
    EXPECT_TRUE(Succeeded(other));
    // The other's save is visible at once, together with our pending value.
    EXPECT_EQ(RegGetDword(HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLink", "B", &v), 0u);
    EXPECT_EQ(RegGetDword(HKEY_CURRENT_USER, "Software\\Lumaric\\QuorinLink", "A", &v), 0u);
  }
  ::close(go[0]);
  ::close(go[1]);
  std::string after = Read(file_);
  EXPECT_NE(after.find("\"A\"=dword:00000001"), std::string::npos) << after;
  EXPECT_NE(after.find("\"B\"=dword:00000002"), std::string::npos) << after;
  RegCloseKey(key);
}

// In each round the damaged content must end up unchanged in one copy, be reported once, and leave
// a store that can be used at once.
TEST_F(RegistryTest, DamagedFileIsKeptAsideAndNeverOverwritten) {
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  // One bad line rejects the whole file: the third text has a valid "Software" key before its bad
  // number, yet opening "Software" below must find nothing. The UTF-16 text needs its length of 8,
  // as it is full of zero bytes, and 600 levels exceed the limit of 512.
  const std::string cases[] = {
      "garbage\x01\x02 not a registry",
      header + "\"Level\"=dword:0000000a\n",                            // value outside a key
      header + "[HKEY_CURRENT_USER\\Software]\n\"Level\"=dword:zz\n",   // bad number
      header + "[HKEY_CURRENT_USER\\Software]\n\"Id\"=hex:01,02,\\\n",  // cut short
      header + "[HKEY_CURRENT_USER\\Software\\\\x]\n",                  // empty key name
      std::string("\xff\xfeW\0i\0n\0", 8),                              // UTF-16 export
      header + "[HKEY_CURRENT_USER" + DeepPath(600) + "]\n",            // deeper than allowed
  };
  for (const auto& content : cases) {
    SCOPED_TRACE(content);
    // Clears the copies of earlier rounds, so that the count of one below belongs to this text.
    for (const auto& p : DamagedCopies()) fs::remove(p);
    ASSERT_TRUE(WriteFileAtomically(file_, content));
    // Setting the same path again makes the store start over; otherwise the keys of the round
    // before could still be in use.
    Registry::SetFilePath(file_);

    ::testing::internal::CaptureStderr();
    HKEY key = nullptr;
    // The first access after the path is set, made while stderr is captured so that the report is
    // caught. The calls after it must not report again.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    key = Create("Software\\Lumaric");
    SetDword(key, "Level", 3);
    RegCloseKey(key);
    std::string err = ::testing::internal::GetCapturedStderr();

    auto copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(Read(copies[0]), content);
    EXPECT_NE(err.find(copies[0].string()), std::string::npos) << err;
    // The first and the last occurrence are the same, so the path appears exactly once.
    EXPECT_EQ(err.find(copies[0].string()), err.rfind(copies[0].string())) << "reported twice";
    DWORD v = 0;
    EXPECT_EQ(RegGetDword(HKEY_CURRENT_USER, "Software\\Lumaric", "Level", &v), ERROR_SUCCESS);
    EXPECT_NE(Read(file_).find("\"Level\"=dword:00000003"), std::string::npos);
  }
}

TEST_F(RegistryTest, UnreadableFileIsNotWrittenOver) {
  // Permission bits do not stop root from reading, so the file could not be made unreadable.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  ASSERT_TRUE(WriteFileAtomically(file_, "Windows Registry Editor Version 5.00\n"));
  ASSERT_EQ(::chmod(file_.c_str(), 0), 0);
  HKEY key = nullptr;
  // Access must be refused here. Taking an unreadable file for an empty one would let the next
  // save replace its contents.
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\X", 0, KEY_WRITE, &key),
            ERROR_ACCESS_DENIED);
  ::chmod(file_.c_str(), 0600);
  EXPECT_EQ(Read(file_), "Windows Registry Editor Version 5.00\n");
}

// Covers forms that people and other tools write: a byte order mark, CRLF line ends, a comment,
// spaces around the equals sign, a short hex number, deletions and a continued line.
TEST(RegistryTreeTest, ReadsHandEditedExports) {
  const std::string text =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\Software\\Lumaric\\Logging]\r\n"
      "\"Level\" = dword:1F\r\n"
      "\"Gone\"=dword:00000001\r\n"
      "\"Gone\"=-\r\n"
      "\"Path\"=\"C:\\temp\"\r\n"
      "\"Block\"=hex:01,02,\\\r\n"
      "   03,04\r\n"
      "[HKEY_CURRENT_USER\\Software\\Old]\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
      "[HKEY_CLASSES_ROOT\\.qfd]\r\n"
      "@=\"QuorinFile\"\r\n";
  RegistryTree tree;
  std::string why;
  ASSERT_TRUE(RegistryTree::Parse(text, &tree, &why)) << why;
  const RegistryKey* key = tree.Find("hkey_current_user", {"software", "LUMARIC", "logging"});
  ASSERT_NE(key, nullptr);
  // Four names appear under this key but three remain, Level, Path and Block, because "Gone"=-
  // takes back the line before it. A minus before a root name likewise removes the whole key
  // "Old".
  ASSERT_EQ(key->Values().size(), 3u);
  EXPECT_EQ(key->FindValue("level")->data, Bytes({0x1f, 0, 0, 0}));
  EXPECT_EQ(key->FindValue("Path")->data, std::string("C:\\temp\0", 8));  // lone backslash kept
  EXPECT_EQ(key->FindValue("Block")->data, Bytes({1, 2, 3, 4}));
  EXPECT_EQ(tree.Find("HKEY_CURRENT_USER", {"Software", "Old"}), nullptr);
  // A root the program does not use survives a rewrite.
  RegistryTree again;
  // The hand-edited text differs from its own rewrite, so the test compares two rewrites:
  // formatting, parsing and formatting again must change nothing.
  ASSERT_TRUE(RegistryTree::Parse(tree.Format(), &again, &why)) << why;
  EXPECT_EQ(again.Format(), tree.Format());
  EXPECT_NE(again.Find("HKEY_CLASSES_ROOT", {".qfd"}), nullptr);
}

}  // namespace
