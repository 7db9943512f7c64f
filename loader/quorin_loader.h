// The loader library's objects: CQuorinLoader (the dialogs on behalf of the program),
// CQuorinLoader2 (a load without dialogs, reported through a callback), CSerialPortSimple
// (a minimal serial port), and the factory behind the export CreateObjImpl.
#pragma once

#include <array>
#include <cstdint>

#include "platform/serial_port.h"
#include "toolkit/quorin_loader_api.h"

namespace loader {

// The factory: build code check (low four bits 2, then exactly kLoaderBuildCode), then the
// object of `type`.
HRESULT CreateLoaderObject(int type, void** out, int build);

class CQuorinLoader final : public utilobj::BaseT<IQuorinLoader> {
 public:
  int CheckVersion(int value) override;
  HRESULT UpgradeSoftware(void* parent, const LoaderUpgradeInfo* info, UpgradeRun run) override;
  HRESULT GetCodeFileInfo(const char* codeFile, CodeFileInfo* out) override;
};

class CQuorinLoader2 final : public utilobj::BaseT<IQuorinLoader2>, private IVevevidaDigitalNotify {
 public:
  HRESULT GetCodeFileInfo(const char* codeFile, CodeFileInfo* out) override;
  HRESULT GetDeviceInfo(void* port, int address, std::int16_t* major, std::int16_t* minor) override;
  HRESULT LoadSoftware(void* port, LoaderLoadParams* params) override;

 private:
  HRESULT Load(platform::SerialPort& port);
  void Report(std::uint32_t textId);
  // The second interface: forwards to the caller's callback; 1 from it cancels.
  int OnMessage(const char* text, int kind) override;
  int OnStatus(int phase, int cancelEnabled) override;
  int OnProgress(int value, int cancelEnabled) override;
  int SetStatus(CancelButton cancel, int phase, const char* text, std::int32_t colour) override;
  int SetProgress(int percent) override;
  int Step() override;
  int SetMarquee(int on, int intervalMs) override;

  bool cancelEnabled_ = false;
  int progress_ = 0;
  LoaderLoadParams* params_ = nullptr;
  std::array<std::uint8_t, 52> unitInfo_{};
};

class CSerialPortSimple final : public utilobj::BaseT<ISerialPort> {
 public:
  ~CSerialPortSimple() override;
  HRESULT Open(int port, int baud) override;
  HRESULT Close() override;
  HRESULT GetHandle(void** out) override;

 private:
  platform::SerialPort port_;
  int portNumber_ = -1;
  int baud_ = 0;
};

}  // namespace loader
