// What the program and the firmware loader library QuorinLoaderUtil share: the library's
// factory and build code, its object interfaces in slot order, the records passed to them
// and the callbacks the host implements. Declared once here for both sides.
//
// A "port handle" is the address of the host's open platform::SerialPort: the loader then
// uses that port and puts its line settings back before it returns. Texts are UTF-8.
#pragma once

#include <cstdint>

#include "platform/hresult.h"
#include "platform/util_object.h"

// The 8-byte version record read from a code file's description; all 0 when nothing was
// found.
struct CodeFileInfo {
  std::int16_t versionYear = 0;
  std::int16_t versionBuild = 0;
  std::int16_t fileVersion = 0;
  std::int16_t options = 0;
};
static_assert(sizeof(CodeFileInfo) == 8);

namespace QLL {

// Implemented by the loader's dialogs; the host calls it while it waits for the unit.
struct IQuorinLoaderStartApplicationCallback {
  // Non-zero: keep waiting; 0: the operator asked to stop.
  virtual int ContinueWaiting() = 0;

 protected:
  ~IQuorinLoaderStartApplicationCallback() = default;
};

// Implemented by the host (the program): brings the unit into its boot loader before a load
// and waits for its application after it. Non-zero means success.
struct IQuorinLoaderUtilCallback {
  virtual int StartBootLoader() = 0;
  virtual int WaitForApplication(IQuorinLoaderStartApplicationCallback* callback) = 0;

 protected:
  ~IQuorinLoaderUtilCallback() = default;
};

}  // namespace QLL

// The record UpgradeSoftware receives (ten fields, in this order).
struct LoaderUpgradeInfo {
  std::int32_t portNumber = 0;    // fixed by the host; 0 or negative: the user may choose
  void* portHandle = nullptr;     // the host's open port, or null
  std::uint32_t unitVersion = 0;  // firmware date: year << 16 | month-day
  const char* title = nullptr;    // dialog title, or null
  QLL::IQuorinLoaderUtilCallback* hostCallback = nullptr;  // null: stand-alone behaviour
  const char* fileName = nullptr;                          // code file of an unattended load
  std::int32_t baudRate = 0;                               // unattended
  std::int32_t verify = 0;                                 // unattended: verify after programming
  std::int32_t eraseConfiguration = 0;  // unattended: erase the configuration sector
  std::int32_t reserved = 0;
};

// The callback of a load without dialogs. A return of 1 from OnStatus or OnProgress cancels.
struct IQuorinLoader2Callback {
  virtual int OnMessage(const char* text, int kind) = 0;  // kind 1: an error text
  virtual int OnStatus(int phase, int cancelEnabled) = 0;
  virtual int OnProgress(int value, int cancelEnabled) = 0;

 protected:
  ~IQuorinLoader2Callback() = default;
};

inline constexpr int kLoaderMessageError = 1;
inline constexpr std::int32_t kNoColour = -1;

// Whether the operator may cancel during a phase; a bool at the library interface.
enum class CancelButton : bool { kDisabled, kEnabled };

// How a programming job reports its phases and progress.
struct IVevevidaDigitalNotify : IQuorinLoader2Callback {
  virtual int SetStatus(CancelButton cancel, int phase, const char* text, std::int32_t colour) = 0;
  virtual int SetProgress(int percent) = 0;
  virtual int Step() = 0;
  virtual int SetMarquee(int on, int intervalMs) = 0;

 protected:
  ~IVevevidaDigitalNotify() = default;
};

struct LoaderLoadParams {
  std::int32_t address = 0;  // 1..127
  std::int32_t baudRate = 0;
  const char* fileName = nullptr;
  std::int32_t eraseConfiguration = 0;
  IQuorinLoader2Callback* callback = nullptr;  // may be null
};

// Whether an upgrade runs with the loader's dialog or unattended (on a lent port); a bool
// at the library interface.
enum class UpgradeRun : bool { kWithDialog, kUnattended };

struct IQuorinLoader : IUtilObjBase {
  virtual int CheckVersion(int value) = 0;  // 0 when value is kLoaderInterfaceVersion
  virtual HRESULT UpgradeSoftware(void* parent, const LoaderUpgradeInfo* info, UpgradeRun run) = 0;
  virtual HRESULT GetCodeFileInfo(const char* codeFile, CodeFileInfo* out) = 0;
};

struct IQuorinLoader2 : IUtilObjBase {
  virtual HRESULT GetCodeFileInfo(const char* codeFile, CodeFileInfo* out) = 0;
  virtual HRESULT GetDeviceInfo(void* port, int address, std::int16_t* major,
                                std::int16_t* minor) = 0;
  virtual HRESULT LoadSoftware(void* port, LoaderLoadParams* params) = 0;
};

struct ISerialPort : IUtilObjBase {
  virtual HRESULT Open(int port, int baud) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetHandle(void** out) = 0;
};

inline constexpr char kLoaderLibraryName[] = "QuorinLoaderUtil.so";
inline constexpr int kLoaderBuildCode = 0x102;
inline constexpr int kLoaderInterfaceVersion = 10;
inline constexpr int kLoaderObjectType = 1;
inline constexpr int kLoader2ObjectType = 2;
inline constexpr int kSerialPortObjectType = 20;
// Firmware from this date on has no use for the boot stream's read-back.
inline constexpr std::uint32_t kReadBackLastVersion = 2006u << 16 | 315u;

using LoaderCreateObjFn = HRESULT(int type, void** out, int build);
