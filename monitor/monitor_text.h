// The text rules of the serial monitor: how a frame becomes a line, how a line is made
// ready for the text pane, how the pane is kept short, and what each protocol event is
// called and counted as.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

constexpr std::size_t kMaxPrefixChars = 125;
constexpr std::size_t kMaxHexLineChars = 250;
constexpr std::size_t kLineBufferChars = 510;  // of the pane's line buffer, without its end
constexpr int kTrimCharThreshold = 30000;
constexpr std::size_t kMaxTitleChars = 255;

// The prefix (at most 125 characters), two upper-case hexadecimal digits per byte while
// the line is shorter than 250 characters, "..." when bytes were left out, then "\n". A
// null prefix or null data contributes nothing; a negative size counts as none.
std::string FormatDataLine(const char* prefix, const std::uint8_t* data, std::int32_t size);

// The text as the pane takes it: each "\n" becomes "\r\n", at most 510 characters; when
// part of it did not fit, its last three characters become "...".
std::string PaneText(std::string_view text);

// How many of the first lines to delete before the next text goes in, for a pane of
// `lines` lines (an empty last line after a final break counts) and `chars` characters
// (a line break counts 2).
int LinesToTrim(int maxLines, int lines, int chars);

// The traffic counters, in the order the statistics show them.
enum class Counter { kTxFrames, kTxErrors, kRxFrames, kRxTimeouts, kRxCrcErrors, kCount };

struct EventKind {
  const char* prefix;
  std::optional<Counter> counter;
};
// The prefix and counter of one of the seven single event kinds; none for any other value.
std::optional<EventKind> KindOfEvent(std::uint32_t eventType);

}  // namespace monitor
