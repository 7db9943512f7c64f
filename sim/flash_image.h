// The instrument's program memory as the boot loader and the flash reads see it: sectors
// A-E and the one-time-programmable area, 16-bit words by word address. Erased words read
// 0xFFFF. Safe to use from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace sim {

struct FlashSector {
  char name;
  std::uint32_t first;  // word addresses, inclusive
  std::uint32_t last;
  std::uint32_t maskBit;  // in the erase command's sector mask
};

inline constexpr FlashSector kFlashSectors[] = {
    {'A', 0x3F6000, 0x3F7FFF, 0x01}, {'B', 0x3F4000, 0x3F5FFF, 0x02},
    {'C', 0x3F0000, 0x3F3FFF, 0x04}, {'D', 0x3EC000, 0x3EFFFF, 0x08},
    {'E', 0x3E8000, 0x3EBFFF, 0x10},
};
inline constexpr std::uint32_t kOtpFirst = 0x3D7800;
inline constexpr std::uint32_t kOtpLast = 0x3D7BFF;
inline constexpr std::uint16_t kErasedWord = 0xFFFF;

class FlashImage {
 public:
  // Words inside the sectors or the OTP area; false (nothing stored) for any other address.
  bool Write(std::uint32_t address, std::span<const std::uint16_t> words);
  std::vector<std::uint16_t> Read(std::uint32_t address, std::size_t count) const;
  // Erases the sectors whose bits are set; the OTP area is never erased.
  void Erase(std::uint32_t mask);
  void Clear();
  // The words ever written and not erased since.
  std::map<std::uint32_t, std::uint16_t> Programmed() const;

  static bool Holds(std::uint32_t address);

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::uint16_t> words_;
};

}  // namespace sim
