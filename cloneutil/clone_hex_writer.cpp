/*
 * Fills declared memory regions from data blocks and saves them sorted by address; a block has to
 * lie wholly inside one region, so one that spans two neighbouring regions is refused.
 */
#include "cloneutil/clone_hex_writer.h"

#include <algorithm>

HRESULT CCloneHexWriter::AddRegion(std::uint32_t byteAddress, std::uint32_t byteSize) {
  if (byteSize == 0 || byteSize > kMaxRegionBytes) return E_INVALIDARG;
  regions_.push_back({byteAddress, std::vector<std::uint8_t>(byteSize, 0xFF)});
  return S_OK;
}

HRESULT CCloneHexWriter::WriteBlock(std::uint32_t byteAddress, int, const std::uint8_t* data,
                                    std::uint32_t byteCount) {
  if (!data && byteCount) return E_POINTER;
  for (platform::HexSegment& region : regions_) {
    // The 64-bit sum keeps a region at the top of the address space from wrapping: start
    // 0xFFFFFF00 with 0x100 bytes ends at 0x100000000, not at 0.
    const std::uint64_t end = std::uint64_t{region.start} + region.bytes.size();
    if (byteAddress >= region.start && std::uint64_t{byteAddress} + byteCount <= end) {
      std::copy_n(data, byteCount, region.bytes.begin() + (byteAddress - region.start));
      return S_OK;
    }
  }
  return E_INVALIDARG;  // outside every region: nothing is written
}

HRESULT CCloneHexWriter::SaveImage(const char* path) {
  if (!path || !*path) return E_INVALIDARG;
  // Sorts a copy, so regions_ keeps the order in which WriteBlock searches it.
  std::vector<platform::HexSegment> sorted = regions_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.start < b.start; });
  return platform::IntelHexWriter().Write(path, sorted) ? S_OK : E_FAIL;
}
