// A request of the instrument's own protocol (functions 0x65 and 0x66 with a sub-command,
// named by one command word such as 0x6601): builds the frame and hands the checked reply
// data to the data object (ITargetDataSink).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "comm/scan_item.h"

class CQuorinFileMgr;
class ScanItemNotifier;

class ScanItemQuorin : public ScanItem {
 public:
  ScanItemQuorin(std::uint16_t address, std::uint16_t command, std::uint16_t rate,
                 std::uint32_t argument);
  // With a hook of the owner.
  ScanItemQuorin(std::uint16_t address, std::uint16_t command, std::uint16_t rate,
                 std::uint32_t argument, std::shared_ptr<ScanItemNotifier> notifier);
  // A write-file request that sends its record from this manager rather than the current
  // one.
  ScanItemQuorin(std::uint16_t address, std::uint16_t command, std::uint16_t rate,
                 std::uint32_t argument, std::shared_ptr<CQuorinFileMgr> fileMgr);
  ~ScanItemQuorin() override;

  int BuildRequest(std::span<std::uint8_t> buffer) override;
  bool ParseReply(std::span<const std::uint8_t> reply) override;
  void OnError(TransactError) override {}

  const std::shared_ptr<ScanItemNotifier>& Notifier() const { return notifier_; }

 protected:
  int BuildRequestImpl(std::span<std::uint8_t> buffer) override;
  bool ParseReplyImpl(std::span<const std::uint8_t> reply) override;

 private:
  std::shared_ptr<ScanItemNotifier> notifier_;
  std::shared_ptr<CQuorinFileMgr> fileMgr_;
};

using ScanItemQuorinPtr = std::shared_ptr<ScanItemQuorin>;
