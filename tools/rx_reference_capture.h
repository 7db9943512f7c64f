// The sound-speed calibration's work with the instrument: A/D captures taken one at a time
// into the receive reference average, and the average downloaded as file 13.
#pragma once

#include "tools/rx_reference_accumulator.h"

class CTargetDataMgr;

class RxReferenceCapture {
 public:
  static constexpr int kCaptureTimeoutMs = 3000;
  static constexpr int kCaptureTries = 5;
  static constexpr std::uint32_t kCaptureArgument = 16;
  static constexpr std::uint16_t kReferenceCoil = 15;

  explicit RxReferenceCapture(CTargetDataMgr& data) : data_(data) {}

  // Reads file 13 from the instrument and shows it as the current reference.
  void LoadStoredReference();
  // Up to five tries at one capture; true when one was added to the average.
  bool Capture();
  // Coil 15 on, then file 13 downloaded; true when the instrument took it. A reference too
  // long for a record is never reported as downloaded.
  bool Download();

  RxReferenceAccumulator& Average() { return average_; }

 private:
  CTargetDataMgr& data_;
  RxReferenceAccumulator average_;
};
