// The polling of the A/D waveforms that all waveform charts share: one recurring request
// (command 0x6621, every second pass of the cyclic list) that asks for nothing while no
// chart is visible, and after each stored reply picks the direction of the next one.
// Its hooks run on the communication worker; the charts change its switches and the count
// of visible charts on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "comm/scan_item.h"

class CTargetDataMgr;

class A2dScanner : public std::enable_shared_from_this<A2dScanner> {
 public:
  static constexpr std::uint16_t kCommand = 0x6621;
  static constexpr std::uint16_t kRate = 2;
  // Waveform selectors: one direction at 16 bits, or both at 8 bits; +0x10 coarse.
  static constexpr std::uint32_t kSelectUp = 0;
  static constexpr std::uint32_t kSelectDown = 1;
  static constexpr std::uint32_t kSelectBoth8Bit = 2;
  static constexpr std::uint32_t kCoarseBit = 0x10;

  // A scanner with its request on the data object's cyclic list (8-bit mode, both
  // directions). The request is retired when the scanner goes: it stays on the list,
  // inactive, and its hooks no longer reach the scanner.
  static std::shared_ptr<A2dScanner> Create(CTargetDataMgr& data);
  ~A2dScanner();
  A2dScanner(const A2dScanner&) = delete;
  A2dScanner& operator=(const A2dScanner&) = delete;

  // The selector that follows a stored reply to a request with `argument`.
  static std::uint32_t NextSelector(std::uint32_t argument, bool eightBit, bool upEnabled,
                                    bool downEnabled, bool coarse);

  // Worker hooks. CheckActive: 0 (build the request) while a chart is visible, else -1
  // (nothing sent this pass). HandleReply: stores the reply through the item's own parser
  // and, when that worked, sets the next selector; always true.
  int CheckActive(ScanItem& item, std::span<std::uint8_t> buffer);
  bool HandleReply(ScanItem& item, std::span<const std::uint8_t> reply);

  bool EightBitMode() const { return eightBit_.load(); }
  void SetEightBitMode(bool on) { eightBit_.store(on); }
  bool UpEnabled() const { return up_.load(); }
  void SetUpEnabled(bool on) { up_.store(on); }
  bool DownEnabled() const { return down_.load(); }
  void SetDownEnabled(bool on) { down_.store(on); }
  const ScanItemPtr& Item() const { return item_; }

  // The number of waveform charts on screen, process-wide.
  static void ChangeVisibleCharts(int delta);
  static int VisibleCharts();

 private:
  explicit A2dScanner(CTargetDataMgr& data) : data_(data) {}

  CTargetDataMgr& data_;
  std::atomic<bool> eightBit_{true};
  std::atomic<bool> up_{true};
  std::atomic<bool> down_{true};
  ScanItemPtr item_;
};
