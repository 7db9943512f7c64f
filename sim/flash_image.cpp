/*
 * Keeps just the programmed words in an ordered map, so an address without an entry reads as
 * erased, and erasing means removing entries. The mutex guards the map alone; Holds looks at
 * constants and needs no lock.
 */
#include "sim/flash_image.h"

namespace sim {

bool FlashImage::Holds(std::uint32_t address) {
  if (address >= kOtpFirst && address <= kOtpLast) return true;
  for (const FlashSector& sector : kFlashSectors)
    if (address >= sector.first && address <= sector.last) return true;
  return false;
}

bool FlashImage::Write(std::uint32_t address, std::span<const std::uint16_t> words) {
  // Tests the whole range before storing, so a write that runs over the edge of an area changes
  // nothing.
  for (std::size_t i = 0; i < words.size(); ++i)
    if (!Holds(address + static_cast<std::uint32_t>(i))) return false;
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < words.size(); ++i)
    words_[address + static_cast<std::uint32_t>(i)] = words[i];
  return true;
}

// Addresses outside the sectors and the OTP area are no error here: they read 0xFFFF too.
std::vector<std::uint16_t> FlashImage::Read(std::uint32_t address, std::size_t count) const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint16_t> out(count, kErasedWord);
  for (std::size_t i = 0; i < count; ++i)
    if (auto it = words_.find(address + static_cast<std::uint32_t>(i)); it != words_.end())
      out[i] = it->second;
  return out;
}

void FlashImage::Erase(std::uint32_t mask) {
  std::lock_guard lock(mutex_);
  for (const FlashSector& sector : kFlashSectors) {
    if (!(mask & sector.maskBit)) continue;
    // Both ends of a sector are inclusive, hence upper_bound for the last address. Mask 0x05
    // clears sectors A and C.
    words_.erase(words_.lower_bound(sector.first), words_.upper_bound(sector.last));
  }
}

void FlashImage::Clear() {
  std::lock_guard lock(mutex_);
  words_.clear();
}

std::map<std::uint32_t, std::uint16_t> FlashImage::Programmed() const {
  std::lock_guard lock(mutex_);
  return words_;
}

}  // namespace sim
