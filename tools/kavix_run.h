// The Kavix auto-initialization run: the program takes over the flow controller's output,
// raises it in steps of 32 codes from 0, lets the flow settle after each step, averages the
// flow-rate history samples and stops at the flow ceiling or at the end of the output range.
//
// History blocks arrive on the communication worker while the instrument data object holds
// its lock; start, stop and the readers run on the user-interface thread. All run state is
// kept under one mutex, and what the run asks of the instrument or the page is handed to
// the sink only after that mutex is released, so that the sink may queue work on the data
// object without a lock-order inversion.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/kavix_init_record.h"

enum class KavixPhase { kIdle = 0, kSettling = 1, kCollecting = 2, kDone = 3 };
enum class KavixStatusColour { kNone, kRed, kYellow };

// What a run asks for. Every call must return at once (queue, never wait).
class KavixRunSink {
 public:
  virtual ~KavixRunSink() = default;
  virtual void SetOutput(std::uint16_t code) = 0;
  // Take over the output from the instrument's controller (on) or give it back (off).
  virtual void SetOutputOverride(bool on) = 0;
  // Clear the controller's bit in the control block for the run (temporary) or restore it.
  virtual void SetControlBlock(bool restore) = 0;
  virtual void ShowStatus(const std::string& text, KavixStatusColour colour) = 0;
  virtual void ShowOutputCode(std::uint16_t code) = 0;  // "DAC: %d"
  virtual void ShowProgress(int position) = 0;          // 0..1000
  // The run ended: `error` tells whether the points can be used.
  virtual void Finished(bool error) = 0;
};

struct KavixRunResult {
  bool error = false;
  std::string text;  // the error, the warnings, or empty
};

inline constexpr const char* kKavixPreparingText = "Preparing to run auto-initialization";
inline constexpr const char* kKavixRunningText = "Running auto-initialization";
inline constexpr const char* kKavixRangeEndedText =
    "Unable to operate in the entire flow control range.";
inline constexpr const char* kKavixTooFewPointsText =
    "Not enough data collected. This is probably due to a very narrow flow range.";
inline constexpr const char* kKavixNotMonotonicText = "Flow rate not monotonic with the control";
inline constexpr const char* kKavixCompletedText =
    "Auto-initialization completed.\nPlease press the 'Finish' button below to update the "
    "sensor data.";

// The flow at which the run ends: the smaller of 1.1 x the control block's maximum and
// 0.96 x the configured maximum flow; a missing control block counts as 1,000,000 and a
// missing configuration leaves its term out.
double KavixFlowCeiling(std::optional<float> controlBlockMax, std::optional<float> maxFlow);

// Judges a finished run's points: too few is an error; a range that ended early and a flow
// that falls with rising output (points below `lowFlowCutoff` passed over) are warnings.
KavixRunResult ValidateKavixRun(const std::vector<KavixRunPoint>& points,
                                const std::string& warning, std::optional<float> lowFlowCutoff);

class KavixRun {
 public:
  explicit KavixRun(KavixRunSink& sink) : sink_(sink) {}

  // Begins again from output 0 with no points.
  void Start(double ceiling, std::optional<float> lowFlowCutoff);
  // Back to idle: the output is given back and the control block restored; the output
  // code itself is left as it is.
  void Stop();
  // One block of flow-rate samples; always answers true (the data object goes on).
  bool OnHistoryBlock(const float* samples, int count);

  KavixPhase Phase() const;
  std::vector<KavixRunPoint> Points() const;
  std::string Warning() const;
  std::optional<KavixRunResult> Result() const;  // once done

 private:
  struct Action;
  void Perform(const std::vector<Action>& actions);
  void FinishLocked(std::vector<Action>& actions);

  KavixRunSink& sink_;
  mutable std::mutex mutex_;
  KavixPhase phase_ = KavixPhase::kIdle;
  std::uint16_t outputCode_ = 0;
  int samplesToSkip_ = 0;
  std::vector<float> samples_;
  std::vector<KavixRunPoint> points_;
  std::string warning_;
  double ceiling_ = 0;
  std::optional<float> lowFlowCutoff_;
  std::optional<KavixRunResult> result_;
};
