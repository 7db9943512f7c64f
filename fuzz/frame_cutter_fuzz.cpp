// The simulator's frame cutter fed the byte stream from the program in pieces of any size,
// with the line going quiet now and then: every frame it hands out checks, has the length
// its function implies, and its timestamps follow the bytes; every byte is used or skipped.
#include <cstdint>
#include <optional>
#include <vector>

#include "comm/crc16.h"
#include "sim/frame_cutter.h"
#include "support/fuzz_bytes.h"
#include "support/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzBytes input(data, size);
  sim::FrameCutter cutter;
  std::size_t fed = 0, framed = 0;
  std::int64_t now = 0;
  const std::int64_t byteMicros = 1 + input.Byte() % 8;
  // Each piece: a length byte (the top bit says whether the line went quiet after it).
  while (!input.Rest().empty()) {
    const std::uint8_t control = input.Byte();
    const std::span<const std::uint8_t> piece = input.Take(control & 0x7F);
    cutter.Feed(piece, now + byteMicros, byteMicros);
    fed += piece.size();
    now += static_cast<std::int64_t>(piece.size()) * byteMicros + 100;
    const sim::FrameCutter::Line line =
        (control & 0x80) != 0 ? sim::FrameCutter::Line::kIdle : sim::FrameCutter::Line::kActive;
    while (std::optional<sim::CutFrame> frame = cutter.Next(line)) {
      const std::vector<std::uint8_t>& bytes = frame->bytes;
      FUZZ_CHECK(bytes.size() >= 4 && bytes.size() <= sim::FrameCutter::kMaxFrameBytes);
      FUZZ_CHECK(sim::FrameCutter::FrameLength(bytes) == bytes.size());
      FUZZ_CHECK(Crc16(bytes.data(), bytes.size()) == 0);
      FUZZ_CHECK(frame->firstByteEnd <= frame->lastByteEnd && frame->lastByteEnd <= now);
      framed += bytes.size();
    }
    FUZZ_CHECK(framed + cutter.SkippedBytes() + cutter.Pending() == fed);
  }
  while (cutter.Next(sim::FrameCutter::Line::kIdle)) {
  }
  FUZZ_CHECK(cutter.Pending() == 0);
  return 0;
}
