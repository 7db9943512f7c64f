// The frequency output test: the instrument's output made a square wave through the test
// words of file 4 (version 1), sent cyclically while the test runs; at its end the output
// calibration those words hold otherwise is put back and file 4 is downloaded.
#pragma once

#include <optional>

#include "tools/aux_system_output.h"

class FrequencyOutTest {
 public:
  static constexpr int kStartKHz = 5;
  static constexpr int kMinKHz = 1;
  static constexpr int kMaxKHz = 25;

  explicit FrequencyOutTest(CTargetDataMgr& data);
  ~FrequencyOutTest();  // Stop() without the download when still running

  // Takes the cached file 4 and starts at 5 kHz. False, with nothing written, when the
  // cache holds no valid version-1 file 4.
  bool Start();
  bool Running() const { return running_; }
  // A new frequency; false (the output keeps its setting) for one without a period.
  bool SetFrequency(int kHz);
  // Ends the test: the test bit cleared, words 42 to 46 as read at the start, the record
  // permanent again, the stream stopped. With kDownload, file 4 is then downloaded (a
  // failure is reported by the transfer); returns whether that succeeded.
  enum class RecordDownload { kSkip, kDownload };
  bool Stop(RecordDownload recordDownload);

  const AuxSystemPayload& Payload() const { return payload_; }

 private:
  CTargetDataMgr& data_;
  AuxSystemOutput output_;
  AuxSystemPayload original_{};
  AuxSystemPayload payload_{};
  bool running_ = false;
};
