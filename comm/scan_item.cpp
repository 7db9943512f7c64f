#include "comm/scan_item.h"

#include <mutex>
#include <new>
#include <vector>

#include "comm/quorin_protocol.h"
#include "toolkit/sys_settings.h"

ScanItem::ScanItem(std::uint16_t address, std::uint16_t command, std::uint16_t rate,
                   std::uint32_t argument)
    : address_(address), command_(command), rate_(rate), argument_(argument) {}

ScanItem::~ScanItem() = default;

std::uint8_t ScanItem::TargetAddress() const {
  if (address_ != quorin::kConfiguredAddress) return static_cast<std::uint8_t>(address_);
  return static_cast<std::uint8_t>(GetSysSettings().comPortAddress);
}

int ScanItem::ReplyTimeout() const {
  const CSysSettings& settings = GetSysSettings();
  if (command_ == quorin::kCmdEraseFlash) return settings.comQuorinWaitEraseFlash;
  if (command_ == quorin::kCmdWriteFile) {
    // The Kavix configuration takes the instrument longer to store.
    if ((Argument() & 0xFFFFu) == 18) return 500;
    return settings.comQuorinWaitWriteFile;
  }
  return settings.comQuorinWait;
}

namespace scan_item_pool {
namespace {

constexpr std::size_t kBlocksPerChunk = 16;

union Block {
  Block* next;
  alignas(std::max_align_t) unsigned char bytes[kBlockBytes];
};

struct Pool {
  std::mutex mutex;
  Block* free = nullptr;
};

// Never destroyed: items held in static objects may be freed after main returns.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

void* Allocate() {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  if (!pool.free) {
    auto* chunk = static_cast<Block*>(::operator new(sizeof(Block) * kBlocksPerChunk));
    for (std::size_t i = 0; i < kBlocksPerChunk; ++i) {
      chunk[i].next = pool.free;
      pool.free = &chunk[i];
    }
  }
  Block* block = pool.free;
  pool.free = block->next;
  return block;
}

void Deallocate(void* p) {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  auto* block = static_cast<Block*>(p);
  block->next = pool.free;
  pool.free = block;
}

}  // namespace scan_item_pool
