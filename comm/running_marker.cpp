#include "comm/running_marker.h"

#include <bit>
#include <cstdint>

namespace {

constexpr std::size_t kMaxNameLength = 259;

}  // namespace

CNamedSharedMemory::CNamedSharedMemory(std::string_view name) {
  if (!name.empty()) Create(name);
}

bool CNamedSharedMemory::Create(std::string_view name) {
  Close();
  name = name.substr(0, kMaxNameLength);
  DWORD result = memory_.Create(name, kRunningMarkerBytes);
  if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS) return false;
  name_ = std::string(name);
  return true;
}

void CNamedSharedMemory::Close() {
  memory_.Close();
  name_.clear();
}

std::unique_ptr<CNamedSharedMemory> CreateRunningMarker(std::string_view name) {
  auto marker = std::make_unique<CNamedSharedMemory>(name);
  auto* bytes = static_cast<std::uint8_t*>(marker->Data());
  if (!bytes) return nullptr;
  const auto bits = std::bit_cast<std::uint64_t>(kRunningMarkerValue);
  for (std::size_t i = 0; i < kRunningMarkerBytes; ++i)
    bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return marker;
}

double ReadRunningMarkerValue(const void* bytes) {
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kRunningMarkerBytes; ++i)
    bits |= static_cast<std::uint64_t>(b[i]) << (8 * i);
  return std::bit_cast<double>(bits);
}
