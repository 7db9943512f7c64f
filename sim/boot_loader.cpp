#include "sim/boot_loader.h"

#include <algorithm>
#include <iterator>

#include "platform/byte_codec.h"

namespace sim {

namespace {

constexpr std::uint8_t kAutobaud = 0x41;
constexpr std::uint8_t kAckByte = 0x06;
constexpr std::uint8_t kNakByte = 0x15;
constexpr std::size_t kBootHeaderBytes = 22;
constexpr std::size_t kPacketHeader = 8;
constexpr std::size_t kMaxPacket = 256;
constexpr std::size_t kCommandHeader = 20;
constexpr std::size_t kMaxReadWords = 113;

enum : std::uint16_t {
  kLinkTest = 0x0001,
  kWrite = 0x0002,
  kReadAlt = 0x0003,
  kErase = 0x000A,
  kProgram = 0x000B,
  kVerify = 0x000C,
  kRead = 0x000D,
  kRun = 0x0015,
};

enum : std::uint16_t {
  kStatusOk = 0,
  kStatusVerifyFailed = 1,
  kStatusBadLength = 2,
  kStatusEraseFailed = 3,
  kStatusOutsideFlash = 4,
  kStatusProgramFailed = 5,
  kStatusUnknown = 0xFF,
};

std::vector<std::uint8_t> Status(std::uint16_t status) {
  return {static_cast<std::uint8_t>(status >> 8), static_cast<std::uint8_t>(status)};
}

}  // namespace

std::uint16_t SectionCheckWord(std::span<const std::uint16_t> words) {
  std::uint16_t sum = 0;
  for (std::uint16_t w : words) sum = static_cast<std::uint16_t>(sum + w);
  return sum;
}

BootLoader::BootLoader(FlashImage& flash, BootLoaderConfig config)
    : flash_(flash), config_(config) {}

void BootLoader::SetConfig(const BootLoaderConfig& config) {
  std::lock_guard lock(mutex_);
  config_ = config;
}

BootLoaderConfig BootLoader::Config() const {
  std::lock_guard lock(mutex_);
  return config_;
}

void BootLoader::Inject(const BootFault& fault) {
  std::lock_guard lock(mutex_);
  if (fault.count > 0) faults_.push_back(fault);
}

BootLoader::Record BootLoader::Recorded() const {
  std::lock_guard lock(mutex_);
  return record_;
}

TargetMode BootLoader::Mode(std::int64_t now) {
  std::lock_guard lock(mutex_);
  if (mode_ == TargetMode::Starting && now >= modeFrom_) mode_ = after_;
  return mode_;
}

void BootLoader::ResetRom() {
  locked_ = false;
  stream_.clear();
  streamBytes_ = 0;
  romStep_ = RomStep::Key;
  block_ = {};
  blockWords_ = 0;
  packet_.clear();
  pendingReply_.clear();
}

void BootLoader::EnterRom(std::int64_t at) {
  std::lock_guard lock(mutex_);
  ResetRom();
  mode_ = TargetMode::Starting;
  after_ = TargetMode::Rom;
  modeFrom_ = at;
}

std::optional<BootFault> BootLoader::TakeFault(BootFaultKind kind,
                                               std::optional<std::uint32_t> address) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->kind != kind || (address && it->address != *address)) continue;
    BootFault fault = *it;
    if (--it->count <= 0) faults_.erase(it);
    return fault;
  }
  return std::nullopt;
}

std::vector<TargetOutput> BootLoader::Feed(std::span<const std::uint8_t> bytes, std::int64_t now) {
  std::vector<TargetOutput> out;
  std::lock_guard lock(mutex_);
  for (std::uint8_t byte : bytes) {
    if (mode_ == TargetMode::Starting && now >= modeFrom_) mode_ = after_;
    if (mode_ == TargetMode::Rom)
      FeedRom(byte, out);
    else if (mode_ == TargetMode::BootCode)
      FeedBootCode(byte, now, out);
  }
  return out;
}

void BootLoader::FeedRom(std::uint8_t byte, std::vector<TargetOutput>& out) {
  if (!locked_ || (romStep_ == RomStep::Key && byte == kAutobaud)) {
    // Autobaud: the first 'A' locks the rate; every 'A' before the key word is echoed.
    if (byte == kAutobaud) {
      locked_ = true;
      out.push_back({{kAutobaud}, 0});
    }
    return;
  }
  if (romStep_ == RomStep::Key && byte != 0xAA) return;  // noise before the key word
  if (config_.echo) {
    std::uint8_t echo = byte;
    for (auto it = faults_.begin(); it != faults_.end(); ++it)
      if (it->kind == BootFaultKind::CorruptEcho && it->index == streamBytes_) {
        echo ^= 0x5A;
        faults_.erase(it);
        break;
      }
    out.push_back({{echo}, 0});
  }
  ++streamBytes_;
  stream_.push_back(byte);
  switch (romStep_) {
    case RomStep::Key: romStep_ = RomStep::Header; break;
    case RomStep::Header:
      if (stream_.size() == 2 && byte != 0x08) {
        stream_.clear();
        streamBytes_ = 0;
        romStep_ = RomStep::Key;
      } else if (stream_.size() == kBootHeaderBytes) {
        const std::uint32_t upper = stream_[18] | stream_[19] << 8;
        const std::uint32_t lower = stream_[20] | stream_[21] << 8;
        record_.entryPoint = upper << 16 | lower;
        record_.bootBlocks.clear();
        stream_.clear();
        romStep_ = RomStep::BlockHeader;
      }
      break;
    case RomStep::BlockHeader:
      if (stream_.size() == 2 && (stream_[0] | stream_[1] << 8) == 0) {
        // The end of the stream: the processor jumps into the boot code, which autobauds.
        ++record_.bootStreams;
        ResetRom();
        mode_ = TargetMode::BootCode;
      } else if (stream_.size() == 6) {
        blockWords_ = stream_[0] | stream_[1] << 8;
        block_ = {};
        block_.address = std::uint32_t(stream_[2] | stream_[3] << 8) << 16 |
                         std::uint32_t(stream_[4] | stream_[5] << 8);
        stream_.clear();
        romStep_ = RomStep::BlockData;
      }
      break;
    case RomStep::BlockData:
      if (stream_.size() == 2) {
        block_.words.push_back(static_cast<std::uint16_t>(stream_[0] | stream_[1] << 8));
        stream_.clear();
        if (block_.words.size() == blockWords_) {
          record_.bootBlocks.push_back(std::move(block_));
          block_ = {};
          romStep_ = RomStep::BlockHeader;
        }
      }
      break;
  }
}

void BootLoader::FeedBootCode(std::uint8_t byte, std::int64_t now, std::vector<TargetOutput>& out) {
  if (packet_.empty()) {
    if (byte == 0x01 || byte == kAckByte || byte == kNakByte)
      packet_.push_back(byte);
    else if (byte == kAutobaud)
      out.push_back({{kAutobaud}, 0});
    return;  // zeros and noise between packets are ignored
  }
  packet_.push_back(byte);
  const bool request = packet_[0] == 0x01;
  const std::uint8_t second = request ? 0x66 : 0x99, third = request ? 0x99 : 0x66;
  if ((packet_.size() == 2 && byte != second) || (packet_.size() == 3 && byte != third)) {
    // Not a packet after all: look for the start again in what came.
    const std::uint8_t last = byte;
    packet_.clear();
    if (last == 0x01 || last == kAckByte || last == kNakByte) packet_.push_back(last);
    return;
  }
  if (!request) {
    if (packet_.size() < kPacketHeader) return;
    const bool answersPending =
        pendingReply_.size() >= kPacketHeader && packet_[3] == pendingReply_[3];
    if (answersPending && packet_[0] == kAckByte) {
      pendingReply_.clear();
    } else if (answersPending) {
      ++record_.naksReceived;
      std::vector<std::uint8_t> resend = pendingReply_;
      if (!config_.resendSameSequence) resend[3] = ++replySequence_;
      pendingReply_ = resend;
      pendingSince_ = now;
      ++record_.resends;
      out.push_back({std::move(resend), 0});
    }
    packet_.clear();
    return;
  }
  if (packet_.size() < 6) return;
  const std::size_t total = std::size_t{packet_[4]} << 8 | packet_[5];
  if (total < kPacketHeader || total > kMaxPacket) {
    packet_.clear();
    return;
  }
  if (packet_.size() == total) HandleRequest(now, out);
}

void BootLoader::HandleRequest(std::int64_t now, std::vector<TargetOutput>& out) {
  std::vector<std::uint8_t> packet = std::move(packet_);
  packet_.clear();
  const std::span<const std::uint8_t> body = std::span(packet).subspan(kPacketHeader);
  const std::uint16_t code = body.size() >= 2 ? platform::ReadBe16(body, 0) : 0;
  if (code == kRun) {
    ++record_.runs;  // no acknowledgement, no reply
    mode_ = TargetMode::Starting;
    after_ = TargetMode::Application;
    modeFrom_ = now + config_.startMicros;
    return;
  }
  if (TakeFault(BootFaultKind::LostAck)) return;
  const std::uint8_t status = TakeFault(BootFaultKind::NakRequest) ? kNakByte : kAckByte;
  out.push_back({{status, 0x66, 0x99, packet[3], 0x00, 0x08, packet[6], packet[7]}, 0});
  std::int64_t busy = 0;
  bool noReply = false;
  std::vector<std::uint8_t> reply = Execute(code, body, &busy, &noReply);
  if (noReply) {
    // Power is gone: nothing more, until the instrument starts again.
    ResetRom();
    mode_ = TargetMode::Starting;
    after_ = TargetMode::Application;
    modeFrom_ = now + config_.powerLossMicros;
    ++record_.powerLosses;
    return;
  }
  const std::uint8_t sequence = ++replySequence_;
  pendingReply_ = MakeReply(reply, sequence, ReplyCheck::kGood);
  pendingSince_ = now + busy;
  const bool bad = TakeFault(BootFaultKind::BadReplyChecksum).has_value();
  out.push_back({bad ? MakeReply(reply, sequence, ReplyCheck::kBad) : pendingReply_, busy});
}

std::vector<std::uint8_t> BootLoader::Execute(std::uint16_t code,
                                              std::span<const std::uint8_t> body,
                                              std::int64_t* busy, bool* noReply) {
  if (body.size() < kCommandHeader) return Status(kStatusBadLength);
  const std::uint32_t address = platform::ReadBe32(body, 2);
  const std::size_t words = platform::ReadBe16(body, 8);
  switch (code) {
    case kLinkTest: {
      std::vector<std::uint8_t> reply = Status(kStatusOk);
      for (std::uint8_t i = 0; i < 18; ++i) reply.push_back(i);
      return reply;
    }
    case kErase: {
      ++record_.erases;
      record_.lastEraseMask = platform::ReadBe16(body, 10);
      *busy = config_.eraseMicros;
      if (TakeFault(BootFaultKind::EraseError)) return Status(kStatusEraseFailed);
      flash_.Erase(record_.lastEraseMask);
      return Status(kStatusOk);
    }
    case kProgram:
    case kWrite: {
      if (body.size() != kCommandHeader + 2 * words) return Status(kStatusBadLength);
      std::vector<std::uint16_t> data(words);
      for (std::size_t i = 0; i < words; ++i)
        data[i] = platform::ReadBe16(body, kCommandHeader + 2 * i);
      for (auto& fault : faults_)
        if (fault.kind == BootFaultKind::PowerLoss && --fault.count <= 0) {
          // Half the chunk reaches the flash before the power goes.
          flash_.Write(address, std::span(data).first(words / 2));
          std::erase_if(faults_, [](const BootFault& f) {
            return f.kind == BootFaultKind::PowerLoss && f.count <= 0;
          });
          *noReply = true;
          return {};
        }
      ++record_.programs;
      if (TakeFault(BootFaultKind::ProgramError, address)) return Status(kStatusProgramFailed);
      return Status(flash_.Write(address, data) ? kStatusOk : kStatusOutsideFlash);
    }
    case kVerify: {
      ++record_.verifies;
      if (TakeFault(BootFaultKind::VerifyFailure, address)) return Status(kStatusVerifyFailed);
      const std::uint16_t check = platform::ReadBe16(body, 16);
      // Check word 0 asks for no comparison (code files made by a flash clone carry 0).
      if (check != 0 && SectionCheckWord(flash_.Read(address, words)) != check)
        return Status(kStatusVerifyFailed);
      return Status(kStatusOk);
    }
    case kRead:
    case kReadAlt: {
      if (words > kMaxReadWords) return Status(kStatusBadLength);
      std::vector<std::uint8_t> reply = Status(kStatusOk);
      for (std::uint16_t w : flash_.Read(address, words)) {
        reply.push_back(static_cast<std::uint8_t>(w >> 8));
        reply.push_back(static_cast<std::uint8_t>(w));
      }
      return reply;
    }
    default: return Status(kStatusUnknown);
  }
}

std::vector<std::uint8_t> BootLoader::MakeReply(std::span<const std::uint8_t> body,
                                                std::uint8_t sequence, ReplyCheck check) const {
  const bool badChecksum = check == ReplyCheck::kBad;
  const std::size_t total = kPacketHeader + body.size();
  // Sized once: GCC 12 at -O2 misreads growing a short vector by insert as an overflow.
  std::vector<std::uint8_t> reply(total);
  const std::uint8_t header[kPacketHeader] = {0x01,
                                              0x99,
                                              0x66,
                                              sequence,
                                              static_cast<std::uint8_t>(total >> 8),
                                              static_cast<std::uint8_t>(total),
                                              static_cast<std::uint8_t>(badChecksum ? 0x12 : 0x00),
                                              static_cast<std::uint8_t>(badChecksum ? 0x34 : 0x00)};
  std::copy(std::begin(header), std::end(header), reply.begin());
  std::copy(body.begin(), body.end(), reply.begin() + kPacketHeader);
  return reply;
}

std::vector<TargetOutput> BootLoader::Poll(std::int64_t now) {
  std::lock_guard lock(mutex_);
  std::vector<TargetOutput> out;
  if (mode_ == TargetMode::BootCode && !pendingReply_.empty() && config_.resendMicros > 0 &&
      now - pendingSince_ >= config_.resendMicros) {
    ++record_.resends;
    pendingSince_ = now;
    out.push_back({pendingReply_, 0});
  }
  return out;
}

std::optional<std::int64_t> BootLoader::NextPollAt() const {
  std::lock_guard lock(mutex_);
  if (mode_ != TargetMode::BootCode || pendingReply_.empty() || config_.resendMicros <= 0)
    return std::nullopt;
  return pendingSince_ + config_.resendMicros;
}

}  // namespace sim
