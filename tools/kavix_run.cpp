#include "tools/kavix_run.h"

#include <algorithm>

namespace {

constexpr int kSkipAtStart = 20;
constexpr int kSkipAfterStep = 4;
constexpr std::size_t kSamplesForMean = 10;  // a mean needs more than this
constexpr double kLowestFlow = 0.01;
constexpr std::uint16_t kOutputEnd = 4096;
constexpr std::size_t kMinimumPoints = 6;

}  // namespace

struct KavixRun::Action {
  enum class Kind { kOutput, kOverride, kControlBlock, kStatus, kOutputCode, kProgress, kFinished };
  Kind kind = Kind::kOutput;
  int value = 0;
  bool flag = false;
  std::string text;
  KavixStatusColour colour = KavixStatusColour::kNone;

  static Action Of(Kind kind, int value = 0, bool flag = false) {
    Action action;
    action.kind = kind;
    action.value = value;
    action.flag = flag;
    return action;
  }
  // The output taken over from the instrument's controller for a run: the override on, the
  // controller's bit in the control block taken.
  static void TakeOverOutput(std::vector<Action>& actions) {
    Action overrideOn = Of(Kind::kOverride);
    overrideOn.flag = true;
    actions.push_back(std::move(overrideOn));
    actions.push_back(Of(Kind::kControlBlock));  // flag clear: the bit taken
  }
  // The output handed back: the override off, the controller's bit restored.
  static void HandBackOutput(std::vector<Action>& actions) {
    actions.push_back(Of(Kind::kOverride));  // flag clear: the override off
    Action restore = Of(Kind::kControlBlock);
    restore.flag = true;
    actions.push_back(std::move(restore));
  }
  static Action Status(std::string text, KavixStatusColour colour) {
    Action action = Of(Kind::kStatus);
    action.text = std::move(text);
    action.colour = colour;
    return action;
  }
};

double KavixFlowCeiling(std::optional<float> controlBlockMax, std::optional<float> maxFlow) {
  double ceiling = controlBlockMax ? 1.1 * *controlBlockMax : 1000000.0;
  if (maxFlow) ceiling = std::min(ceiling, 0.96 * *maxFlow);
  return ceiling;
}

KavixRunResult ValidateKavixRun(const std::vector<KavixRunPoint>& points,
                                const std::string& warning, std::optional<float> lowFlowCutoff) {
  if (points.size() < kMinimumPoints) return {true, kKavixTooFewPointsText};
  KavixRunResult result{false, warning};
  // Without the configuration no point is passed over.
  const double cutoff = lowFlowCutoff.value_or(0.0f);
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].meanFlow < cutoff) continue;
    if (points[i].meanFlow < points[i - 1].meanFlow) {
      if (!result.text.empty()) result.text += "\n";
      result.text += kKavixNotMonotonicText;
      break;
    }
  }
  return result;
}

void KavixRun::Start(double ceiling, std::optional<float> lowFlowCutoff) {
  std::vector<Action> actions;
  {
    std::lock_guard lock(mutex_);
    Action::TakeOverOutput(actions);
    warning_.clear();
    samples_.clear();
    points_.clear();
    result_.reset();
    ceiling_ = ceiling;
    lowFlowCutoff_ = lowFlowCutoff;
    samplesToSkip_ = kSkipAtStart;
    outputCode_ = 0;
    actions.push_back(Action::Of(Action::Kind::kOutput, 0));
    phase_ = KavixPhase::kSettling;
    actions.push_back(Action::Of(Action::Kind::kProgress, 0));
    actions.push_back(Action::Status(kKavixPreparingText, KavixStatusColour::kNone));
  }
  Perform(actions);
}

void KavixRun::Stop() {
  {
    std::lock_guard lock(mutex_);
    phase_ = KavixPhase::kIdle;
  }
  std::vector<Action> actions;
  Action::HandBackOutput(actions);
  Perform(actions);
}

bool KavixRun::OnHistoryBlock(const float* samples, int count) {
  std::vector<Action> actions;
  {
    std::lock_guard lock(mutex_);
    if (phase_ == KavixPhase::kIdle || phase_ == KavixPhase::kDone || count <= 0 || !samples)
      return true;
    int first = 0;
    if (phase_ == KavixPhase::kSettling) {
      const int skipped = std::min(samplesToSkip_, count);
      samplesToSkip_ -= skipped;
      first = skipped;
      if (samplesToSkip_ > 0) return true;
      phase_ = KavixPhase::kCollecting;
      samples_.clear();
      if (first == count) return true;
    }
    samples_.insert(samples_.end(), samples + first, samples + count);
    if (samples_.size() <= kSamplesForMean) return true;

    double sum = 0;
    for (float sample : samples_) sum += sample;
    const double mean = sum / static_cast<double>(samples_.size());
    const int progress =
        ceiling_ <= 0.001
            ? 1000
            : std::clamp(static_cast<int>(mean / ceiling_ * 500 + outputCode_ / 4095.0 * 500), 0,
                         1000);
    actions.push_back(Action::Of(Action::Kind::kProgress, progress));

    if (mean >= ceiling_) {
      FinishLocked(actions);
    } else {
      // Once the first point is in, every step is recorded, so that point i stays at the
      // code first + 32 i even when a reading near zero flow comes between.
      if (mean >= kLowestFlow || !points_.empty()) {
        actions.push_back(Action::Status(kKavixRunningText, KavixStatusColour::kNone));
        if (points_.size() < kKavixMaxPoints) points_.push_back({outputCode_, mean});
      }
      const int next = outputCode_ + kKavixCodeStep;
      if (next < kOutputEnd) {
        outputCode_ = static_cast<std::uint16_t>(next);
        actions.push_back(Action::Of(Action::Kind::kOutputCode, next));
        actions.push_back(Action::Of(Action::Kind::kOutput, next));
        phase_ = KavixPhase::kSettling;
        samplesToSkip_ = kSkipAfterStep;
      } else {
        warning_ = kKavixRangeEndedText;
        FinishLocked(actions);
      }
    }
  }
  Perform(actions);
  return true;
}

void KavixRun::FinishLocked(std::vector<Action>& actions) {
  actions.push_back(Action::Of(Action::Kind::kProgress, 1000));
  Action::HandBackOutput(actions);
  phase_ = KavixPhase::kDone;
  outputCode_ = 0;
  actions.push_back(Action::Of(Action::Kind::kOutput, 0));
  result_ = ValidateKavixRun(points_, warning_, lowFlowCutoff_);
  if (result_->error) {
    actions.push_back(Action::Status(result_->text, KavixStatusColour::kRed));
  } else if (result_->text.empty()) {
    actions.push_back(Action::Status(kKavixCompletedText, KavixStatusColour::kNone));
  } else {
    actions.push_back(Action::Status(result_->text, KavixStatusColour::kYellow));
  }
  actions.push_back(Action::Of(Action::Kind::kFinished, 0, result_->error));
}

void KavixRun::Perform(const std::vector<Action>& actions) {
  for (const Action& action : actions) {
    switch (action.kind) {
      case Action::Kind::kOutput: sink_.SetOutput(static_cast<std::uint16_t>(action.value)); break;
      case Action::Kind::kOverride: sink_.SetOutputOverride(action.flag); break;
      case Action::Kind::kControlBlock: sink_.SetControlBlock(action.flag); break;
      case Action::Kind::kStatus: sink_.ShowStatus(action.text, action.colour); break;
      case Action::Kind::kOutputCode:
        sink_.ShowOutputCode(static_cast<std::uint16_t>(action.value));
        break;
      case Action::Kind::kProgress: sink_.ShowProgress(action.value); break;
      case Action::Kind::kFinished: sink_.Finished(action.flag); break;
    }
  }
}

KavixPhase KavixRun::Phase() const {
  std::lock_guard lock(mutex_);
  return phase_;
}

std::vector<KavixRunPoint> KavixRun::Points() const {
  std::lock_guard lock(mutex_);
  return points_;
}

std::string KavixRun::Warning() const {
  std::lock_guard lock(mutex_);
  return warning_;
}

std::optional<KavixRunResult> KavixRun::Result() const {
  std::lock_guard lock(mutex_);
  return result_;
}
