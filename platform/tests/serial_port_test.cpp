// SerialPort on a pseudo-terminal pair: the test plays the instrument on the master side,
// the port opens the slave device by its path as it would open /dev/ttyUSB0.
#include "platform/serial_port.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/tty_line.h"

namespace platform {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Owns both ends of the pair. Its own slave descriptor stays open beside the one the port opens,
// which lets a test look at the line settings the port made.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    char name[256] = {};
    // The path stays empty when no pair can be had, and the fixture checks for that, since a fatal
    // assertion cannot stand in a constructor.
    if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) path_ = name;
  }
  ~PseudoTerminal() {
    CloseMaster();
    if (slave_ >= 0) ::close(slave_);
  }
  const std::string& Path() const { return path_; }
  int Slave() const { return slave_; }

  // Expects a single write to take everything; a partial one fails the test instead of being
  // continued.
  void Send(const std::vector<unsigned char>& bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything the port sent, waiting up to a second for `count` bytes.
  std::vector<unsigned char> Receive(std::size_t count) const {
    std::vector<unsigned char> out;
    // Now() counts microseconds, so this is one second.
    const std::int64_t end = Now() + 1'000'000;
    while (out.size() < count && Now() < end) {
      unsigned char buf[256];
      // Needs the master to be non-blocking. Otherwise the read could wait for ever and the
      // deadline in the loop would never be looked at. Both "nothing yet" and an error come out as
      // n <= 0 and are tried again until the time is up.
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0)
        out.insert(out.end(), buf, buf + n);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
  }
  void SetMasterNonBlocking() const { ::fcntl(master_, F_SETFL, O_NONBLOCK); }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    // Marks the end as closed, so that the destructor does not close the number a second time
    // after a test has already done so.
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pty_.Path().empty()) << "no pseudo-terminal";
    pty_.SetMasterNonBlocking();
    ASSERT_EQ(port_.Open(pty_.Path()), ERROR_SUCCESS) << port_.ErrorText();
    ASSERT_EQ(port_.Configure({19200, true, RtsControl::On}), ERROR_SUCCESS) << port_.ErrorText();
  }

  // Rounds down to whole milliseconds: 99,900 microseconds count as 99.
  static std::int64_t MillisSince(std::int64_t start) { return (Now() - start) / 1000; }

  // Declared before the port, so it is destroyed after it and the port closes while the pair still
  // exists.
  PseudoTerminal pty_;
  SerialPort port_;
};

// The total time is 0 ms for each of the 64 bytes plus a constant 100 ms. The 3 ms interval counts
// only from a first byte, which never comes, so it must not end the read.
TEST_F(SerialPortTest, FirstByteTimeoutEndsAnEmptyReadAfterItsTime) {
  ASSERT_EQ(port_.SetTimeouts({3, 0, 100, 0, 500}), ERROR_SUCCESS);
  unsigned char buf[64];
  // Starts at a wrong count, to show that the read sets it to 0 itself.
  std::size_t got = 99;
  const std::int64_t start = Now();
  EXPECT_EQ(port_.Read(buf, sizeof buf, &got), ERROR_SUCCESS);  // a time-out is no error
  const std::int64_t ms = MillisSince(start);
  EXPECT_EQ(got, 0u);
  EXPECT_GE(ms, 95);
  EXPECT_LT(ms, 1000);
}

// The peer pauses for 400 ms, far beyond the 30 ms interval, so the first read has to return with
// three bytes long before the rest is sent. The second read then waits for the other two, within
// its 3000 ms.
TEST_F(SerialPortTest, InterByteIntervalEndsAReadAfterAPause) {
  ASSERT_EQ(port_.SetTimeouts({30, 0, 3000, 0, 500}), ERROR_SUCCESS);
  std::thread peer([this] {
    pty_.Send({1, 2, 3});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    pty_.Send({4, 5});
  });
  unsigned char buf[64];
  std::size_t got = 0;
  const std::int64_t start = Now();
  EXPECT_EQ(port_.Read(buf, sizeof buf, &got), ERROR_SUCCESS);
  const std::int64_t ms = MillisSince(start);
  // Copied out now, because the second read uses the same buffer.
  const std::vector<unsigned char> first(buf, buf + got);
  EXPECT_EQ(port_.Read(buf, sizeof buf, &got), ERROR_SUCCESS);
  const std::vector<unsigned char> second(buf, buf + got);
  peer.join();

  EXPECT_EQ(first, (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_LT(ms, 350) << "the pause, not the total time-out, ends the read";
  EXPECT_EQ(second, (std::vector<unsigned char>{4, 5}));
}

// The Win32 special cases and the total time-out, each against a peer that sends `send`
// after `sendAfterMs` (or nothing when empty).
struct TimeoutCase {
  const char* name;
  COMMTIMEOUTS timeouts;
  // The number of bytes asked for, which also enters the total time when a multiplier is set.
  std::size_t capacity;
  std::vector<unsigned char> send;
  // A negative value means that the bytes are sent before the read starts.
  int sendAfterMs;
  std::size_t expectCount;
  // The read must last at least minMs and less than maxMs.
  int minMs;
  int maxMs;
};

// GoogleTest finds this by the argument's type and prints the case name instead of the bytes of
// the struct.
void PrintTo(const TimeoutCase& c, std::ostream* os) { *os << c.name; }

class SerialPortTimeoutTest : public SerialPortTest,
                              public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(SerialPortTimeoutTest, ReadEndsAsWin32Would) {
  const TimeoutCase& c = GetParam();
  ASSERT_EQ(port_.SetTimeouts(c.timeouts), ERROR_SUCCESS);
  std::thread peer([&] {
    if (c.send.empty()) return;
    if (c.sendAfterMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.sendAfterMs));
    pty_.Send(c.send);
  });
  if (c.sendAfterMs < 0) {  // bytes already waiting when the read starts
    // A finished write to the master does not yet mean that the bytes can be read on the slave
    // side, so a short wait follows the join. A read that returns at once would otherwise find
    // nothing.
    peer.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A read that waits past every bound is ended, so that a fault fails the case instead
  // of hanging it.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    // Three seconds lie well above the largest maxMs, 1000, so the watchdog never cuts into a read
    // that behaves.
    const std::int64_t end = Now() + 3'000'000;
    while (!done && Now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The read then returns an error instead of success, which fails the check on its result.
    if (!done) port_.AbortRead();
  });
  std::vector<unsigned char> buf(c.capacity);
  std::size_t got = 0;
  const std::int64_t start = Now();
  EXPECT_EQ(port_.Read(buf.data(), buf.size(), &got), ERROR_SUCCESS) << port_.ErrorText();
  const std::int64_t ms = MillisSince(start);
  // Has to be set before the join, or the watchdog would wait out its three seconds and then
  // abort.
  done = true;
  watchdog.join();
  // The peer has already been joined when the bytes were sent ahead, and a second join would
  // throw.
  if (peer.joinable()) peer.join();
  EXPECT_EQ(got, c.expectCount);
  EXPECT_GE(ms, c.minMs);
  EXPECT_LT(ms, c.maxMs);
}

const std::vector<unsigned char> kThree = {0x11, 0x22, 0x33};

// MAXDWORD as interval with zero totals returns at once with whatever is there; MAXDWORD as
// multiplier too waits for any byte, up to the constant. For the multiplier alone, 12 bytes at 10
// ms give 120 ms, hence the lower bound of 115. In the last case the 20 ms interval starts with
// the first byte, so a read whose bytes come after 200 ms ends near 220.
INSTANTIATE_TEST_SUITE_P(
    Modes, SerialPortTimeoutTest,
    ::testing::Values(
        TimeoutCase{"ReturnAtOnceWhenEmpty", {MAXDWORD, 0, 0, 0, 0}, 16, {}, 0, 0, 0, 50},
        TimeoutCase{
            "ReturnAtOnceWithWaitingBytes", {MAXDWORD, 0, 0, 0, 0}, 16, kThree, -1, 3, 0, 50},
        TimeoutCase{
            "AnyByteEndsTheWait", {MAXDWORD, MAXDWORD, 2000, 0, 0}, 16, kThree, 100, 3, 90, 1000},
        TimeoutCase{"AnyByteTimesOut", {MAXDWORD, MAXDWORD, 100, 0, 0}, 16, {}, 0, 0, 95, 1000},
        TimeoutCase{"MultiplierCountsTheBytesAsked", {0, 10, 0, 0, 0}, 12, {}, 0, 0, 115, 1000},
        TimeoutCase{"FullBufferEndsTheReadEarly", {0, 0, 3000, 0, 0}, 3, kThree, 50, 3, 40, 1000},
        TimeoutCase{
            "IntervalWaitsForTheFirstByte", {20, 0, 0, 0, 0}, 16, kThree, 200, 3, 190, 1000}),
    [](const ::testing::TestParamInfo<TimeoutCase>& testInfo) { return testInfo.param.name; });

// Both ways of ending a read from another thread, and that an abort with no read running
// ends only the next read.
TEST_F(SerialPortTest, AbortFromAnotherThreadEndsAPendingReadAtOnce) {
  // Three seconds without an interval, so a read that ends shortly after 100 ms can only have been
  // ended by the abort.
  ASSERT_EQ(port_.SetTimeouts({0, 0, 3000, 0, 0}), ERROR_SUCCESS);
  for (const bool viaPurge : {false, true}) {
    SCOPED_TRACE(viaPurge ? "PURGE_RXABORT" : "AbortRead");
    std::atomic<std::int64_t> abortedAt{0};
    std::thread other([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // Taken before the abort is made, so the time is there by the time the read returns. It is
      // atomic because two threads use it.
      abortedAt = Now();
      if (viaPurge)
        port_.Purge(PURGE_RXABORT);
      else
        port_.AbortRead();
    });
    unsigned char buf[16];
    std::size_t got = 0;
    EXPECT_EQ(port_.Read(buf, sizeof buf, &got), ERROR_OPERATION_ABORTED);
    // Measured before the join, so that the end of the other thread does not count as delay.
    const std::int64_t lateMicros = Now() - abortedAt;
    other.join();
    EXPECT_LT(lateMicros, 100'000) << "within 5 ms on an idle machine";
  }

  // The two ways differ when no read is running: this abort is remembered for the next read, while
  // a purge leaves nothing behind.
  port_.AbortRead();
  ASSERT_EQ(port_.SetTimeouts({0, 0, 50, 0, 0}), ERROR_SUCCESS);
  unsigned char buf[4];
  std::size_t got = 0;
  EXPECT_EQ(port_.Read(buf, sizeof buf, &got), ERROR_OPERATION_ABORTED);
  EXPECT_EQ(port_.Read(buf, sizeof buf, &got), ERROR_SUCCESS) << "the abort was used up";
  port_.Purge(PURGE_RXABORT | PURGE_RXCLEAR);  // no read running: nothing to end later
  EXPECT_EQ(port_.Read(buf, sizeof buf, &got), ERROR_SUCCESS);
}

TEST_F(SerialPortTest, SecondOpenOfTheSameDeviceFailsUntilTheFirstCloses) {
  const fs::path link = fs::temp_directory_path() / ("serial-link-" + std::to_string(getpid()));
  // Removes a link left by an earlier run with the same process id, since create_symlink throws
  // when the name exists.
  fs::remove(link);
  fs::create_symlink(pty_.Path(), link);
  // The link leads to the same device under another name, so a check that compared only path texts
  // would let the second open through.
  for (const std::string& path : {pty_.Path(), link.string()}) {
    SerialPort second;
    EXPECT_EQ(second.Open(path), ERROR_SHARING_VIOLATION) << path;
    EXPECT_THAT(second.ErrorText(), HasSubstr("in use"));
    EXPECT_FALSE(second.IsOpen());
  }
  // Only the port has to let go. The slave descriptor that the PseudoTerminal still holds does not
  // count as use, as the fixture's own open succeeded beside it.
  port_.Close();
  SerialPort again;
  EXPECT_EQ(again.Open(link.string()), ERROR_SUCCESS) << again.ErrorText();
  fs::remove(link);
}

TEST(SerialPortOpen, PathsThatAreNoSerialDeviceFailClearly) {
  const fs::path dir = fs::temp_directory_path() / ("serial-open-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "plain.txt";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs("x", f);
    std::fclose(f);
  }
  // Opening a FIFO can wait for someone at the other end, so this case also shows that Open
  // returns.
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  const struct {
    std::string path;
    DWORD code;
    const char* words;
  } cases[] = {
      {file.string(), ERROR_INVALID_FUNCTION, "not a serial device"},
      {fifo.string(), ERROR_INVALID_FUNCTION, "not a serial device"},
      {dir.string(), ERROR_INVALID_FUNCTION, "not a serial device"},
      {"/dev/null", ERROR_INVALID_FUNCTION, "not a serial device"},
      {(dir / "ttyUSB9").string(), ERROR_FILE_NOT_FOUND, "does not exist"},
      {"", ERROR_INVALID_NAME, "No serial device"},
  };
  for (const auto& c : cases) {
    SerialPort port;
    EXPECT_EQ(port.Open(c.path), c.code) << c.path;
    EXPECT_THAT(port.ErrorText(), HasSubstr(c.words)) << c.path;
    EXPECT_THAT(port.ErrorText(), HasSubstr(c.path));
    EXPECT_FALSE(port.IsOpen());
    unsigned char b;
    // Starts at 1, so that the check for 0 shows that even a refused read sets the count.
    std::size_t n = 1;
    EXPECT_EQ(port.Read(&b, 1, &n), ERROR_INVALID_HANDLE);
    EXPECT_EQ(n, 0u);
  }
  fs::remove_all(dir);
}

TEST(SerialPortOpen, PermissionErrorNamesTheDeviceAndTheDialoutGroup) {
  // Gives the error number directly, so the message can be checked without a device that denies
  // access, and also when run as root.
  const std::string text = DescribeOpenError("/dev/ttyUSB0", EACCES);
  EXPECT_THAT(text, HasSubstr("/dev/ttyUSB0"));
  EXPECT_THAT(text, HasSubstr("dialout"));
  EXPECT_EQ(Win32FromErrno(EACCES), ERROR_ACCESS_DENIED);
}

// Standard rates go through the classic codes, others through the custom-rate interface;
// either the line then runs at the rate asked for, or the call fails and says so.
TEST_F(SerialPortTest, RatesAreSetExactlyOrRefusedClearly) {
  for (const std::uint32_t rate : {9600u, 115200u, 14400u, 250000u, 31250u}) {
    SCOPED_TRACE(rate);
    const DWORD r = port_.Configure({rate, true, RtsControl::On});
    if (r == ERROR_SUCCESS) {
      EXPECT_EQ(port_.BaudRate(), rate);
      // Line settings belong to the terminal and not to a descriptor, so the test's own slave
      // descriptor sees what the port set through its own.
      EXPECT_EQ(ReportedBaudRate(pty_.Slave()), rate) << "as the kernel holds it";
    } else {
      EXPECT_EQ(r, ERROR_INVALID_PARAMETER);
      EXPECT_THAT(port_.ErrorText(), HasSubstr(std::to_string(rate)));
    }
  }
  termios t{};
  // The loop may have ended on a refused rate, so a known one is set before the refusal of 0 is
  // checked against it.
  ASSERT_EQ(port_.Configure({9600, true, RtsControl::On}), ERROR_SUCCESS);
  ASSERT_EQ(tcgetattr(pty_.Slave(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));

  EXPECT_EQ(port_.Configure({0, true, RtsControl::On}), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(port_.BaudRate(), 9600u) << "a refused rate leaves the line as it was";
}

// Every byte value crosses unchanged both ways, whatever the modem-line settings (a
// pseudo-terminal has no modem lines, which must not stop it from working).
TEST_F(SerialPortTest, LineIsRawInBothDirectionsForEveryRtsMode) {
  // The 256 values include carriage return, newline, the flow control characters and those for
  // interrupt and end of file, which a terminal that is not raw would change, swallow or act upon.
  std::vector<unsigned char> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  for (const RtsControl rts : {RtsControl::On, RtsControl::Off, RtsControl::Toggle}) {
    SCOPED_TRACE(static_cast<int>(rts));
    ASSERT_EQ(port_.Configure({115200, false, rts}), ERROR_SUCCESS) << port_.ErrorText();
    ASSERT_EQ(port_.SetTimeouts({50, 0, 1000, 0, 1000}), ERROR_SUCCESS);

    std::size_t written = 0;
    EXPECT_EQ(port_.Write(all.data(), all.size(), &written), ERROR_SUCCESS) << port_.ErrorText();
    EXPECT_EQ(written, all.size());
    EXPECT_EQ(pty_.Receive(all.size()), all);

    pty_.Send(all);
    // Has room for 44 bytes more than were sent, so that surplus bytes can come in and spoil the
    // comparison instead of going unseen.
    std::vector<unsigned char> in(300);
    std::size_t got = 0, total = 0;
    // A read may bring only part of the data, so the parts are added up. A read that times out
    // with nothing ends the loop, which turns lost bytes into a failed comparison instead of
    // endless waiting.
    while (total < all.size() &&
           port_.Read(in.data() + total, in.size() - total, &got) == ERROR_SUCCESS && got > 0)
      total += got;
    EXPECT_EQ(std::vector<unsigned char>(in.begin(), in.begin() + total), all);
  }
  EXPECT_EQ(port_.SetDtr(true), ERROR_NOT_SUPPORTED) << "a pseudo-terminal has no DTR";
}

// Nobody reads the master, so the write gets stuck once the buffers are full. Running out of time
// then counts as success, as it does for reads, and only the count tells that part of the data
// went out.
TEST_F(SerialPortTest, WriteTimeoutEndsAWriteNobodyTakes) {
  ASSERT_EQ(port_.SetTimeouts({0, 0, 0, 0, 100}), ERROR_SUCCESS);
  // 4 << 20 is 4,194,304 bytes.
  const std::vector<unsigned char> big(4 << 20, 0x55);  // far more than the pty holds
  std::size_t written = 0;
  // Should the time-out not work, closing the peer ends the write instead of the test
  // hanging.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    const std::int64_t end = Now() + 3'000'000;
    while (!done && Now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!done) pty_.CloseMaster();
  });
  const std::int64_t start = Now();
  EXPECT_EQ(port_.Write(big.data(), big.size(), &written), ERROR_SUCCESS);
  const std::int64_t ms = MillisSince(start);
  done = true;
  watchdog.join();
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, big.size());
  EXPECT_GE(ms, 95);
  EXPECT_LT(ms, 1000);
}

TEST_F(SerialPortTest, PurgeDiscardsWaitingInputAndQueueSizesShowIt) {
  pty_.Send({1, 2, 3, 4, 5});
  CommQueueStatus status;
  DWORD errors = 1;
  // Sent bytes may take a moment to show up in the queue, so the count is polled for up to a
  // second instead of being read once.
  const std::int64_t end = Now() + 1'000'000;
  do {
    ASSERT_EQ(port_.ClearErrors(&errors, &status), ERROR_SUCCESS);
  } while (status.inQueue < 5 && Now() < end);
  EXPECT_EQ(status.inQueue, 5u);
  EXPECT_EQ(errors, 0u);

  ASSERT_EQ(port_.Purge(PURGE_RXCLEAR | PURGE_TXCLEAR), ERROR_SUCCESS);
  // Makes the read return at once, so a count of 0 means that the queue was empty.
  ASSERT_EQ(port_.SetTimeouts({MAXDWORD, 0, 0, 0, 0}), ERROR_SUCCESS);
  unsigned char buf[8];
  std::size_t got = 9;
  EXPECT_EQ(port_.Read(buf, sizeof buf, &got), ERROR_SUCCESS);
  EXPECT_EQ(got, 0u);
  // A flag the port does not know is refused rather than ignored.
  EXPECT_EQ(port_.Purge(0x100), ERROR_INVALID_PARAMETER);
}

TEST_F(SerialPortTest, VanishedPeerEndsAReadWithAnErrorInsteadOfHanging) {
  // All zero means no time limit at all, so only the closed master can end the read.
  ASSERT_EQ(port_.SetTimeouts({}), ERROR_SUCCESS);
  pty_.CloseMaster();
  unsigned char buf[8];
  std::size_t got = 0;
  const std::int64_t start = Now();
  const DWORD r = port_.Read(buf, sizeof buf, &got);
  // The exact code is left open; what counts is that a hang-up is not reported as a successful
  // empty read, which is how a time-out looks.
  EXPECT_NE(r, ERROR_SUCCESS);
  EXPECT_FALSE(port_.ErrorText().empty());
  EXPECT_LT(MillisSince(start), 1000);
}

}  // namespace
}  // namespace platform
