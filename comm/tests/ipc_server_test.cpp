// The remote-control server end to end: a client process of its own talks to it over the
// real queues while the data object is connected to the simulated instrument.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/ipc_server.h"
#include "comm/modbus_thread.h"
#include "platform/byte_codec.h"
#include "platform/named_object.h"
#include "platform/paths.h"
#include "sim/testing/connected_instrument.h"
#include "support/link_test_support.h"
#include "support/target_data_test_support.h"
#include "toolkit/sys_settings.h"

namespace {

using namespace std::chrono_literals;

constexpr int kComPort = 244;

// The program's side of the commands that leave the communication layer, recording what
// the server asked for.
class RecordingHost : public IIpcCommandHost {
 public:
  // Paths are recorded as received, so the list also shows that the terminating zero was stripped:
  // the bytes 2F 62 00 become "load /b".
  bool LoadAndDownloadConfiguration(const std::string& path) override {
    Note("load " + path);
    return loadResult;
  }
  bool WriteSnapshot(const std::string& path) override {
    Note("snapshot " + path);
    return true;
  }
  bool InstallFirmware(const std::string& path) override {
    Note("firmware " + path);
    // The call is noted before the throw, so the list holds it although the command fails. The
    // server has to turn the exception into a failure answer and stay alive.
    throw std::runtime_error("the upgrade failed");
  }
  // The timeout is only recorded, never waited for. A wizard that did not finish in time is played
  // by setting the result to nullopt.
  std::optional<int> RunWizard(Wizard wizard, int parameter,
                               std::chrono::milliseconds timeout) override {
    Note("wizard " + std::to_string(static_cast<int>(wizard)) + " " + std::to_string(parameter) +
         " " + std::to_string(timeout.count()));
    std::function<void()> action;
    std::optional<int> result;
    {
      // Note takes the same mutex, which is not recursive, so it has to be called before this
      // block. Result and action are copied together, so a run never pairs the result of one
      // SetWizard call with the action of another.
      std::lock_guard lock(mutex_);
      action = onWizard_;
      result = wizardResult_;
    }
    // Runs with the mutex released, so an action may itself call Calls or SetWizard without a
    // deadlock.
    if (action) action();
    return result;
  }
  void CloseMainWindow() override { Note("close"); }

  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  // The pair stays in force for every later wizard run until the next call; a null action means
  // the wizard changes nothing.
  void SetWizard(std::optional<int> result, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    wizardResult_ = result;
    onWizard_ = std::move(action);
  }

  // Atomic because a test changes it directly, without taking the mutex that guards the other
  // members.
  std::atomic<bool> loadResult{true};

 private:
  void Note(std::string text) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(text));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  // By default a wizard reports a result but changes no file, which the server must still answer
  // as a failure.
  std::optional<int> wizardResult_ = 1;
  std::function<void()> onWizard_;
};

// Hexadecimal without blanks, as the client prints it.
std::string HexOf(std::span<const std::uint8_t> bytes) {
  std::string text = Hex(bytes);
  std::erase(text, ' ');
  return text;
}

class IpcServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before Start, which does nothing while the switch is off. The setting is global to
    // the process, so TearDown puts it back to 0.
    GetSysSettings().enableIpcServer = 1;
    ASSERT_TRUE(link_.ConnectAndReadFiles());
    server_.SetCommandHost(host_);
    server_.Start();
    ASSERT_TRUE(server_.IsServing()) << server_.NotServingReason();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a failed assertion in SetUp, so End can also be reached
    // on a server that was never started.
    server_.End();
    GetSysSettings().enableIpcServer = 0;
  }

  // Runs the client with the messages; one line per message.
  std::vector<std::string> Client(const std::vector<std::string>& messages, int waitMs = 3000,
                                  const std::string& options = {}) {
    // The parts are joined with blanks and run through the shell unquoted, so a message may hold
    // no blanks or shell characters.
    std::string command = (platform::ProgramDir() / "ipc_test_client").string() + " " +
                          names_.requests + " " + names_.answers + " --wait " +
                          std::to_string(waitMs) + " " + options;
    for (const std::string& message : messages) command += " " + message;
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return lines;
    // The longest answer, 4000 data bytes, prints as 8000 digits plus its command and length. The
    // buffer must hold that whole line, or fgets would hand it back as several.
    std::array<char, 16384> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), pipe)) {
      std::string text(line.data());
      // Only the newline goes. The blank after the length stays, so an answer without data reads
      // "0 0 " with a blank at its end.
      if (!text.empty() && text.back() == '\n') text.pop_back();
      lines.push_back(text);
    }
    ::pclose(pipe);
    return lines;
  }
  std::string One(const std::string& message, int waitMs = 3000) {
    // Each call starts a client process and blocks until it exits. No output at all gives an empty
    // string, which differs from "none", the client's word for no answer in time.
    std::vector<std::string> lines = Client({message}, waitMs);
    return lines.empty() ? "" : lines.front();
  }

  // Requests the instrument saw from polling (function 3 or 4 reads) since `from`.
  std::size_t PollsSince(std::int64_t from) {
    // Byte 0 of a request is the address and byte 1 the function; the size test keeps shorter
    // requests from being read past their end.
    std::size_t polls = 0;
    for (const sim::TrafficRecord& record : link_.Simulator().Traffic())
      if (record.requestStart >= from && record.request.size() > 1 &&
          (record.request[1] == 3 || record.request[1] == 4))
        ++polls;
    return polls;
  }

  bool Polling() { return link_.Data().Worker()->IsCyclicEnabled(); }

  // Moves the server's clock on, then lets the server go twice round its loop (each answer
  // comes from one pass), so it has looked at the clock since it moved.
  void LetTheServerSeeTheClockAt(std::int64_t micros) {
    clock_.Advance(micros);
    EXPECT_EQ(One("100:AA"), "100 1 AA");
    EXPECT_EQ(One("100:AA"), "100 1 AA");
  }

  NotificationRecorder notes_;
  ConnectedInstrument link_{kComPort};
  // The process id in the names keeps test runs going on at the same time off each other's queues.
  IpcServerNames names_ = IpcServerNames::WithSuffix("_test" + std::to_string(::getpid()));
  std::shared_ptr<RecordingHost> host_ = std::make_shared<RecordingHost>();
  // Moves only when a test advances it, so a polling hold cannot run out during a slow step. It is
  // declared before the server that is built on it, and so outlives it.
  platform::ManualClock clock_{1'000'000};
  CQuorinLinkIpcServer server_{names_, clock_};
};

TEST_F(IpcServerTest, EchoesAndIgnoresCommandsItDoesNotHave) {
  const std::string big(8000, 'A');
  // The 8000 digits are 4000 data bytes, the longest data accepted. The echo sent last shows that
  // the two unanswered commands leave no stray answer behind to shift the following ones.
  const std::vector<std::string> lines =
      Client({"0:", "0:010203", "0:" + big, "50:0102", "101:0102", "0:0405"}, 1500);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "0 0 ");
  EXPECT_EQ(lines[1], "0 3 010203");
  EXPECT_EQ(lines[2], "0 4000 " + big);
  EXPECT_EQ(lines[3], "none");
  EXPECT_EQ(lines[4], "none");
  EXPECT_EQ(lines[5], "0 2 0405");
}

TEST_F(IpcServerTest, RefusesMalformedMessagesAndKeepsServing) {
  // A message whose framing is wrong gets no answer. A well-framed one whose path lacks its final
  // zero gets a one-byte failure, and the host is not called.
  struct Case {
    const char* what;
    std::string message;
    std::string answer;
  } cases[] = {
      {"length above 4000", "0:0102:4001", "none"},
      {"length beyond the message", "0:0102:10", "none"},
      {"shorter than its header", "0:00:0:5", "none"},
      {"snapshot path without terminator", "6:414243", "6 1 00"},
      {"configuration path without terminator", "5:41", "5 1 00"},
      {"pause without its argument", "2:01", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(One(c.message, 600), c.answer) << c.what;
  EXPECT_TRUE(host_->Calls().empty());

  // A thousand random messages in a row, then the server still answers.
  const std::vector<std::string> after = Client({"0:AABB"}, 3000, "--random 1000 --seed 7");
  // The client prints nothing for random messages and drains their answers first, so the only line
  // belongs to the echo. The fixed seed repeats the same messages on every run.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], "0 2 AABB");
}

TEST_F(IpcServerTest, UnitInformationAndLiveValuesAreTheInstruments) {
  const std::vector<std::uint8_t> unit = link_.Instrument().UnitInfoBytes();
  auto expectedAnswer = [&] {
    // Bytes 0 to 3 and 4 to 9 come from the unit data, whose byte 16 is skipped. Then follow 20
    // check words of two bytes from byte 10 to 49; the last two bytes stay zero, as does the word
    // of a file not held.
    std::vector<std::uint8_t> expected(52, 0);
    std::copy(unit.begin() + 12, unit.begin() + 16, expected.begin());
    std::copy(unit.begin() + 17, unit.begin() + 23, expected.begin() + 4);
    for (int id = 0; id < 20; ++id) {
      std::uint16_t check = 0;
      if (FlashFileRecordPtr held = link_.Data().GetFileMgr()->GetRecord(id))
        check = FileRecordCheckWord(held.get());
      platform::WriteLe16(expected, 10 + 2 * id, check);
    }
    return "3 52 " + HexOf(expected);
  };
  // The files after 15 may still be on their way: the answer follows the records held.
  std::string unitAnswer;
  EXPECT_TRUE(link_.DrainUntil([&] { return (unitAnswer = One("3:")) == expectedAnswer(); }, 6s))
      << unitAnswer << " / " << expectedAnswer();
  // A file the instrument holds is reported with the check word of its record.
  const std::optional<RecordBytes> sysOutput = link_.Instrument().File(7);
  ASSERT_TRUE(sysOutput);
  std::vector<std::uint8_t> word(2);
  platform::WriteLe16(word, 0, RecordCheckWord(*sysOutput));
  // The text "3 52 " takes 5 characters. The word of file 7 is at byte 10 + 2 * 7 = 24, and each
  // byte is two digits, so it starts at character 53 and is four digits long.
  EXPECT_EQ(unitAnswer.substr(5 + 2 * 24, 4), HexOf(word));

  sim::RunData run;
  run.deltaT = 2.5f;
  run.flow = 12.75f;
  run.signalStrength = 66.0f;
  run.total = 123456;
  link_.Instrument().SetRunDataLive(false, platform::Now());
  link_.Instrument().SetRunData(run, platform::Now());
  // Three doubles at 0, 8 and 16, the 32-bit total at 24, and four zero bytes at the end.
  std::vector<std::uint8_t> live(32, 0);
  auto putDouble = [&](std::size_t at, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    platform::WriteLe32(live, at, static_cast<std::uint32_t>(bits));
    platform::WriteLe32(live, at + 4, static_cast<std::uint32_t>(bits >> 32));
  };
  // The run data are floats but the answer carries doubles. The chosen values are exact in both,
  // so the bytes can be compared without rounding.
  putDouble(0, 2.5);
  putDouble(8, 12.75);
  putDouble(16, 66.0);
  platform::WriteLe32(live, 24, 123456);
  const std::string want = "4 32 " + HexOf(live);
  std::string got;
  ASSERT_TRUE(link_.DrainUntil([&] { return (got = One("4:")) == want; }, 6s)) << got;
}

TEST_F(IpcServerTest, PassesRawRequestsThroughAndNeverMixesUpLateReplies) {
  const std::string answer = One("1:010300000002");
  const std::vector<sim::TrafficRecord> traffic = link_.Simulator().Traffic();
  std::vector<std::uint8_t> reply;
  // The recorded request also carries its CRC, so only its beginning is compared. If it was sent
  // more than once, the last reply counts.
  for (const sim::TrafficRecord& record : traffic)
    if (HexOf(record.request).rfind("010300000002", 0) == 0) reply = record.reply;
  // Guards the next step: with fewer than two bytes the unsigned subtraction would wrap round to a
  // huge size.
  ASSERT_GT(reply.size(), 2u);
  reply.resize(reply.size() - 2);  // without its CRC
  EXPECT_EQ(answer, "1 " + std::to_string(reply.size()) + " " + HexOf(reply));
  // Address, function, byte count and two registers of two bytes each: 3 + 4 = 7.
  EXPECT_EQ(reply.size(), 7u);

  // A silent instrument: the request comes back unchanged; the next request, sent at once,
  // gets its own reply, not a late one of the first.
  sim::Fault silence;
  silence.kind = sim::FaultKind::Silence;
  silence.command = 6;
  // Enough for repeated attempts at the same request to go unanswered too.
  silence.count = 20;
  link_.Simulator().InjectFault(silence);
  EXPECT_EQ(One("1:010600050007"), "1 6 010600050007");
  link_.Simulator().ClearFaults();
  const std::string second = One("1:010300000001");
  // One register gives 3 + 2 = 5 bytes. The compared text ends with the first digit of the
  // register's high byte, so its value is otherwise left open.
  EXPECT_EQ(second.substr(0, 11), "1 5 0103020") << second;
}

TEST_F(IpcServerTest, PausesPollingAndResumes) {
  // The argument is a 16-bit number of seconds, low byte first: 0200 is 2 and 1E00 is 30.
  ASSERT_EQ(One("2:0200"), "2 2 0200");  // two seconds
  EXPECT_FALSE(Polling()) << "the hold stops polling";
  LetTheServerSeeTheClockAt(1'900'000);
  EXPECT_FALSE(Polling()) << "a hold of two seconds still holds after 1.9";
  // 1.9 s and 0.1 s make exactly 2 s, so the hold must end on reaching its limit, not only after
  // passing it.
  LetTheServerSeeTheClockAt(100'000);
  EXPECT_TRUE(Polling()) << "polling resumes after its hold";
  // Traffic is dated in real time, so the start is taken from platform::Now and not from the
  // manual clock.
  const std::int64_t resumedAfterHold = platform::Now();
  EXPECT_TRUE(link_.DrainUntil([&] { return PollsSince(resumedAfterHold) > 0; }, 4s));

  ASSERT_EQ(One("2:1E00"), "2 2 1E00");  // thirty seconds, ended at once by s = 0
  EXPECT_FALSE(Polling());
  ASSERT_EQ(One("2:0000"), "2 2 0000");
  EXPECT_TRUE(Polling());
  const std::int64_t resumed = platform::Now();
  EXPECT_TRUE(link_.DrainUntil([&] { return PollsSince(resumed) > 0; }, 2s));
}

TEST_F(IpcServerTest, HandsFileFirmwareWizardAndCloseCommandsToTheProgram) {
  EXPECT_EQ(One("5:2F746D702F612E71666400"), "5 1 01");  // "/tmp/a.qfd"
  host_->loadResult = false;
  EXPECT_EQ(One("5:2F6200"), "5 1 00");
  EXPECT_EQ(One("6:2F6300"), "6 1 01");
  EXPECT_EQ(One("7:2F6400"), "7 1 00");  // the host throws: a failure, the server goes on

  // The wizards: parameters out of range take their defaults; success needs a changed file.
  EXPECT_EQ(One("9:00", 5000), "9 1 00");      // no file changed
  // F5 01 is 0x01F5, low byte first. The host sees parameter 0 in its place.
  EXPECT_EQ(One("10:F501", 5000), "10 1 00");  // 501 seconds
  // Replaces the record of file 13 while the wizard runs, so the server finds a changed file and
  // answers 01.
  host_->SetWizard(1, [this] {
    FlashFileRecordPtr record = CreateFileRecord(13, 16, 1);
    SealFileRecord(record.get());
    link_.Data().GetFileMgr()->SetRecord(13, record);
  });
  EXPECT_EQ(One("9:08", 5000), "9 1 01");
  host_->SetWizard(std::nullopt, nullptr);  // not run in time
  EXPECT_EQ(One("10:FFFF", 5000), "10 1 00");
  EXPECT_EQ(One("100:AA"), "100 1 AA");

  const std::vector<std::string> expected = {
      "load /tmp/a.qfd",  "load /b",           "snapshot /c",
      "firmware /d",      "wizard 0 2 15000",  "wizard 1 0 120000",
      "wizard 0 8 45000", "wizard 1 0 120000", "close"};
  // Comparing the whole list checks the order and that nothing else was called. The final "close"
  // comes from command 100, which is also echoed.
  EXPECT_EQ(host_->Calls(), expected);
}

TEST_F(IpcServerTest, QueuesAreOwnerOnlyAndASecondInstanceLeavesThemAlone) {
  for (const std::string& name : {names_.requests, names_.answers}) {
    struct stat info {};
    ASSERT_EQ(::stat(("/dev/shm/" + platform::ObjectNameComponent(name)).c_str(), &info), 0);
    // The mask leaves only the permission bits, without the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  CQuorinLinkIpcServer second(names_);
  second.Start();
  EXPECT_FALSE(second.IsServing());
  EXPECT_NE(second.NotServingReason(), "");
  second.End();
  // Asked after the second instance has ended, so neither its Start nor its End may have removed
  // or taken over the queues.
  EXPECT_EQ(One("0:01"), "0 1 01");
}

TEST(IpcServerSwitchTest, SwitchedOffMakesNoQueueAndNoThread) {
  GetSysSettings().enableIpcServer = 0;
  const IpcServerNames names = IpcServerNames::WithSuffix("_off" + std::to_string(::getpid()));
  CQuorinLinkIpcServer server(names);
  server.Start();
  EXPECT_FALSE(server.IsRunning());
  struct stat info {};
  // A stat that fails shows that no such object exists.
  EXPECT_NE(::stat(("/dev/shm/" + names.requests).c_str(), &info), 0);
  EXPECT_NE(::stat(("/dev/shm/" + names.answers).c_str(), &info), 0);
  server.End();
}

}  // namespace
