// The run-data logger: keeps two logs of the connected instrument on disk, fed from the
// communication worker's replies. The CSV log gets one line of live readings at most once
// per logging interval in a daily file per instrument ("QuorinLog_<serial>.<Y_md>.csv");
// the high-speed log gets the raw history samples, while high-speed logging is on, as
// little-endian 32-bit floats in a daily ".qhslog" file. No message box is ever shown:
// rows that cannot be written stay pending and are tried again with the next reply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/local_time.h"
#include "comm/instrument_files.h"
#include "comm/target_data_services.h"
#include "comm/unit_info.h"
#include "platform/clock.h"

struct SysSettingsValues;

// The settings the logger works with, as one unchanging copy: the user-interface thread
// publishes a new copy whenever it changes one of them, the worker takes the current one.
struct LoggingSettings {
  std::int32_t logEnable = 0;    // "LogEnable"
  std::string logDirectory;      // "LogDirectory"
  std::int32_t logInterval = 0;  // "LogInterval", seconds
  bool highSpeed = false;        // the high-speed flag of the Logging menu, never stored

  static LoggingSettings From(const SysSettingsValues& values, bool highSpeed);
  bool operator==(const LoggingSettings&) const = default;
};

// What the logger reads besides the reply itself.
struct RunDataLoggerSources {
  // Data block 1 of the instrument (sequence word, maximum total, set point), or nothing.
  std::function<std::optional<std::vector<std::uint8_t>>()> maxTotalBlock;
  // A total as the run-data view writes it without its unit.
  std::function<std::string(std::int32_t total)> formatTotal;

  // The process-wide instrument data object's block and total unit.
  static RunDataLoggerSources FromDataObject();
};

inline constexpr char kCsvLogExtension[] = ".csv";
inline constexpr char kHighSpeedLogExtension[] = ".qhslog";
inline constexpr char kCsvLogHeader[] =
    "Time,DeltaT,FiltDeltaT,FlowRate,Setpoint,TravelT,SoundSpeed,SigStr,Total,TotalMax";

// The log file of a unit for a day: directory, a separator unless the directory ends with
// one, "QuorinLog_", the serial number ("%08X"), ".%Y_%m%d" and the extension. Empty (no
// log) for an empty directory and for a unit without a valid serial number.
std::string LogFileName(std::string_view directory, const UnitInfo& unit, const LocalTime& date,
                        std::string_view extension);

class CRunDataLogger {
 public:
  static constexpr std::size_t kMaxPendingRows = 10000;
  static constexpr std::size_t kHighSpeedBlockSamples = 1024;
  static constexpr std::size_t kRunTimeDataBytes = kRunTimeDataFile.bytes;

  CRunDataLogger(platform::IClock& clock, IWallClock& wallClock, RunDataLoggerSources sources);
  CRunDataLogger(const CRunDataLogger&) = delete;
  CRunDataLogger& operator=(const CRunDataLogger&) = delete;

  // Any thread. The next call of the worker works with the new copy.
  void SetSettings(LoggingSettings settings);
  std::shared_ptr<const LoggingSettings> Settings() const;

  // After each reply with file 0: queues a row when the interval has passed and writes
  // pending rows, at most 19 per call (more while many are pending).
  void LogRunData(const UnitInfo& unit, std::span<const std::uint8_t> runTimeData);
  // For every history reply: buffers the samples while high-speed logging is on and
  // writes each full block of 1024 samples (4096 bytes) with one open and one write.
  void AppendHighSpeedSamples(const UnitInfo& unit, std::span<const float> values);
  // Writes the buffered samples; they are dropped also when the file cannot be written.
  void FlushHighSpeedLog(const UnitInfo& unit);

  std::size_t PendingRows() const;
  std::size_t BufferedSamples() const;

 private:
  struct Row {
    LocalTime time;
    bool withMilliseconds = false;
    std::array<std::uint8_t, kRunTimeDataBytes> runTimeData{};
    bool maxTotalValid = false;
    std::int32_t maxTotal = 0;
    double setpoint = 0;
  };

  // Writes the oldest pending rows in one append; keeps them all pending when it fails.
  void FlushRows(const std::string& file);
  std::string FormatRow(const Row& row) const;
  void FlushHighSpeedLocked(const LoggingSettings& settings, const UnitInfo& unit);

  platform::IClock& clock_;
  IWallClock& wallClock_;
  const RunDataLoggerSources sources_;

  mutable std::mutex settingsMutex_;
  std::shared_ptr<const LoggingSettings> settings_;

  // The worker is the only caller; the lock keeps a replaced worker and its successor
  // from ever meeting inside.
  mutable std::mutex mutex_;
  std::int64_t nextLogMs_;  // monotonic milliseconds; 64-bit, so it never wraps
  std::deque<Row> pending_;
  std::vector<float> highSpeed_;
  bool blockSeen_ = false;
  std::uint16_t lastBlockSequence_ = 0;
};

// The process-wide logger on the real clocks and the instrument data object, made on
// first use and kept until the process ends.
CRunDataLogger& GetRunDataLogger();

// Feeds the logger from the instrument data object: its replies reach `logger`, the other
// services go on to `next`.
class RunDataLoggerServices final : public ITargetDataServices {
 public:
  RunDataLoggerServices(CRunDataLogger& logger, std::shared_ptr<ITargetDataServices> next);
  bool IsManufacturingDialogOpen() override;
  void LogRunData(const UnitInfo& unit, std::span<const std::uint8_t> runTimeData) override;
  void AppendHighSpeedSamples(const UnitInfo& unit, std::span<const float> values) override;

 private:
  CRunDataLogger& logger_;
  std::shared_ptr<ITargetDataServices> next_;
};

// Installs the process-wide logger as the data object's services, with its settings taken
// from the program settings (user-interface thread, at start).
void InstallRunDataLogger();
