// The clone writer: an image of declared regions (erased bytes 0xFF) that data blocks fill,
// saved as an Intel HEX file of the regions.
#pragma once

#include <vector>

#include "platform/intel_hex_writer.h"
#include "toolkit/quorin_clone_api.h"

class CCloneHexWriter final : public utilobj::BaseT<ICloneHexWriter> {
 public:
  static constexpr std::uint32_t kMaxRegionBytes = 1u << 20;

  HRESULT AddRegion(std::uint32_t byteAddress, std::uint32_t byteSize) override;
  HRESULT WriteBlock(std::uint32_t byteAddress, int otp, const std::uint8_t* data,
                     std::uint32_t byteCount) override;
  HRESULT SaveImage(const char* path) override;

 private:
  std::vector<platform::HexSegment> regions_;
};
