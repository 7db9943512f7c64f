/*
 * Converts a binary log to text in one pass: read a block, format its whole values, carry the
 * remaining bytes over, and commit the output at the end. An early return skips the commit, and
 * the input descriptor is closed on each path after it is opened.
 */
#include "app/high_speed_log_decoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>

#include "platform/byte_codec.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr std::size_t kBlockBytes = 4096;
constexpr std::size_t kValueBytes = 4;

}  // namespace

std::string DecodedHighSpeedLogPath(const std::string& logPath) { return logPath + ".csv"; }

HighSpeedDecodeResult DecodeHighSpeedLogFile(const std::string& logPath) {
  const int input = ::open(logPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (input < 0) return HighSpeedDecodeResult::kInputFailed;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closeInput{input};

  platform::AtomicFileWriter output(DecodedHighSpeedLogPath(logPath));
  if (output.Open() != ERROR_SUCCESS) return HighSpeedDecodeResult::kOutputFailed;

  std::array<std::uint8_t, kBlockBytes + kValueBytes> buffer{};
  std::size_t held = 0;  // bytes of a value cut by a short read, carried to the next block
  std::string text;
  for (;;) {
    const ssize_t n = ::read(input, buffer.data() + held, kBlockBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    held += static_cast<std::size_t>(n);
    // If a read leaves 10 bytes held, whole is 8: two values are written, the last 2 bytes move to
    // the front, and the next read stores behind them. At most 3 bytes are carried, which the
    // buffer's extra 4 cover.
    const std::size_t whole = held - held % kValueBytes;
    text.clear();
    for (std::size_t at = 0; at < whole; at += kValueBytes) {
      text += platform::FormatGeneral(platform::ReadLeFloat(buffer, at), 6);
      text += '\n';
    }
    if (!output.Write(text)) return HighSpeedDecodeResult::kOutputFailed;
    for (std::size_t i = whole; i < held; ++i) buffer[i - whole] = buffer[i];
    held -= whole;
  }
  return output.Commit() ? HighSpeedDecodeResult::kDone : HighSpeedDecodeResult::kOutputFailed;
}
