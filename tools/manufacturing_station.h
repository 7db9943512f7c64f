// The manufacturing station's shared state and its worker "ManufacturingEx": the run
// state, the status rows, the run log, the part number and the module under test, read and
// changed by the station dialog on the user-interface thread and by the worker, which runs
// one ManufacturingRun whenever the state is "running" and keeps the link alive while the
// station is ready. The state is atomic and everything else is under one lock; the dialog
// hears of every change through a listener and reads a copy (Snapshot) on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comm/unit_info.h"
#include "toolkit/zm_thread.h"

class CTargetDataMgr;

enum class StationState : int {
  kReady = 0,
  kStopped = 1,
  kRunning = 2,
  kPassed = 3,
  kFailed = 4,
  kNotDone = 5,
  kQuitting = 6,
};

// Colour states of a status row.
constexpr int kRowRunning = 2;
constexpr int kRowPass = 3;
constexpr int kRowFail = 4;
constexpr int kRowNoModule = 5;

// The status rows, by the control ids of the station dialog.
constexpr int kRowSoftware = 1208;
constexpr int kRowConfiguration = 1213;
constexpr int kRowSelfTest = 1214;
constexpr int kRowPerformance = 1216;
constexpr int kRowCommStatus = 1217;

struct StationRow {
  std::string text;
  int colour = kRowRunning;
  bool operator==(const StationRow&) const = default;
};

struct StationSnapshot {
  StationState state = StationState::kReady;
  std::map<int, StationRow> rows;
  std::vector<std::string> log;
  // Counts the times the log was emptied, so that a view knows to start its list again.
  std::uint32_t logGeneration = 0;
  std::string partNumber;
  std::string identityText;
};

// One rule tells modules apart: the 8 identity bytes at offset 16 of the unit information
// (model byte, serial number, hardware word, revision byte). A record whose 8 bytes are
// all zero names no module.
bool IsSameModule(const UnitInfo& a, const UnitInfo& b);
bool NamesModule(const UnitInfo& unit);

class ManufacturingStation {
 public:
  // The worker's pause between two rounds.
  static constexpr std::uint32_t kIdleMs = 100;
  static constexpr std::uint32_t kStopWaitMs = 1000;

  explicit ManufacturingStation(CTargetDataMgr& target);
  // Quits first.
  ~ManufacturingStation();
  ManufacturingStation(const ManufacturingStation&) = delete;
  ManufacturingStation& operator=(const ManufacturingStation&) = delete;

  // Starts the worker (below normal priority).
  void StartWorker();

  // --- the operator's events (user-interface thread) ------------------------------------
  // Start, or Stop while running: a stopped run fails at its next wait for the module.
  void StartStop();
  // The data object's unit information after notification 0: another module than the
  // stored one becomes the stored one (the next run starts after a pass). During a run
  // the worker alone decides, at its next wait.
  void OnUnitInformation();
  // The link row from the data object's connection (the dialog's timer).
  void RefreshCommStatus();
  // State "quitting" and the worker stopped, waiting up to kStopWaitMs; false when it
  // has not ended in that time (it ends at its next wait and touches nothing else).
  bool Quit();

  void SetProfilePath(std::string path);
  std::string ProfilePath() const;
  // Where the software upgrade's windows go (the station dialog).
  void SetUpgradeOwner(void* owner) { upgradeOwner_.store(owner); }
  void* UpgradeOwner() const { return upgradeOwner_.load(); }
  // Called after every change, from any thread; it must not call back into the station
  // on that thread (the dialog posts a refresh to itself).
  void SetChangeListener(std::function<void()> listener);

  StationState State() const { return static_cast<StationState>(state_.load()); }
  StationSnapshot Snapshot() const;
  bool IsConnected() const;

  // --- for the run (worker thread) --------------------------------------------------------
  CTargetDataMgr& Target() { return target_; }
  void Log(std::string line);
  void SetRow(int row, std::string text, int colour);
  // Empties the log and puts every row to an empty text in the running colour.
  void ClearRows();
  void SetPartNumber(std::string partNumber);
  UnitInfo StoredModule() const;
  void StoreModule(const UnitInfo& unit);
  void ForgetModule();
  // Sleeps up to `ms`, waking at once when the worker is asked to stop; true when it was.
  bool Pause(std::uint32_t ms) const;

 private:
  void WorkerLoop(std::int32_t);
  void RunOnce();
  // Stores the run's result unless the station is quitting.
  void FinishRun(StationState result);
  void PollModule();
  void Changed();
  void ClearRowsLocked();

  CTargetDataMgr& target_;
  std::atomic<int> state_{static_cast<int>(StationState::kReady)};
  std::atomic<void*> upgradeOwner_{nullptr};

  mutable std::mutex mutex_;  // guards everything below
  std::map<int, StationRow> rows_;
  std::vector<std::string> log_;
  std::uint32_t logGeneration_ = 0;
  std::string partNumber_;
  std::string identityText_;
  std::string profilePath_;
  UnitInfo module_;
  std::function<void()> listener_;

  // Last: it stops before the members above go.
  TZmThread<ManufacturingStation> worker_;
};
