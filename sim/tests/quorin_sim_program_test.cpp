// The quorin-sim program: its ready line, its options on the line, its link, and how it
// stops (end of input with --stdin, SIGTERM), or refuses options it cannot use.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/byte_codec.h"
#include "platform/clock.h"
#include "platform/tests/support/temp_dir.h"
#include "support/pty_client.h"

// The child gets the test's own environment through this; POSIX leaves its declaration to the
// program.
extern char** environ;

namespace sim_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string ProgramPath() { return QUORIN_SIM_PROGRAM; }

// quorin-sim run with pipes on its standard input, output and error.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& args) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the child from holding the parent's pipe ends: with a copy of the write
    // end of its own input, it would never see the end of input that CloseInput makes. The dup2
    // actions below yield descriptors 0 to 2 without that flag.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<std::string> all{ProgramPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers reach into the strings of `all`, which must stay unchanged until the spawn;
    // posix_spawn needs the closing null.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns its error number instead of setting errno, so it is kept for SpawnError.
    spawnError_ = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    if (spawnError_ != 0) pid_ = -1;
    // The parent gives up the child's ends as well, since ReadAll meets end of file only once no
    // writer is left.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
  }
  ~SimProcess() {
    // Once Wait has reaped the child, its pid may belong to another process, so only an unreaped
    // child is killed.
    if (pid_ > 0 && !exitCode_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {stdin_, stdout_, stderr_})
      if (fd >= 0) ::close(fd);
  }

  bool Started() const { return pid_ > 0; }
  std::string SpawnError() const { return ProgramPath() + ": " + std::strerror(spawnError_); }
  // The first line of its output, waiting up to `timeoutMs`.
  std::string ReadLine(int timeoutMs = 5000) {
    std::string line;
    const std::int64_t end = platform::Now() + timeoutMs * 1000LL;
    char c = 0;
    while (platform::Now() < end) {
      pollfd p{stdout_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      // Reading one byte at a time leaves whatever follows the newline in the pipe for Output. End
      // of file returns the part read so far, as a timeout does.
      if (::read(stdout_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }
  // Blocks until the program closes its end, so the tests call it after Wait.
  std::string ReadAll(int fd) {
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }
  std::string Output() { return ReadAll(stdout_); }
  std::string Errors() { return ReadAll(stderr_); }
  void CloseInput() {
    ::close(stdin_);
    stdin_ = -1;
  }
  void Signal(int sig) { ::kill(pid_, sig); }
  // Its exit code, or nothing when it has not ended within the time.
  std::optional<int> Wait(int timeoutMs = 3000) {
    const std::int64_t end = platform::Now() + timeoutMs * 1000LL;
    while (!exitCode_ && platform::Now() < end) {
      int status = 0;
      // A death by signal becomes 128 plus the signal's number, 143 for SIGTERM (15), so it cannot
      // pass for an exit with 0.
      if (::waitpid(pid_, &status, WNOHANG) == pid_)
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exitCode_;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1, stderr_ = -1;
  std::optional<int> exitCode_;
  int spawnError_ = 0;
};

TEST(QuorinSimProgramTest, ServesWithItsOptionsUntilItsInputEnds) {
  TempDir dir("quorin-sim-program");
  const fs::path link = dir / "ttyQuorin";
  SimProcess sim({"--address", "7", "--baud", "0", "--firmware", "2009.0715", "--serial",
                  "ABCDEF01", "--link", link.string(), "--stdin"});
  ASSERT_TRUE(sim.Started()) << sim.SpawnError();
  const std::string device = sim.ReadLine();
  ASSERT_THAT(device, ::testing::StartsWith("/dev/"));
  EXPECT_EQ(fs::read_symlink(link), device);

  PtyClient client(link.string());
  ASSERT_TRUE(client.IsOpen());
  const Bytes info = ReplyData(client.Exchange(ShortFrame(7, 0x7F)));
  ASSERT_EQ(info.size(), 52u);
  EXPECT_EQ(platform::ReadLe16(info, 12), 2009);
  // Month and day form one decimal number, so the leading zero of "0715" is gone.
  EXPECT_EQ(platform::ReadLe16(info, 14), 715);
  // The option is read as hexadecimal. The serial number follows the model byte, which opens the
  // identity bytes at 16.
  EXPECT_EQ(platform::ReadLe32(info, 17), 0xABCDEF01u);
  EXPECT_TRUE(client.Exchange(ShortFrame(5, 0x7F), 200ms).empty());  // not its address

  sim.CloseInput();
  EXPECT_EQ(sim.Wait(), 0);
  // symlink_status does not follow the link, so one left dangling would still count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(QuorinSimProgramTest, StopsOnSigtermAndSigint) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    SimProcess sim({"--baud", "115200"});
    ASSERT_TRUE(sim.Started()) << sim.SpawnError();
    const std::string device = sim.ReadLine();
    PtyClient client(device);
    // Address 127 is answered here without any --address, though the option itself refuses that
    // value in the next test.
    EXPECT_FALSE(client.Exchange(ShortFrame(127, 0x7F)).empty());
    sim.Signal(sig);
    EXPECT_EQ(sim.Wait(), 0);
  }
}

TEST(QuorinSimProgramTest, RefusesOptionsItCannotUse) {
  // Two addresses out of range, a month 13, a date without month and day, a serial number that is
  // not hexadecimal, an option without its value and an unknown option.
  const std::vector<std::vector<std::string>> bad = {
      {"--address", "0"},     {"--address", "127"}, {"--firmware", "2009.1301"},
      {"--firmware", "2009"}, {"--serial", "xyz"},  {"--baud"},
      {"--colour", "red"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args[0]);
    SimProcess sim(args);
    ASSERT_TRUE(sim.Started()) << sim.SpawnError();
    EXPECT_EQ(sim.Wait(), 2);
    EXPECT_THAT(sim.Errors(), HasSubstr("quorin-sim: "));
  }
  SimProcess help({"--help"});
  EXPECT_EQ(help.Wait(), 0);
  EXPECT_THAT(help.Output(), HasSubstr("SIGTERM"));
}

}  // namespace
}  // namespace sim_test
