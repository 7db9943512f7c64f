// One raw request to the instrument, passed through as it is (the IPC server's command 1),
// with the reply kept in the item's own buffer: a caller that stopped waiting can drop the
// item, and a late reply lands here, never in the caller's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "comm/scan_item.h"

class ScanItemSimpleBuf : public ScanItem {
 public:
  // The request bytes without CRC (address first); replies longer than maxReply are refused.
  ScanItemSimpleBuf(std::span<const std::uint8_t> request, std::size_t maxReply);

  void OnError(TransactError) override {}

  // The reply (without CRC) once the item is done; empty before.
  std::vector<std::uint8_t> Reply() const;

 protected:
  int BuildRequestImpl(std::span<std::uint8_t> buffer) override;
  bool ParseReplyImpl(std::span<const std::uint8_t> reply) override;

 private:
  const std::vector<std::uint8_t> request_;
  const std::size_t maxReply_;
  mutable std::mutex mutex_;
  std::vector<std::uint8_t> reply_;
};
