// The clone writer of the library QuorinCloneUtil, as the program's flash clone uses it:
// regions of the image are declared, data blocks put into them, then the image is saved.
// Declared once here for the program and the library.
#pragma once

#include <cstdint>

#include "platform/hresult.h"
#include "platform/util_object.h"

struct ICloneHexWriter : IUtilObjBase {
  virtual HRESULT AddRegion(std::uint32_t byteAddress, std::uint32_t byteSize) = 0;
  // otp: 1 for a block of the one-time-programmable area.
  virtual HRESULT WriteBlock(std::uint32_t byteAddress, int otp, const std::uint8_t* data,
                             std::uint32_t byteCount) = 0;
  // 0 when the file was written.
  virtual HRESULT SaveImage(const char* path) = 0;
};

inline constexpr char kCloneLibraryName[] = "QuorinCloneUtil.so";
inline constexpr int kCloneWriterObjectType = 21;
using CloneCreateObjFn = HRESULT(void* context, int type, void** out, int build);
