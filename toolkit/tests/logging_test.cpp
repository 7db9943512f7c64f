/*
 * Checks logging from the line prefix through streams and sinks to the level kept in the registry.
 * Most tests install a RecordingSink as the program-wide log object, write through a LogStream and
 * compare the pieces the sink was handed. The installed sink and the time format are global state,
 * so LoggingTest clears both after each test. The level tests instead point the registry at a file
 * in a temporary folder, so each starts without stored values.
 */
#include "toolkit/logging.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/tests/support/temp_dir.h"

namespace {

using Logging::Details::LogSync;

// Keeps every piece a sink is handed, in order.
class RecordingSink : public LogSync {
 public:
  explicit RecordingSink(std::uint16_t level) : LogSync(level) {}
  void Write(int channel, const char* text, std::size_t length) override {
    // Two threads reach this sink in LinesOfTwoThreadsNeverMix. The lock keeps the two vectors
    // whole and in step, so channels[i] belongs to pieces[i].
    std::lock_guard lock(WriteLock());
    channels.push_back(channel);
    pieces.emplace_back(text, length);
  }
  std::vector<int> channels;
  std::vector<std::string> pieces;
};

class LoggingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The sinks are locals of the test bodies and are gone by now, so the global pointer has to be
    // cleared before a later test logs. The empty time format is what the exact prefixes in other
    // tests rely on.
    Logging::SetLogObject(nullptr);
    Logging::SetTimeFormat("");
  }
};

struct LevelCase {
  int index;
  const char* tag;
  const char* prefix;
};

TEST_F(LoggingTest, LevelTagsAndPrefixesWithoutTimeText) {
  // Tags are padded to seven characters, except for [Fatal], which takes eight. The prefix is the
  // tag with one space before it even when there is no time text, and an index outside 0 to 5
  // gives no text at all, not even that space.
  const LevelCase cases[] = {
      {0, "[Info] ", " [Info] "},
      {1, "[Dbg]  ", " [Dbg]  "},
      {2, "[Warn] ", " [Warn] "},
      {3, "[Err ] ", " [Err ] "},
      {4, "[Bug ] ", " [Bug ] "},
      {5, "[Fatal] ", " [Fatal] "},
      {-1, "", ""},
      {6, "", ""},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_STREQ(Logging::GetLevelName(c.index), c.tag);
    char buffer[64];
    std::size_t n = Logging::FormatLinePrefix(c.index, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n), c.prefix);
    EXPECT_EQ(n, std::strlen(c.prefix));
  }
}

TEST_F(LoggingTest, PrefixIsCutToTheBufferAndStaysTerminated) {
  // Filled with 'x' so that the terminating zero must come from the call: five bytes hold the four
  // characters " [Wa" and the zero.
  char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(Logging::FormatLinePrefix(Logging::WarnIndex, buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, " [Wa");
  EXPECT_EQ(Logging::FormatLinePrefix(Logging::WarnIndex, buffer, 0), 0u);
  // The size claims room for ten bytes, but without a buffer the result is still 0.
  EXPECT_EQ(Logging::FormatLinePrefix(Logging::WarnIndex, nullptr, 10), 0u);
}

TEST_F(LoggingTest, PrefixCarriesTheModuleTimeFormat) {
  Logging::SetTimeFormat("%H:%M:%S {QLO}");
  std::string prefix = Logging::FormatLinePrefix(Logging::ErrIndex);
  // The clock reading varies, so only its shape is matched. Text in the format that is no time
  // field, here {QLO}, passes through unchanged, and one space is put between it and the tag.
  EXPECT_TRUE(std::regex_match(prefix, std::regex(R"(\d\d:\d\d:\d\d \{QLO\} \[Err \] )")))
      << prefix;
}

TEST_F(LoggingTest, MaskFollowsTheInstalledSink) {
  EXPECT_EQ(Logging::GetLevelMask(), 0);
  // A sink takes a mask of levels that can be combined with |, while streams and prefixes take a
  // level's index. The two must not be swapped.
  RecordingSink sink(Logging::Err | Logging::Fatal);
  Logging::SetLogObject(&sink);
  EXPECT_EQ(Logging::GetLevelMask(), Logging::Err | Logging::Fatal);
  // Changing the level of the installed sink shows in the global mask at once, without installing
  // it again.
  sink.SetLevel(Logging::Info);
  EXPECT_EQ(Logging::GetLevelMask(), Logging::Info);
  Logging::SetLogObject(nullptr);
  EXPECT_EQ(Logging::GetLevelMask(), 0);
  // A sink that is not installed changes its own level only.
  sink.SetLevel(Logging::Warn);
  EXPECT_EQ(Logging::GetLevelMask(), 0);
}

TEST_F(LoggingTest, DisabledStreamFormatsNothingAndNeverCallsTheSink) {
  RecordingSink sink(Logging::Err);
  Logging::SetLogObject(&sink);
  Logging::LogStream info(Logging::InfoIndex);
  info << Logging::LinePrefix << "dropped " << 42 << Logging::EndLine;
  info.Flush();
  EXPECT_TRUE(sink.pieces.empty());
}

TEST_F(LoggingTest, LineReachesTheSinkAsOnePieceOnItsChannel) {
  RecordingSink sink(Logging::Warn);
  Logging::SetLogObject(&sink);
  // This stream brings its own time format. Unlike the module-wide format, it ends in a space, and
  // the expected line has just that one space before the tag.
  Logging::LogStream warn(Logging::WarnIndex, "%H:%M:%S {QL } ");
  warn << Logging::LinePrefix << "SetHistData " << 17 << " of " << 4096u << ' ' << -3 << ' ' << 1.5
       << ' ' << true;
  EXPECT_TRUE(sink.pieces.empty()) << "nothing is handed on before the line ends";
  warn << Logging::EndLine;
  ASSERT_EQ(sink.pieces.size(), 1u);
  EXPECT_EQ(sink.channels[0], Logging::WarnIndex);
  // Numbers appear in the default stream notation, so 1.5 has no padding and true is written as 1.
  EXPECT_TRUE(std::regex_match(
      sink.pieces[0],
      std::regex(R"(\d\d:\d\d:\d\d \{QL \} \[Warn\] SetHistData 17 of 4096 -3 1\.5 1\n)")))
      << sink.pieces[0];
}

TEST_F(LoggingTest, LongLineComesInPutAreaPiecesAndTextAfterALineFeedWaits) {
  RecordingSink sink(Logging::Dbg);
  Logging::SetLogObject(&sink);
  Logging::LogStream dbg(Logging::DbgIndex);
  // The 600 letters overrun the put area: 510 go out as the first piece, and the other 90 leave
  // with the line feed as the second. "one" ends in a line feed and follows at once, while "two"
  // has none and stays behind until Flush.
  dbg << std::string(600, 'a') << "\n"
      << "one\ntwo";
  ASSERT_EQ(sink.pieces.size(), 3u);
  EXPECT_EQ(sink.pieces[0], std::string(510, 'a'));
  EXPECT_EQ(sink.pieces[1], std::string(90, 'a') + "\n");
  EXPECT_EQ(sink.pieces[2], "one\n");
  dbg.Flush();
  ASSERT_EQ(sink.pieces.size(), 4u);
  EXPECT_EQ(sink.pieces[3], "two");
}

TEST_F(LoggingTest, LinesOfTwoThreadsNeverMix) {
  RecordingSink sink(Logging::Info);
  Logging::SetLogObject(&sink);
  Logging::LogStream info(Logging::InfoIndex);
  constexpr int kLines = 300;
  // Both threads write to the same stream object, and each line is built from several << calls.
  // The test passes only if the stream keeps each thread's unfinished line apart.
  auto writer = [&](char who) {
    for (int i = 0; i < kLines; ++i) info << std::string(1, who) << ":" << i << ":" << who << "\n";
  };
  std::thread a(writer, 'A');
  std::thread b(writer, 'B');
  // Both joins come before the first ASSERT, because a failing ASSERT returns from the test, and
  // destroying a thread that was not joined ends the program.
  a.join();
  b.join();
  ASSERT_EQ(sink.pieces.size(), 2u * kLines);
  // The back reference requires the same letter at both ends: "A:12:A" matches, but "A:12:B", a
  // line finished by the other thread, does not.
  const std::regex whole(R"(([AB]):\d+:\1\n)");
  for (const std::string& piece : sink.pieces) ASSERT_TRUE(std::regex_match(piece, whole)) << piece;
}

TEST_F(LoggingTest, FileSinkAppendsAndFlushesEveryWrite) {
  TempDir dir;
  const std::string path = (dir / "trace.log").string();
  platform::WriteFileAtomically(path, "earlier\n");
  Logging::Details::LogSyncFile sink(path, Logging::Err);
  ASSERT_TRUE(sink.IsOpen());
  // No flush or close follows, so finding the line in the file below means that the write itself
  // brought it there.
  sink.Write(0, "line\n", 5);
  std::string content;
  ASSERT_TRUE(platform::ReadWholeFile(path, content));  // readable while still open
  EXPECT_EQ(content, "earlier\nline\n");

  // The folder "missing" does not exist and the sink does not create it, so opening fails. Writing
  // to such a sink must simply do nothing.
  Logging::Details::LogSyncFile broken((dir / "missing" / "trace.log").string(), Logging::Err);
  EXPECT_FALSE(broken.IsOpen());
  broken.Write(0, "ignored\n", 8);
}

TEST_F(LoggingTest, ProgramWithoutTheExportLeavesLoggingOff) {
  RecordingSink sink(Logging::Info);
  Logging::SetLogObject(&sink);
  constexpr GUID kChannel = platform::MakeGuid("{0052E934-1460-4EB7-A1EA-108CE0FC6B19}");
  // Starts as a valid pointer so that the null found afterwards shows that a failed query clears
  // its output.
  Logging::ILogSyncBase* found = &sink;
  EXPECT_EQ(Logging::QueryErrLogObject(kChannel, &found), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(Logging::ConnectErrLogObject(kChannel), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(Logging::GetLogObject(), &sink) << "a failed connect changes nothing";
  EXPECT_EQ(Logging::QueryErrLogObject(kChannel, nullptr), E_POINTER);
}

class LogLevelSettingTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Registry::SetFilePath(dir_ / "registry.reg"); }

  // ASSERT macros need a function that returns void. A failure here ends only this helper, and the
  // calling test goes on with its next line.
  static void Store(const std::string& key, const char* name, DWORD type, const void* data,
                    DWORD size) {
    platform::HKEY handle = nullptr;
    ASSERT_EQ(
        platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, key, 0, platform::KEY_WRITE, &handle),
        ERROR_SUCCESS);
    ASSERT_EQ(platform::RegSetValueEx(handle, name, type, data, size), ERROR_SUCCESS);
    platform::RegCloseKey(handle);
  }
  static void StoreDword(const std::string& key, const char* name, DWORD value) {
    Store(key, name, platform::REG_DWORD, &value, sizeof value);
  }

  TempDir dir_;
  const std::string logging_ = Logging::kLoggingKey;
};

TEST_F(LogLevelSettingTest, MissingOrMistypedValuesGiveTheDefault) {
  // The steps build on one store: first no key, then a key without Level, then Level with a wrong
  // type, then Level with two bytes where a DWORD has four. Each must end in the default of 56.
  EXPECT_EQ(Logging::ReadLogLevel(), 56u) << "no Logging key";
  StoreDword(logging_, "Other", 3);
  EXPECT_EQ(Logging::ReadLogLevel(), 56u) << "no Level value";
  Store(logging_, "Level", platform::REG_SZ, "12", 3);
  EXPECT_EQ(Logging::ReadLogLevel(), 56u) << "Level stored as text";
  Store(logging_, "Level", platform::REG_BINARY, "\x0c\0", 2);
  EXPECT_EQ(Logging::ReadLogLevel(), 56u) << "Level of the wrong size";
}

TEST_F(LogLevelSettingTest, ComponentSubKeyWinsOverTheMainValue) {
  StoreDword(logging_, "Level", 8);
  StoreDword(logging_ + "\\Loader", "Level", 63);
  Store(logging_ + "\\Util", "Level", platform::REG_SZ, "1", 2);
  // A null component reads the main value. Loader has its own number, 63, while Util holds only
  // text and Missing has no key, so both fall back to the main 8. The default 56 passed in is
  // never needed here.
  EXPECT_EQ(Logging::ReadLogSetting(nullptr, "Level", 56), 8u);
  EXPECT_EQ(Logging::ReadLogSetting("Loader", "Level", 56), 63u);
  EXPECT_EQ(Logging::ReadLogSetting("Util", "Level", 56), 8u) << "a text value leaves the main one";
  EXPECT_EQ(Logging::ReadLogSetting("Missing", "Level", 56), 8u);
}

TEST_F(LogLevelSettingTest, WrittenLevelReadsBackAndAFailedWriteSaysSo) {
  EXPECT_EQ(Logging::WriteLogLevel(0x3F), 1);
  EXPECT_EQ(Logging::ReadLogLevel(), 0x3Fu);

  // A store file below a plain file can never be written.
  platform::WriteFileAtomically(dir_ / "plain", "x");
  platform::Registry::SetFilePath(dir_ / "plain" / "registry.reg");
  EXPECT_EQ(Logging::WriteLogLevel(8), 0);
  // The level 0x3F saved above lies in the first store file. From the new path nothing can be
  // read, so the default comes back.
  EXPECT_EQ(Logging::ReadLogLevel(), 56u);
}

}  // namespace
