// Copies the connected instrument's program memory into a file: it reads the OTP area and
// flash sections E to A in requests of at most 64 words, then writes a code file (the flash
// image as the application, the boot loader from the program's code file template) or a
// HEX file through the writer of QuorinCloneUtil.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "comm/scan_item.h"
#include "comm/scan_item_notifier.h"
#include "comm/unit_info.h"

class CTargetDataMgr;

// What the clone shows while it reads; the program gives a progress dialog.
class ICloneProgress {
 public:
  virtual ~ICloneProgress() = default;
  virtual void SetLabel(const std::string& label) = 0;
  virtual void SetPosition(int percent) = 0;
  // The operator pressed Cancel and confirmed it.
  virtual bool CancelConfirmed() = 0;
};

struct FlashArea {
  const char* name;
  std::uint32_t wordAddress;
  std::uint32_t words;
  const char* label;
  std::uint32_t byteAddress;  // as the HEX writer declares it
  std::uint32_t byteSize;
};

inline constexpr FlashArea kFlashAreas[] = {
    {"OTP", 0x3D7810, 1008, "Loading OTP", 0x7AF000, 2048},
    {"E", 0x3E8000, 16384, "Loading Flash Section E", 0x7D0000, 32768},
    {"D", 0x3EC000, 16384, "Loading Flash Section D", 0x7D8000, 32768},
    {"C", 0x3F0000, 16384, "Loading Flash Section C", 0x7E0000, 32768},
    {"B", 0x3F4000, 8192, "Loading Flash Section B", 0x7E8000, 16384},
    {"A", 0x3F6000, 8192, "Loading Flash Section A", 0x7EC000, 16384},
};
inline constexpr std::uint32_t kOtpFirstWord = 0x3D7800;
inline constexpr std::uint32_t kOtpLastWord = 0x3D7BFF;
inline constexpr std::uint16_t kCloneRequestWords = 64;
inline constexpr std::uint32_t kOtpSizeFlag = 0x80000000u;

struct CloneRequestPlan {
  std::uint32_t wordAddress = 0;
  std::uint16_t words = 0;
  const char* label = "";
};

// The read requests of the areas in their order: at most kCloneRequestWords each, at
// ascending addresses.
std::vector<CloneRequestPlan> PlanCloneRequests(std::span<const FlashArea> areas);

class CFlashClone {
 public:
  struct Block {
    std::uint32_t wordAddress = 0;
    std::uint32_t sizeWord = 0;  // bits 0-30 byte count, bit 31 OTP
    std::vector<std::uint8_t> data;
  };

  // `areas`: what is read (all of kFlashAreas unless a caller reads less); the HEX image
  // always declares every area.
  explicit CFlashClone(CTargetDataMgr& data, std::span<const FlashArea> areas = kFlashAreas);
  ~CFlashClone();

  // True when every request got its data; polling is off while it runs and restored on
  // every way out.
  bool ReadTargetFlash(ICloneProgress* progress);
  bool WriteCloneHexFile(const std::filesystem::path& path,
                         const std::filesystem::path& library = kCloneLibrary);
  // The template (a compound file with the "BootLoader" stream) comes from the program's
  // resource "RT_QCFDATA"/"QCF_TEMPLATE" unless given. Errors are shown to the operator.
  bool WriteCodeFile(const std::filesystem::path& path,
                     std::span<const std::uint8_t> templateBytes = {});

  const std::vector<Block>& Blocks() const { return blocks_; }
  std::size_t RequestCount() const { return requests_.size(); }
  // The description written into a code file.
  std::string Description() const;

  static constexpr const char* kCloneLibrary = "QuorinCloneUtil.so";

 private:
  struct Request {
    ScanItemPtr item;
    std::uint32_t wordAddress = 0;
    std::uint16_t words = 0;
    std::string label;
    bool received = false;
  };
  int BuildRequest(ScanItem& item, std::span<std::uint8_t> buffer);
  bool HandleReply(ScanItem& item, std::span<const std::uint8_t> reply);
  Request* RequestOf(const ScanItem& item);

  CTargetDataMgr& data_;
  std::span<const FlashArea> areas_;
  std::vector<Request> requests_;
  std::shared_ptr<ScanItemNotifier> notifier_;
  std::mutex mutex_;  // blocks_ and received flags (worker thread during a read)
  std::vector<Block> blocks_;
  UnitInfo unit_;
};
