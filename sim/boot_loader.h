// The instrument's processor while it is not running its application: the ROM boot loader
// (autobaud on 'A', the boot data stream of key word, entry point and blocks, optionally
// echoing every byte as an RS-485 line does) and the boot code it runs afterwards (the
// packet protocol: requests 01 66 99, acknowledgements, replies 01 99 66 with their own
// sequence, erase, program, verify, read, run). It writes the flash image the application's
// flash reads see.
//
// Bytes come in through Feed; what the target sends back is returned with the time to wait
// before it. Faults are injected for coming events.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "sim/flash_image.h"

namespace sim {

enum class TargetMode {
  Application,  // the application firmware answers instrument frames
  Rom,          // the ROM boot loader takes the boot data stream
  BootCode,     // the downloaded boot code speaks the packet protocol
  Starting,     // the application is starting (or power returns): the line is ignored
};

enum class BootFaultKind {
  LostAck,           // the next request is not acknowledged (nor carried out)
  NakRequest,        // the next request is answered with NAK (and carried out)
  BadReplyChecksum,  // the next reply carries a checksum field of 0x1234 (then is resent)
  CorruptEcho,       // the echo of stream byte `index` is changed
  VerifyFailure,     // verify at `address` answers status 1
  ProgramError,      // program at `address` answers status 5
  PowerLoss,         // after `count` program commands the target goes dead, then restarts
  EraseError,        // the erase answers status 3
};

struct BootFault {
  BootFaultKind kind = BootFaultKind::LostAck;
  std::uint32_t address = 0;
  std::size_t index = 0;
  int count = 1;
};

struct BootLoaderConfig {
  bool echo = false;                       // every byte of the ROM stream is echoed
  std::int64_t eraseMicros = 50'000;       // per erase command
  std::int64_t enterMicros = 20'000;       // from the 0x657D reply to a listening ROM
  std::int64_t startMicros = 300'000;      // from the run command to a running application
  std::int64_t powerLossMicros = 500'000;  // dead time after a power loss
  // A NAKed reply is resent with its own sequence number (false: with a new one).
  bool resendSameSequence = true;
  // An unanswered reply is resent after this long (0: never).
  std::int64_t resendMicros = 0;
};

// The check word a verify compares with: the 16-bit sum of the section's words (0 asks for
// no comparison).
std::uint16_t SectionCheckWord(std::span<const std::uint16_t> words);

struct TargetOutput {
  std::vector<std::uint8_t> bytes;
  std::int64_t delayMicros = 0;  // after the previous output
};

class BootLoader {
 public:
  explicit BootLoader(FlashImage& flash, BootLoaderConfig config = {});

  TargetMode Mode(std::int64_t now);
  // The application asked for the boot loader; the ROM listens from `at` on.
  void EnterRom(std::int64_t at);
  // Takes bytes from the line at `now`; what to send back.
  std::vector<TargetOutput> Feed(std::span<const std::uint8_t> bytes, std::int64_t now);
  // A reply still waiting for its answer, when the resend time has come.
  std::vector<TargetOutput> Poll(std::int64_t now);
  std::optional<std::int64_t> NextPollAt() const;

  void Inject(const BootFault& fault);
  void SetConfig(const BootLoaderConfig& config);
  BootLoaderConfig Config() const;

  // For tests: what the ROM received, and counts of what the boot code did.
  struct BootBlock {
    std::uint32_t address = 0;
    std::vector<std::uint16_t> words;
  };
  struct Record {
    std::uint32_t entryPoint = 0;
    std::vector<BootBlock> bootBlocks;
    int bootStreams = 0;  // complete boot streams taken
    int erases = 0;
    std::uint32_t lastEraseMask = 0;
    int programs = 0;
    int verifies = 0;
    int runs = 0;
    int naksReceived = 0;
    int resends = 0;
    int powerLosses = 0;
  };
  Record Recorded() const;

 private:
  void FeedRom(std::uint8_t byte, std::vector<TargetOutput>& out);
  void FeedBootCode(std::uint8_t byte, std::int64_t now, std::vector<TargetOutput>& out);
  void HandleRequest(std::int64_t now, std::vector<TargetOutput>& out);
  std::vector<std::uint8_t> Execute(std::uint16_t code, std::span<const std::uint8_t> body,
                                    std::int64_t* busy, bool* noReply);
  // A reply with a good check word, or with one that cannot match (a fault).
  enum class ReplyCheck { kGood, kBad };
  std::vector<std::uint8_t> MakeReply(std::span<const std::uint8_t> body, std::uint8_t sequence,
                                      ReplyCheck check) const;
  std::optional<BootFault> TakeFault(BootFaultKind kind, std::optional<std::uint32_t> address = {});
  void ResetRom();

  mutable std::mutex mutex_;
  FlashImage& flash_;
  BootLoaderConfig config_;
  TargetMode mode_ = TargetMode::Application;
  std::int64_t modeFrom_ = 0;  // Rom or Application take effect from this time
  TargetMode after_ = TargetMode::Application;
  std::deque<BootFault> faults_;
  Record record_;

  // ROM stream state.
  bool locked_ = false;
  std::vector<std::uint8_t> stream_;  // bytes of the current header or block
  std::size_t streamBytes_ = 0;       // bytes since the key word began
  enum class RomStep { Key, Header, BlockHeader, BlockData } romStep_ = RomStep::Key;
  BootBlock block_;
  std::size_t blockWords_ = 0;

  // Boot code state.
  std::vector<std::uint8_t> packet_;
  std::uint8_t replySequence_ = 0;
  std::vector<std::uint8_t> pendingReply_;  // sent, not yet answered
  std::int64_t pendingSince_ = 0;
  int programsUntilPowerLoss_ = -1;
};

}  // namespace sim
