#include "comm/scan_item_simple_buf.h"

#include <algorithm>

#include "comm/quorin_protocol.h"

namespace {

// The command word of a raw request, so that its reply time-out is the one of that command
// (a raw erase waits as long as the program's own erase).
std::uint16_t CommandOf(std::span<const std::uint8_t> request) {
  if (request.size() < 2) return 0;
  const std::uint8_t function = request[1];
  if ((function == quorin::kFnShort || function == quorin::kFnLong) && request.size() > 2)
    return quorin::MakeCommand(function, request[2]);
  return function;
}

}  // namespace

ScanItemSimpleBuf::ScanItemSimpleBuf(std::span<const std::uint8_t> request, std::size_t maxReply)
    : ScanItem(request.empty() ? 0 : request[0], CommandOf(request), 0, 0),
      request_(request.begin(), request.end()),
      maxReply_(maxReply) {
  SetActive(true);
}

int ScanItemSimpleBuf::BuildRequestImpl(std::span<std::uint8_t> buffer) {
  if (buffer.size() < request_.size()) return -1;
  std::copy(request_.begin(), request_.end(), buffer.begin());
  return static_cast<int>(request_.size());
}

bool ScanItemSimpleBuf::ParseReplyImpl(std::span<const std::uint8_t> reply) {
  if (reply.size() > maxReply_) return false;
  std::lock_guard lock(mutex_);
  reply_.assign(reply.begin(), reply.end());
  return true;
}

std::vector<std::uint8_t> ScanItemSimpleBuf::Reply() const {
  std::lock_guard lock(mutex_);
  return reply_;
}
