// The program's bridge to the firmware loader library: binds QuorinLoaderUtil, creates its
// loader object, checks that the instrument answers through its port A, lends the loader
// the open serial port with the firmware date, a title and a callback, keeps the program's
// own polling off while the loader owns the line, and answers the loader's two callbacks
// (enter the boot loader, wait for the application) with instrument commands.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "toolkit/quorin_loader_api.h"

class CTargetDataMgr;

// What the remote firmware command passes for an unattended load.
struct SoftwareUpgradeOptions {
  std::string softwareFile;
  std::int32_t baudRate = 19200;
  std::int32_t verify = 1;
  std::int32_t eraseConfiguration = 0;
  std::int32_t reserved = 0;
};

class CQuorinSoftwareLoader {
 public:
  // Binds the library (once per process) and creates the loader object; IdException 18282
  // when the library, its factory or the object cannot be had.
  CQuorinSoftwareLoader(CTargetDataMgr& data, std::string title,
                        const std::filesystem::path& library = kLoaderLibraryName);
  ~CQuorinSoftwareLoader();
  CQuorinSoftwareLoader(const CQuorinSoftwareLoader&) = delete;
  CQuorinSoftwareLoader& operator=(const CQuorinSoftwareLoader&) = delete;

  // The instrument answers and is connected through port A (else message 18311).
  bool CheckTarget();
  bool CheckSoftwareFile(const std::string& path, CodeFileInfo* info);
  // Runs the loader's dialog (interactive, or unattended when options carry a file); true
  // when the loader reports success. Polling is restored on every way out.
  bool LoadSoftware(void* owner, const SoftwareUpgradeOptions* options);

  // The loader's callbacks.
  bool PrepareTarget();
  bool ReconnectTarget(QLL::IQuorinLoaderStartApplicationCallback* callback);

  // How long the worker may take to finish what it has queued before the line is lent.
  static constexpr int kQueueDrainTimeoutMs = 5000;
  static constexpr int kCommandTimeoutMs = 2000;

 private:
  class XData;
  bool SendCommand(std::uint16_t command, int retries);
  void* PortHandle() const;

  CTargetDataMgr& data_;
  std::unique_ptr<XData> xdata_;
};
