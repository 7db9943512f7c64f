// A library with a version record and the optional DllGetVersion export.
#include <cstdint>

namespace {

// The 20-byte record DllGetVersion fills, as a library built on its own declares it.
struct VersionInfo {
  std::uint32_t cbSize;
  std::uint32_t dwMajorVersion;
  std::uint32_t dwMinorVersion;
  std::uint32_t dwBuildNumber;
  std::uint32_t dwPlatformID;
};

constexpr std::int32_t kOk = 0;
constexpr std::int32_t kInvalidArg = static_cast<std::int32_t>(0x80070057);

}  // namespace

extern "C" std::int32_t DllGetVersion(VersionInfo* info) {
  if (info == nullptr || info->cbSize != sizeof(VersionInfo)) return kInvalidArg;
  info->dwMajorVersion = 4;
  info->dwMinorVersion = 10;
  info->dwBuildNumber = 2026;
  info->dwPlatformID = 2;
  return kOk;
}
