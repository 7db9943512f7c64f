#include "zmutil/obj_base.h"

#include "platform/util_object.h"

namespace zmutil {

std::string ErrorTextOf(HRESULT code) {
  const auto bits = static_cast<std::uint32_t>(code);
  const bool interfaceFacility = ((bits >> 16) & 0x1FFF) == 4;
  if (interfaceFacility && (bits & 0xFFFF) >= 1000) return {};
  return platform::HResultText(code);
}

void CopyErrorText(HRESULT code, char* buffer, std::size_t size) {
  platform::CopyTextBounded(ErrorTextOf(code), buffer, size);
}

}  // namespace zmutil
