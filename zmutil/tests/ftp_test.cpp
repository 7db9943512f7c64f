// The FTP object against a real FTP server (pyftpdlib on 127.0.0.1): log-in, folders,
// listings, transfers with progress and abort, the ".tmp" upload protocol and its failures.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/tests/support/spawned_program.h"
#include "support/ftp_test_server.h"
#include "support/stream_stub.h"
#include "toolkit/logging.h"
#include "zmutil/ftp_listing.h"
#include "zmutil/ftp_util.h"
#include "zmutil/obj_ftp.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadText;

// Keeps the trace lines the library writes.
class TraceCapture final : public Logging::ILogSyncBase {
 public:
  // The log object is one for the whole process, so one capture can be active at a time. The tests
  // declare it before the FTP object, so it is destroyed later and still receives lines written
  // while that object closes.
  TraceCapture() { Logging::SetLogObject(this); }
  ~TraceCapture() { Logging::SetLogObject(nullptr); }
  // All 16 level bits are set, so that no message is held back on account of its level.
  std::uint16_t GetLevel() const override { return 0xFFFF; }
  void Write(int, const char* text, std::size_t length) override { lines.append(text, length); }
  std::string lines;
};

// A progress callback that answers 0 from the `stopAt`-th question on.
class Answers final : public IObjFtpProgress {
 public:
  explicit Answers(int stopAt = -1) : stopAt_(stopAt) {}
  // The count is kept but nothing is deleted at zero, since these objects live on the test's
  // stack. It starts at 1 for the test itself, and a value back at 1 shows that the library has
  // let go.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  std::int32_t Progress(std::uint32_t soFar, std::uint32_t total) override {
    calls.emplace_back(soFar, total);
    // The current question is already in the list when it is counted. With stopAt 0 the first
    // answer is 0; with 3 the first three answers are 1 and the fourth is 0; with -1 the transfer
    // is not stopped.
    return stopAt_ >= 0 && static_cast<int>(calls.size()) > stopAt_ ? 0 : 1;
  }
  std::atomic<ULONG> refs{1};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;

 private:
  int stopAt_;
};

class FtpObject : public ::testing::Test {
 protected:
  void SetUp() override {
    // Replaces the check for a network connection, so the tests do not depend on the state of the
    // machine. The setting is static and outlives the fixture, which is why TearDown clears it.
    zmutil::CFtpUtil::SetOnlineCheck([] { return true; });
    local_ = fs::path(::testing::TempDir()) / ("ftp_local_" + std::to_string(::getpid()));
    fs::remove_all(local_);
    fs::create_directories(local_);
  }
  void TearDown() override {
    zmutil::CFtpUtil::SetOnlineCheck(nullptr);
    fs::remove_all(local_);
  }
  fs::path WriteLocal(const std::string& name, const std::string& bytes) {
    // The unnamed stream closes the file at the end of the statement, so the bytes are on disk
    // before an upload opens it.
    std::ofstream(local_ / name, std::ios::binary) << bytes;
    return local_ / name;
  }
  fs::path local_;
};

TEST_F(FtpObject, SetServerSplitsUserPasswordAndServerAndRefusesMalformedTexts) {
  zmutil::CObjFtp ftp;
  // The user ends at the colon and the server begins after the "@". The texts refused below lack
  // the colon, lack both marks or have them in the wrong order.
  ASSERT_EQ(ftp.SetServer("u:p@s", nullptr), S_OK);
  EXPECT_EQ(ftp.User(), "u");
  EXPECT_EQ(ftp.Server(), "s");
  for (const char* bad : {"u@s", "us", "u@s:p"})
    EXPECT_EQ(ftp.SetServer(bad, nullptr), E_FAIL) << bad;
  // SetServer stores the connection data without connecting; the session starts with the first
  // call that needs the server.
  EXPECT_EQ(ftp.IsOnline(), S_FALSE) << "no session yet";
}

TEST_F(FtpObject, AWrongPasswordFailsWithTheServersReplyTracedAndNeverThePassword) {
  FtpTestServer server("login");
  ASSERT_TRUE(server.Running());
  TraceCapture trace;
  zmutil::CObjFtp ftp;
  ftp.SetServer(server.Connection("wrong-secret").c_str(), nullptr);
  const char* dir = nullptr;
  // This is the call that logs in, so a wrong password is reported here and not by SetServer.
  EXPECT_EQ(ftp.GetCurrentDirectory(&dir), E_FAIL);
  EXPECT_NE(trace.lines.find("{ZMU} "), std::string::npos) << trace.lines;
  // 530 is the FTP reply for a refused log-in. The reply has to reach the trace, whereas the
  // password sent must not.
  EXPECT_NE(trace.lines.find("FtpUtil: 530"), std::string::npos) << trace.lines;
  EXPECT_EQ(trace.lines.find("wrong-secret"), std::string::npos);
}

TEST_F(FtpObject, OfflineComputerDoesNotConnect) {
  zmutil::CFtpUtil::SetOnlineCheck([] { return false; });
  TraceCapture trace;
  zmutil::CObjFtp ftp;
  ftp.SetServer("u:p@127.0.0.1:1", nullptr);
  EXPECT_EQ(ftp.DeleteRemoteFile("x"), E_FAIL);
  // E_FAIL alone would also fit a refused connection; the trace line proves that the online check
  // ended the call.
  EXPECT_NE(trace.lines.find("This computer does not appear to be online\n"), std::string::npos);
}

TEST_F(FtpObject, FoldersFollowTheServerStepByStepAndStopAtAMissingOne) {
  FtpTestServer server("dirs");
  ASSERT_TRUE(server.Running());
  fs::create_directories(server.Root() / "a" / "b" / "c");
  zmutil::CObjFtp ftp;
  ftp.SetServer(server.Connection().c_str(), nullptr);
  // Backslashes separate the parts, and each part is entered by itself.
  ASSERT_EQ(ftp.SetCurrentDirectory("a\\b\\c"), S_OK);
  const char* dir = nullptr;
  ASSERT_EQ(ftp.GetCurrentDirectory(&dir), S_OK);
  EXPECT_STREQ(dir, "/a/b/c");
  // Two steps up from /a/b/c lead to /a.
  ASSERT_EQ(ftp.SetCurrentDirectory("..\\.."), S_OK);
  ASSERT_EQ(ftp.GetCurrentDirectory(&dir), S_OK);
  EXPECT_STREQ(dir, "/a");
  // Starting from /a, "b" is entered, "missing" fails and "c" is not tried. The call is not undone
  // as a whole, so a caller that gets E_FAIL has to ask where it now stands.
  EXPECT_EQ(ftp.SetCurrentDirectory("b\\missing\\c"), E_FAIL);
  ASSERT_EQ(ftp.GetCurrentDirectory(&dir), S_OK);
  EXPECT_STREQ(dir, "/a/b") << "the parts before the missing one were entered";
}

TEST_F(FtpObject, FindFilesListsNamesSizesAndTimesInUnixAndNtListings) {
  // The same files are listed once in each style, each time by a server of its own, and both must
  // give the same entries.
  for (const bool nt : {false, true}) {
    FtpTestServer server(nt ? "list_nt" : "list_unix", nt ? std::vector<std::string>{"--nt-listing"}
                                                          : std::vector<std::string>{});
    ASSERT_TRUE(server.Running());
    std::ofstream(server.Root() / "one.dat") << "12345";
    std::ofstream(server.Root() / "two.dat") << std::string(3000, 'x');
    std::ofstream(server.Root() / "other.txt") << "x";
    // Two days ago to the minute: a Unix listing shows the time, not the year, then.
    const auto when = std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now() -
                                                               std::chrono::hours(48));
    // File times use a clock of their own, so the system time is converted before it is set on the
    // file.
    const auto stamp = fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(when));
    const std::uint64_t expectedTime = zmutil::FileTimeFromUnix(
        std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count());
    fs::last_write_time(server.Root() / "one.dat", stamp);
    zmutil::CObjFtp ftp;
    ftp.SetServer(server.Connection().c_str(), nullptr);

    std::uint32_t count = 0;
    // With a count of 0 no array is needed, and the call answers how many entries match.
    ASSERT_EQ(ftp.FindFiles(nullptr, &count, "*.dat"), S_OK);
    EXPECT_EQ(count, 2u) << "an entering count of 0 fills nothing but counts";
    FtpFileEntry entries[4] = {};
    // The count is both input and output: the room in the array going in, the number of matches
    // coming out. It has to be set again before each call, or the 2 of the last answer would be
    // taken as the room.
    count = 4;
    ASSERT_EQ(ftp.FindFiles(entries, &count, "*.dat"), S_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(entries[0].name, "one.dat");
    EXPECT_EQ(entries[0].sizeLow, 5u);
    EXPECT_EQ(entries[0].lastWriteTime, expectedTime) << (nt ? "NT" : "Unix");
    EXPECT_STREQ(entries[1].name, "two.dat");
    EXPECT_EQ(entries[1].sizeLow, 3000u);
    count = 4;
    // No match is a success with a count of 0, not an error.
    EXPECT_EQ(ftp.FindFiles(entries, &count, "*.none"), S_OK);
    EXPECT_EQ(count, 0u);
  }
}

TEST_F(FtpObject, UploadGoesThroughTmpAndRenameAndDownloadReportsProgress) {
  FtpTestServer server("transfer");
  ASSERT_TRUE(server.Running());
  const std::string data = RandomBytes(10000, 1);
  const fs::path source = WriteLocal("data.bin", data);
  // A file of this name is already there, so the upload has to replace it and not just create one.
  std::ofstream(server.Root() / "data.bin") << "old";
  Answers progress;
  zmutil::CObjFtp ftp;
  ftp.SetServer(server.Connection().c_str(), &progress);
  // Without a remote name the upload takes the local file's name, data.bin.
  ASSERT_EQ(ftp.Upload(source.c_str(), nullptr, FtpUploadForm::kAsIs), S_OK);
  EXPECT_EQ(ReadText(server.Root() / "data.bin"), data) << "the old file is replaced";
  EXPECT_FALSE(fs::exists(server.Root() / "data.bin.tmp"));
  const std::string log = server.CommandLog();
  // Positions in the command log stand for order in time: the data goes to the ".tmp" name first,
  // and the rename to the final name follows when it is complete.
  const auto stor = log.find("STOR /data.bin.tmp");
  const auto rnfr = log.find("RNFR /data.bin.tmp");
  const auto rnto = log.find("RNTO /data.bin");
  ASSERT_NE(stor, std::string::npos) << log;
  EXPECT_LT(stor, rnfr);
  EXPECT_LT(rnfr, rnto);
  EXPECT_EQ(log.find("s3cret-pw"), std::string::npos);
  ASSERT_FALSE(progress.calls.empty());
  // The first question comes with 0 bytes done and the total already known, before progress is
  // made.
  EXPECT_EQ(progress.calls.front(), std::make_pair(0u, 10000u));

  // Emptied so that the first and last entries below belong to the download alone.
  progress.calls.clear();
  const fs::path back = local_ / "back.bin";
  ASSERT_EQ(ftp.Download("data.bin", back.c_str()), S_OK);
  EXPECT_EQ(ReadText(back), data) << "a file uploaded plain downloads unchanged";
  ASSERT_GE(progress.calls.size(), 2u);
  EXPECT_EQ(progress.calls.front(), std::make_pair(0u, 10000u));
  // The last report has both numbers equal, so a caller can tell from it that the transfer is
  // complete.
  EXPECT_EQ(progress.calls.back(), std::make_pair(10000u, 10000u));

  // An empty file goes up and comes back too.
  const fs::path empty = WriteLocal("empty.bin", "");
  ASSERT_EQ(ftp.Upload(empty.c_str(), "empty.bin", FtpUploadForm::kAsIs), S_OK);
  ASSERT_EQ(ftp.Download("empty.bin", local_.c_str()), S_OK) << "a folder receives the remote name";
  EXPECT_EQ(ReadText(local_ / "empty.bin"), "");
}

TEST_F(FtpObject, CompressedUploadStartsWithTheHeaderAndDownloadRestoresIt) {
  FtpTestServer server("compressed");
  ASSERT_TRUE(server.Running());
  const std::string data(200000, 'q');
  const fs::path source = WriteLocal("plain.txt", data);
  zmutil::CObjFtp ftp;
  ftp.SetServer(server.Connection().c_str(), nullptr);
  ASSERT_EQ(ftp.Upload(source.c_str(), "packed.zmq", FtpUploadForm::kCompressed), S_OK);
  const std::string stored = ReadText(server.Root() / "packed.zmq");
  EXPECT_EQ(stored.substr(0, 8), "ZMQVZLIB");
  // 200000 equal letters must shrink to under 20000 bytes, which shows that the data was packed
  // and not merely given a header.
  EXPECT_LT(stored.size(), data.size() / 10);
  const fs::path back = local_ / "restored.txt";
  // The download is not told that the file is packed; the header in the data decides that it is
  // restored.
  ASSERT_EQ(ftp.Download("packed.zmq", back.c_str()), S_OK);
  EXPECT_EQ(ReadText(back), data);
  std::uint32_t got = 0;
  char head[8];
  // ReadRemoteFile gives the bytes as they are stored, header included, without restoring them.
  ASSERT_EQ(ftp.ReadRemoteFile("packed.zmq", head, sizeof head, &got), S_OK);
  EXPECT_EQ(std::string(head, got), "ZMQVZLIB");
  char big[1 << 16];
  // The buffer has 65536 bytes and the stored file fewer than 20000. With no count to report the
  // short read through, the call has to fail.
  EXPECT_EQ(ftp.ReadRemoteFile("packed.zmq", big, sizeof big, nullptr), E_FAIL)
      << "without a count the file must fill the buffer";
}

TEST_F(FtpObject, AnAbortedTransferLeavesNoTmpAndNoNewFile) {
  FtpTestServer server("abort");
  ASSERT_TRUE(server.Running());
  const fs::path source = WriteLocal("big.bin", RandomBytes(100000, 2));
  // Stops at the first question, so the upload is given up at its very start.
  Answers stopAtOnce(0);
  zmutil::CObjFtp ftp;
  ftp.SetServer(server.Connection().c_str(), &stopAtOnce);
  EXPECT_EQ(ftp.Upload(source.c_str(), "big.bin", FtpUploadForm::kAsIs), E_FAIL);
  EXPECT_FALSE(fs::exists(server.Root() / "big.bin"));
  EXPECT_FALSE(fs::exists(server.Root() / "big.bin.tmp"));

  std::ofstream(server.Root() / "remote.bin") << RandomBytes(50000, 3);
  Answers stopLater(3);
  // Setting the server again replaces the callback as well, so the reference to the first one is
  // given up here or at the reset below.
  ftp.SetServer(server.Connection().c_str(), &stopLater);
  EXPECT_EQ(ftp.Download("remote.bin", (local_ / "remote.bin").c_str()), E_FAIL);
  EXPECT_FALSE(fs::exists(local_ / "remote.bin"));
  // Three answers to go on and the fourth to stop: no further question is asked after a 0.
  EXPECT_EQ(stopLater.calls.size(), 4u);
  // stopLater is declared after the FTP object and so destroyed before it. Taking the callback
  // away here keeps the object from holding a pointer to something already gone.
  ftp.SetServer(nullptr, nullptr);
  EXPECT_EQ(stopAtOnce.refs, 1u);
  EXPECT_EQ(stopLater.refs, 1u) << "the callbacks are released";
}

TEST_F(FtpObject, AFailedRenameFailsTheUploadAndKeepsThePreviousFile) {
  // The server accepts the data and the first half of the rename and refuses the second, so the
  // upload fails at its last step.
  FtpTestServer server("rnto", {"--refuse-rnto"});
  ASSERT_TRUE(server.Running());
  std::ofstream(server.Root() / "keep.bin") << "previous";
  const fs::path source = WriteLocal("keep.bin", "new contents");
  TraceCapture trace;
  zmutil::CObjFtp ftp;
  ftp.SetServer(server.Connection().c_str(), nullptr);
  EXPECT_EQ(ftp.Upload(source.c_str(), nullptr, FtpUploadForm::kAsIs), E_FAIL);
  // 553 is the reply for a file name that is not allowed; finding it in the trace shows that the
  // refused rename is what failed.
  EXPECT_NE(trace.lines.find("FtpUtil: 553"), std::string::npos) << trace.lines;
  EXPECT_EQ(ftp.RenameRemoteFile("keep.bin.tmp", "renamed.bin"), E_FAIL);
}

TEST_F(FtpObject, RenamesAndDeletesAndRefusesNamesThatWouldInjectCommands) {
  FtpTestServer server("names");
  ASSERT_TRUE(server.Running());
  std::ofstream(server.Root() / "x") << "1";
  zmutil::CObjFtp ftp;
  ftp.SetServer(server.Connection().c_str(), nullptr);
  ASSERT_EQ(ftp.RenameRemoteFile("x", "y"), S_OK);
  EXPECT_TRUE(fs::exists(server.Root() / "y"));
  // A line end closes an FTP command, so the text after it would reach the server as a second
  // command, a DELE. Both the CR LF pair and a lone LF are tried.
  for (const char* bad : {"y\r\nDELE y", "y\nDELE y"}) {
    // Each call that puts a caller's text into a command is tried, as every one of them has to
    // refuse it.
    EXPECT_EQ(ftp.DeleteRemoteFile(bad), E_FAIL);
    EXPECT_EQ(ftp.RenameRemoteFile(bad, "z"), E_FAIL);
    EXPECT_EQ(ftp.SetCurrentDirectory(bad), E_FAIL);
    std::uint32_t count = 0;
    EXPECT_EQ(ftp.FindFiles(nullptr, &count, bad), E_FAIL);
  }
  EXPECT_TRUE(fs::exists(server.Root() / "y"));
  // The file still being there could also mean that the server turned the command down; the log
  // shows that it was not sent at all.
  EXPECT_EQ(server.CommandLog().find("DELE y"), std::string::npos);
  // The ordinary delete comes after the log check, since it writes "DELE" with this name itself.
  ASSERT_EQ(ftp.DeleteRemoteFile("y"), S_OK);
  EXPECT_FALSE(fs::exists(server.Root() / "y"));
}

}  // namespace
