// What the Kavix auto-initialization does to the instrument: takes the flow controller's
// output over (the override bit of file 4, the controller's bit in the control block of
// file 15), sets the output code, and downloads the initialization record (file 18). The
// files are written from a file manager of the wizard's own, so the instrument data
// object's cache keeps what the instrument holds until it reads the files back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "comm/instrument_files.h"
#include "comm/quorin_file_mgr.h"
#include "tools/kavix_init_record.h"
#include "tools/kavix_run.h"

class CTargetDataMgr;

inline constexpr const char* kKavixNoAuxConfigText =
    "The flowmeter's auxiliary configuration has not been read; the auto-initialization "
    "cannot take over its output.";

class KavixOutputControl {
 public:
  static constexpr std::size_t kControlBlockBytes = calc_data::kPidBlockBytes;
  static constexpr std::size_t kAuxConfigBytes = kSysAuxConfigFile.bytes;

  explicit KavixOutputControl(CTargetDataMgr& target);

  // Reads what a run needs from the cache: the auxiliary configuration (file 4 v2), the
  // control block and the configured flows. The error text when the run cannot start.
  std::optional<std::string> Prepare();

  // The run's ceiling and low-flow cut-off from the control block and the configuration.
  double Ceiling() const;
  std::optional<float> LowFlowCutoff() const { return lowFlowCutoff_; }
  bool HasControlBlock() const { return controlOffset_.has_value(); }

  // Queued, never waiting.
  void SetOutput(std::uint16_t code);
  void SetOverride(bool on);
  void SetControlBlock(bool restore);

  // Stores the record as file 18 and waits (at most 3 s) for the instrument to take it.
  bool DownloadRecord(const KavixInitRecord& record);

  const QuorinFileMgrPtr& Files() const { return files_; }

 private:
  // Whether sending a file waits until the instrument has taken it.
  enum class SendMode { kQueue, kWait };
  bool SendFile(int fileId, SendMode mode);

  CTargetDataMgr& target_;
  QuorinFileMgrPtr files_;
  std::array<std::uint8_t, kAuxConfigBytes> auxConfig_{};
  bool auxConfigRead_ = false;
  std::array<std::uint8_t, kControlBlockBytes> controlBlock_{};
  std::optional<std::size_t> controlOffset_;  // where the block lies in file 15
  bool controllerBitAsFound_ = false;
  std::optional<float> maxFlow_;
  std::optional<float> lowFlowCutoff_;
};

// Forwards a run's requests to the instrument and its page texts to `page`.
class KavixRunOutputs : public KavixRunSink {
 public:
  KavixRunOutputs(KavixOutputControl& control, KavixRunSink& page)
      : control_(control), page_(page) {}
  void SetOutput(std::uint16_t code) override { control_.SetOutput(code); }
  void SetOutputOverride(bool on) override { control_.SetOverride(on); }
  void SetControlBlock(bool restore) override { control_.SetControlBlock(restore); }
  void ShowStatus(const std::string& text, KavixStatusColour colour) override {
    page_.ShowStatus(text, colour);
  }
  void ShowOutputCode(std::uint16_t code) override { page_.ShowOutputCode(code); }
  void ShowProgress(int position) override { page_.ShowProgress(position); }
  void Finished(bool error) override { page_.Finished(error); }

 private:
  KavixOutputControl& control_;
  KavixRunSink& page_;
};
