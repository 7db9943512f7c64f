/*
 * Keeps the station's state for two threads and runs the worker loop that acts on it. StartStop
 * and OnUnitInformation change state_, the worker sees the change in its next round and calls
 * RunOnce or PollModule, and FinishRun stores the outcome. No transition leaves kQuitting, so
 * quitting is final. The rows, log and stored module are changed under mutex_, which is not
 * recursive; Changed takes it as well and must be called after the lock is released.
 */
#include "tools/manufacturing_station.h"

#include <algorithm>
#include <chrono>

#include "comm/quorin_protocol.h"
#include "comm/target_data_mgr.h"
#include "toolkit/id_exception.h"
#include "toolkit/string_lookup.h"
#include "toolkit/tone_service.h"
#include "tools/instrument_command.h"
#include "tools/manufacturing_run.h"
#include "tools/manufacturing_texts.h"

namespace {

constexpr std::size_t kModuleIdentityOffset = unit_info::kModelByte;
constexpr std::size_t kModuleIdentityBytes = unit_info::kShownIdentityBytes;

std::span<const std::uint8_t> ModuleIdentity(const UnitInfo& unit) {
  return unit.Bytes().subspan(kModuleIdentityOffset, kModuleIdentityBytes);
}

// The rows that ClearRowsLocked resets. A new row id has to be added here too, or its text
// survives into the next run.
constexpr int kRows[] = {kRowSoftware, kRowConfiguration, kRowSelfTest, kRowPerformance,
                         kRowCommStatus};

}  // namespace

bool IsSameModule(const UnitInfo& a, const UnitInfo& b) {
  return std::ranges::equal(ModuleIdentity(a), ModuleIdentity(b));
}

bool NamesModule(const UnitInfo& unit) {
  return std::ranges::any_of(ModuleIdentity(unit), [](std::uint8_t b) { return b != 0; });
}

ManufacturingStation::ManufacturingStation(CTargetDataMgr& target)
    : target_(target),
      worker_(this, &ManufacturingStation::WorkerLoop, 0, ThreadDeletion::kByOwner,
              "ManufacturingEx") {
  // No lock is needed yet: the worker has not been started and no other thread has the object.
  ClearRowsLocked();
}

ManufacturingStation::~ManufacturingStation() { Quit(); }

void ManufacturingStation::StartWorker() {
  worker_.Start("ManufacturingEx", THREAD_PRIORITY_BELOW_NORMAL);
}

// --- events ----------------------------------------------------------------------------------

void ManufacturingStation::StartStop() {
  int running = static_cast<int>(StationState::kRunning);
  // One atomic step settles a Stop that meets the end of a run: if FinishRun came first, the
  // exchange fails and the press is handled as a Start.
  if (state_.compare_exchange_strong(running, static_cast<int>(StationState::kStopped))) {
    Changed();
    return;
  }
  int current = state_.load();
  if (current == static_cast<int>(StationState::kQuitting)) return;
  {
    std::lock_guard lock(mutex_);
    log_.clear();
    ++logGeneration_;
  }
  // Succeeds only if the state is still the one loaded above, so a quit that came in between is
  // not overwritten.
  state_.compare_exchange_strong(current, static_cast<int>(StationState::kRunning));
  Changed();
}

void ManufacturingStation::OnUnitInformation() {
  if (!target_.IsUnitValid()) return;
  const UnitInfo unit = target_.GetUnitInfo();
  {
    std::lock_guard lock(mutex_);
    if (IsSameModule(unit, module_)) return;
    int current = state_.load();
    // A run compares the module at its own waits: replacing the stored record here would
    // let a module swapped in the middle of a run pass as the one the run began with.
    if (current == static_cast<int>(StationState::kRunning) ||
        current == static_cast<int>(StationState::kQuitting))
      return;
    identityText_ = unit.IdentityText();
    module_ = unit;
    // After a pass, a new module starts the next run by itself; from the ready, stopped or failed
    // state the station becomes ready and waits for Start.
    if (current == static_cast<int>(StationState::kPassed)) {
      state_.compare_exchange_strong(current, static_cast<int>(StationState::kRunning));
    } else {
      state_.compare_exchange_strong(current, static_cast<int>(StationState::kReady));
    }
    // Done under the same lock, so a run started by the change above cannot log anything before
    // the rows are cleared.
    ClearRowsLocked();
  }
  Changed();
}

void ManufacturingStation::RefreshCommStatus() {
  if (IsConnected())
    SetRow(kRowCommStatus, mfg_text::kCommOk, kRowPass);
  else
    SetRow(kRowCommStatus, mfg_text::kCommError, kRowFail);
}

bool ManufacturingStation::Quit() {
  // The state goes first, so that the run's waits and retries give up while Stop is waiting for
  // the thread.
  state_.store(static_cast<int>(StationState::kQuitting));
  SetChangeListener(nullptr);
  return worker_.Stop(kStopWaitMs);
}

// --- settings and views ----------------------------------------------------------------------

void ManufacturingStation::SetProfilePath(std::string path) {
  std::lock_guard lock(mutex_);
  profilePath_ = std::move(path);
}

std::string ManufacturingStation::ProfilePath() const {
  std::lock_guard lock(mutex_);
  return profilePath_;
}

void ManufacturingStation::SetChangeListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

StationSnapshot ManufacturingStation::Snapshot() const {
  StationSnapshot snapshot;
  // Read outside the lock, so the state can be a moment older than the rows and log copied below.
  snapshot.state = State();
  std::lock_guard lock(mutex_);
  snapshot.rows = rows_;
  snapshot.log = log_;
  snapshot.logGeneration = logGeneration_;
  snapshot.partNumber = partNumber_;
  snapshot.identityText = identityText_;
  return snapshot;
}

bool ManufacturingStation::IsConnected() const { return !target_.IsOffline(); }

// --- for the run -----------------------------------------------------------------------------

void ManufacturingStation::Log(std::string line) {
  {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
  }
  Changed();
}

void ManufacturingStation::SetRow(int row, std::string text, int colour) {
  {
    std::lock_guard lock(mutex_);
    StationRow& entry = rows_[row];
    const StationRow next{std::move(text), colour};
    // An unchanged row causes no notification, so a repeated RefreshCommStatus does not refresh
    // the dialog each time.
    if (entry == next) return;
    entry = next;
  }
  Changed();
}

void ManufacturingStation::ClearRows() {
  {
    std::lock_guard lock(mutex_);
    ClearRowsLocked();
  }
  Changed();
}

// The caller holds mutex_, the constructor excepted. Anything that empties the log must also raise
// the generation, as StartStop does, or a view would keep its old lines.
void ManufacturingStation::ClearRowsLocked() {
  log_.clear();
  ++logGeneration_;
  for (int row : kRows) rows_[row] = StationRow{};
}

void ManufacturingStation::SetPartNumber(std::string partNumber) {
  {
    std::lock_guard lock(mutex_);
    partNumber_ = std::move(partNumber);
  }
  Changed();
}

UnitInfo ManufacturingStation::StoredModule() const {
  std::lock_guard lock(mutex_);
  return module_;
}

void ManufacturingStation::StoreModule(const UnitInfo& unit) {
  {
    std::lock_guard lock(mutex_);
    module_ = unit;
    identityText_ = unit.IdentityText();
  }
  Changed();
}

// identityText_ is left alone, so snapshots carry the last identity until StoreModule or
// OnUnitInformation replaces it.
void ManufacturingStation::ForgetModule() {
  std::lock_guard lock(mutex_);
  module_ = UnitInfo();
}

bool ManufacturingStation::Pause(std::uint32_t ms) const { return worker_.WaitForStop(ms); }

void ManufacturingStation::Changed() {
  std::function<void()> listener;
  {
    // The listener is copied so that it runs without the lock. Called under it, a listener that
    // waited for another thread's Snapshot would block both.
    std::lock_guard lock(mutex_);
    listener = listener_;
  }
  if (listener) listener();
}

// --- the worker ------------------------------------------------------------------------------

void ManufacturingStation::WorkerLoop(std::int32_t) {
  while (State() != StationState::kQuitting && !worker_.IsStopRequested()) {
    const StationState remembered = State();
    if (remembered == StationState::kRunning)
      RunOnce();
    else if (remembered == StationState::kReady)
      PollModule();
    if (State() != remembered) Changed();
    if (Pause(kIdleMs)) break;
  }
}

void ManufacturingStation::RunOnce() {
  const auto started = std::chrono::steady_clock::now();
  StationState result = StationState::kFailed;
  try {
    // A new object for each run, because the result, the last reading and the last point must
    // start from their defaults.
    ManufacturingRun run(*this);
    result = run.Execute();
    // Whole seconds, cut and not rounded: 59.9 is logged as 59. A run that returns failed gets
    // this line too; one that throws does not.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - started);
    Log(mfg_text::Format(mfg_text::kTotalTime, {static_cast<long long>(seconds.count())}));
  } catch (const IdException& error) {
    // The operator reads the text of the id, as a box would show it.
    std::string text = LoadText(error.TextId());
    if (text.empty()) text = error.what();
    Log(mfg_text::Format(mfg_text::kFramedError, {std::string_view(text)}));
    result = StationState::kFailed;
  } catch (const std::exception& error) {
    Log(mfg_text::Format(mfg_text::kFramedError, {std::string_view(error.what())}));
    result = StationState::kFailed;
  }
  FinishRun(result);
  if (State() == StationState::kQuitting) return;
  if (result == StationState::kPassed) {
    PlayTone(900, 200);
  } else {
    PlayTone(600, 300);
    PlayTone(400, 350);
  }
}

void ManufacturingStation::FinishRun(StationState result) {
  int current = state_.load();
  // A failed exchange reloads current, so quitting is tested again before each try. Any other
  // state is replaced, stopped included: a run that the operator stopped ends as failed.
  while (current != static_cast<int>(StationState::kQuitting) &&
         !state_.compare_exchange_weak(current, static_cast<int>(result))) {
  }
  Changed();
}

// The poll "sent with retries", given up as soon as the station leaves the ready state
// (Start is answered within one try).
void ManufacturingStation::PollModule() {
  // The outcome is not reported; if all tries fail, the worker polls again after kIdleMs while the
  // station is still ready.
  for (int i = 0; i < ManufacturingRun::kSendTries && State() == StationState::kReady; ++i) {
    if (RunInstrumentCommand(target_, quorin::kCmdIdentify, 0, ManufacturingRun::kSendAttempts,
                             ManufacturingRun::kCommandTimeoutMs))
      return;
  }
}
