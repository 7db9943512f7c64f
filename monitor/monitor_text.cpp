/*
 * Turns frames into text lines, fits text to the pane's buffer, computes how many old lines to
 * delete and maps event types to prefixes and counters. The functions keep no state, so they can
 * be called from more than one thread at once.
 */
#include "monitor/monitor_text.h"

#include <algorithm>
#include <cstring>

#include "comm/monitor_interfaces.h"

namespace monitor {

std::string FormatDataLine(const char* prefix, const std::uint8_t* data, std::int32_t size) {
  std::string line;
  if (prefix) line.assign(prefix, strnlen(prefix, kMaxPrefixChars));
  if (data && size > 0) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::int32_t i = 0;
    // The length is tested before a pair is added, so a line may pass the limit by one: a
    // 5-character prefix and 122 pairs make 249, and one more pair makes 251.
    for (; i < size && line.size() < kMaxHexLineChars; ++i) {
      line += kDigits[data[i] >> 4];
      line += kDigits[data[i] & 0x0F];
    }
    if (i < size) line += "...";
  }
  line += '\n';
  return line;
}

std::string PaneText(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size() * 2, kLineBufferChars));
  bool cut = false;
  for (char c : text) {
    // A break needs room for both characters, so "\r" is never added without its "\n".
    const std::size_t need = c == '\n' ? 2 : 1;
    if (out.size() + need > kLineBufferChars) {
      cut = true;
      break;
    }
    if (c == '\n') out += '\r';
    out += c;
  }
  if (cut) out.replace(out.size() - 3, 3, "...");
  return out;
}

int LinesToTrim(int maxLines, int lines, int chars) {
  int limit = maxLines;
  // With 100 lines and 40000 characters the limit drops from 256 to 50, and 50 / 16 deletes 3
  // lines.
  if (chars > kTrimCharThreshold) limit = std::min(limit, lines / 2);
  if (limit < 2 || lines < limit) return 0;
  return std::max(limit / 16, 2);
}

std::optional<EventKind> KindOfEvent(std::uint32_t eventType) {
  switch (eventType) {
    case CPE_TYPE_RX_OK: return EventKind{"RX-> ", Counter::kRxFrames};
    case CPE_TYPE_RX_TIMEOUT: return EventKind{"RX (Timeout)-> ", Counter::kRxTimeouts};
    case CPE_TYPE_RX_ERR_CRC: return EventKind{"RX (CRC)-> ", Counter::kRxCrcErrors};
    case CPE_TYPE_RX_BUFOVFLOW: return EventKind{"RX (Buf Overflow)-> ", std::nullopt};
    case CPE_TYPE_TX_OK: return EventKind{"TX-> ", Counter::kTxFrames};
    case CPE_TYPE_TX_ERR: return EventKind{"TX (Tx Err)-> ", Counter::kTxErrors};
    case CPE_TYPE_TX_BUFOVFLOW: return EventKind{"TX (Buf Overflow)-> ", Counter::kTxErrors};
    default: return std::nullopt;
  }
}

}  // namespace monitor
