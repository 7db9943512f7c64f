/*
 * Writes instrument replies to log files: run data as CSV rows, high-speed samples as raw floats,
 * each to a file named after the unit's serial number and the day. Rows wait in a queue and leave
 * it only once they are written, while samples gather into blocks that are dropped if writing
 * fails. One mutex guards both buffers; the settings have their own and are handed out as an
 * immutable snapshot, so a call works with one consistent set. InstallRunDataLogger hooks the
 * logger into the target data services, through which the replies arrive.
 */
#include "app/run_data_logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "comm/target_data_mgr.h"
#include "config/unit_serial_text.h"
#include "platform/byte_codec.h"
#include "platform/text.h"
#include "toolkit/sys_settings.h"
#include "views/run_data_format.h"

namespace {

// Rows written per call: one less than this, or an eighth of the queue once it is long.
constexpr std::size_t kRowBatch = 20;
// An eighth of 160 is 20, the same as kRowBatch, so the batch grows without a jump once the queue
// passes this length.
constexpr std::size_t kLongQueue = 160;

std::string Number(double value) { return platform::FormatGeneral(value, 6); }

// A file opened for appending (created when missing), closed on every path. An append goes
// in whole or not at all: when not all of it can be written, the file is cut back to its
// old length, so a reader never finds half a line or half a sample.
class AppendFile {
 public:
  // O_APPEND puts each write at the file's current end. An open interrupted by a signal is tried
  // again.
  explicit AppendFile(const std::string& path) {
    do {
      fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
  }
  ~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // -1 when unknown.
  off_t Size() const {
    struct stat info {};
    return fd_ >= 0 && ::fstat(fd_, &info) == 0 ? info.st_size : -1;
  }

  // False when nothing was added.
  bool AppendWhole(std::string_view data) {
    // The old length is needed for cutting back, so nothing is written when it cannot be read.
    const off_t oldSize = Size();
    if (oldSize < 0) return false;
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // Zero counts as failure too, or the loop might never end. A short write is no failure: if
      // 600 of 1000 bytes went out, the next turn writes the other 400.
      if (n <= 0) {
        // A failed cut leaves nothing more to do; the caller keeps its data either way.
        if (done > 0) (void)!::ftruncate(fd_, oldSize);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_ = -1;
};

}  // namespace

LoggingSettings LoggingSettings::From(const SysSettingsValues& values, bool highSpeed) {
  return {values.logEnable, values.logDirectory, values.logInterval, highSpeed};
}

RunDataLoggerSources RunDataLoggerSources::FromDataObject() {
  RunDataLoggerSources sources;
  sources.maxTotalBlock = []() -> std::optional<std::vector<std::uint8_t>> {
    // Looked up on each call, so the logger may exist before the data object does; until then rows
    // simply lack the block's values.
    CTargetDataMgr* data = GetTargetDataMgr();
    if (!data) return std::nullopt;
    return data->GetBlock(max_total_block::kKey);
  };
  sources.formatTotal = [](std::int32_t total) { return FormatTotal(total, TotalUnit::kOmitted); };
  return sources;
}

// An empty result tells the callers not to write. Month 3 and day 5 become "0305" behind the year,
// so one unit's files sort by date.
std::string LogFileName(std::string_view directory, const UnitInfo& unit, const LocalTime& date,
                        std::string_view extension) {
  if (directory.empty()) return {};
  // The Windows program relied on "<Not Valid>" being no file name; here it would be one.
  const std::string serial = UnitSerialText(unit, SerialTextForm::kShort);
  if (serial == kNotValidSerialText) return {};
  char day[32];
  std::snprintf(day, sizeof day, ".%04d_%02d%02d", date.year, date.month, date.day);
  std::string name(directory);
  if (name.back() != '/') name += '/';
  name += "QuorinLog_";
  name += serial;
  name += day;
  name += extension;
  return name;
}

// The next log time starts at the smallest possible value, so the first reply is due whatever the
// clock reads.
CRunDataLogger::CRunDataLogger(platform::IClock& clock, IWallClock& wallClock,
                               RunDataLoggerSources sources)
    : clock_(clock),
      wallClock_(wallClock),
      sources_(std::move(sources)),
      settings_(std::make_shared<const LoggingSettings>()),
      nextLogMs_(std::numeric_limits<std::int64_t>::min()) {
  // A block is flushed as soon as it reaches this size and clear() keeps the memory, so adding
  // samples need not allocate again.
  highSpeed_.reserve(kHighSpeedBlockSamples);
}

void CRunDataLogger::SetSettings(LoggingSettings settings) {
  // Built before the lock is taken, so the lock covers only the pointer swap. A reader still
  // holding the old snapshot keeps it alive until it is done.
  auto copy = std::make_shared<const LoggingSettings>(std::move(settings));
  std::lock_guard lock(settingsMutex_);
  settings_ = std::move(copy);
}

std::shared_ptr<const LoggingSettings> CRunDataLogger::Settings() const {
  std::lock_guard lock(settingsMutex_);
  return settings_;
}

void CRunDataLogger::LogRunData(const UnitInfo& unit, std::span<const std::uint8_t> runTimeData) {
  const std::shared_ptr<const LoggingSettings> settings = Settings();
  if (settings->logDirectory.empty()) return;
  if (settings->logEnable == 0 && !settings->highSpeed) return;
  const LocalTime now = wallClock_.LocalNow();
  if (now.year < 0) return;  // no local time: no file name and no row time either
  const std::string file = LogFileName(settings->logDirectory, unit, now, kCsvLogExtension);
  if (file.empty()) return;

  // The two sources are called with this mutex held, so they must not call back into the logger.
  // The settings lock is already released; the two are never held together.
  std::lock_guard lock(mutex_);
  // Done before the interval test, so that replies which add no row still work off a backlog.
  FlushRows(file);
  const std::int64_t tickMs = clock_.Now() / 1000;
  // With an interval of 5 seconds, a row at tick 12000 makes the next one due at 17000; a reply at
  // 16900 ends here.
  if (tickMs < nextLogMs_) return;

  Row row;
  row.time = now;
  // Interval 0 logs every reply, and several may fall within one second.
  row.withMilliseconds = settings->logInterval == 0;
  // A longer reply is cut to the row's array; a shorter one fills only the start of it.
  std::copy_n(runTimeData.begin(), std::min(runTimeData.size(), row.runTimeData.size()),
              row.runTimeData.begin());
  if (sources_.maxTotalBlock) {
    const std::optional<std::vector<std::uint8_t>> block = sources_.maxTotalBlock();
    if (block && block->size() >= max_total_block::kBytes) {
      const std::uint16_t sequence = platform::ReadLe16(*block, max_total_block::kSequence);
      // The first block only sets the baseline. A maximum total goes into a row when the sequence
      // number differs from the last one seen: with 7, 7, 8 only the third row carries it. Testing
      // for a difference rather than an increase also covers the wrap from 65535 to 0.
      if (!blockSeen_) {
        blockSeen_ = true;
        lastBlockSequence_ = sequence;
      } else if (sequence != lastBlockSequence_) {
        lastBlockSequence_ = sequence;
        row.maxTotalValid = true;
        row.maxTotal =
            static_cast<std::int32_t>(platform::ReadLe32(*block, max_total_block::kMaxTotal));
      }
      row.setpoint = platform::ReadLeFloat(*block, max_total_block::kSetpoint);
    }
  }
  // When the queue is full the new row is dropped and the older ones stay.
  if (pending_.size() < kMaxPendingRows) pending_.push_back(row);

  // Counted from this row and not from the planned time, so a late reply does not bring a burst of
  // rows to catch up.
  nextLogMs_ = tickMs + static_cast<std::int64_t>(settings->logInterval) * 1000;
  FlushRows(file);
}

// Needs mutex_ held. Queued rows go to the file of the current reply, each with the time at which
// it was taken.
void CRunDataLogger::FlushRows(const std::string& file) {
  if (pending_.empty()) return;
  // Opened before anything is formatted: while the folder cannot be written, a reply
  // costs one failed open.
  AppendFile out(file);
  if (!out.IsOpen()) return;
  const std::size_t limit = pending_.size() >= kLongQueue ? pending_.size() / 8 : kRowBatch;
  // With 5 rows waiting all 5 go out, with 160 it is 19, and with 800 it is 99.
  const std::size_t count = std::min(pending_.size(), limit - 1);
  std::string text;
  text.reserve((count + 1) * 96);
  // An empty file is as new: it has no header yet.
  if (out.Size() == 0) text.append(kCsvLogHeader).append("\n");
  for (std::size_t i = 0; i < count; ++i) {
    text += FormatRow(pending_[i]);
    text += '\n';
  }
  // After a failure the rows stay queued. The header was cut away along with them, so the next try
  // finds an empty file and writes it again.
  if (!out.AppendWhole(text)) return;
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
}

// The order of the fields must stay that of the columns in kCsvLogHeader.
std::string CRunDataLogger::FormatRow(const Row& row) const {
  const LocalTime& t = row.time;
  char time[64];
  if (row.withMilliseconds)
    std::snprintf(time, sizeof time, "%d/%d/%d %d:%d:%d.%d", t.month, t.day, t.year, t.hour,
                  t.minute, t.second, t.millisecond);
  else
    std::snprintf(time, sizeof time, "%d/%d/%d %d:%d:%d", t.month, t.day, t.year, t.hour, t.minute,
                  t.second);
  const std::span<const std::uint8_t> data(row.runTimeData);
  const std::int32_t total =
      static_cast<std::int32_t>(platform::ReadLe32(data, run_time_data::kTotal));
  auto formatTotal = [this](std::int32_t value) {
    return sources_.formatTotal ? sources_.formatTotal(value) : platform::FormatInt(value);
  };

  std::string line = time;
  for (const double value :
       {static_cast<double>(platform::ReadLeFloat(data, run_time_data::kDeltaT)),
        static_cast<double>(platform::ReadLeFloat(data, run_time_data::kFilteredDeltaT)),
        static_cast<double>(platform::ReadLeFloat(data, run_time_data::kFlowRate)), row.setpoint,
        static_cast<double>(platform::ReadLeFloat(data, run_time_data::kTravelTime)),
        static_cast<double>(platform::ReadLeFloat(data, run_time_data::kSoundSpeed)),
        static_cast<double>(platform::ReadLeFloat(data, run_time_data::kSignalStrength))}) {
    line += ',';
    line += Number(value);
  }
  line += ',';
  line += formatTotal(total);
  line += ',';
  // The comma before it is written in any case, so a row without a new maximum ends in an empty
  // column.
  if (row.maxTotalValid) line += formatTotal(row.maxTotal);
  return line;
}

void CRunDataLogger::AppendHighSpeedSamples(const UnitInfo& unit, std::span<const float> values) {
  const std::shared_ptr<const LoggingSettings> settings = Settings();
  if (!settings->highSpeed || settings->logDirectory.empty()) return;
  std::lock_guard lock(mutex_);
  if (highSpeed_.size() >= kHighSpeedBlockSamples) FlushHighSpeedLocked(*settings, unit);
  for (const float value : values) {
    highSpeed_.push_back(value);
    // Tested after each sample, so one call may write several blocks; what is left over waits for
    // the next call or for FlushHighSpeedLog.
    if (highSpeed_.size() >= kHighSpeedBlockSamples) FlushHighSpeedLocked(*settings, unit);
  }
}

// Does not ask whether high-speed logging is still on, so the last partial block can be written
// after it was switched off.
void CRunDataLogger::FlushHighSpeedLog(const UnitInfo& unit) {
  const std::shared_ptr<const LoggingSettings> settings = Settings();
  std::lock_guard lock(mutex_);
  FlushHighSpeedLocked(*settings, unit);
}

// Needs mutex_ held. The buffer is empty afterwards whatever happened, and the file name uses the
// time of the flush, not of the samples.
void CRunDataLogger::FlushHighSpeedLocked(const LoggingSettings& settings, const UnitInfo& unit) {
  if (highSpeed_.empty()) return;
  const std::string file =
      LogFileName(settings.logDirectory, unit, wallClock_.LocalNow(), kHighSpeedLogExtension);
  if (!file.empty()) {
    std::string bytes(highSpeed_.size() * 4, '\0');
    for (std::size_t i = 0; i < highSpeed_.size(); ++i) {
      const std::uint32_t bits = std::bit_cast<std::uint32_t>(highSpeed_[i]);
      // Lowest byte first on any machine: 1.0 has the bits 0x3F800000 and is stored as 00 00 80
      // 3F.
      for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>(bits >> (8 * b));
    }
    AppendFile out(file);
    if (out.IsOpen()) out.AppendWhole(bytes);
  }
  // Samples that could not be written are not kept: the stream goes on regardless.
  highSpeed_.clear();
}

std::size_t CRunDataLogger::PendingRows() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

std::size_t CRunDataLogger::BufferedSamples() const {
  std::lock_guard lock(mutex_);
  return highSpeed_.size();
}

CRunDataLogger& GetRunDataLogger() {
  // Never destroyed: the communication worker may still deliver a reply while statics go.
  static CRunDataLogger& logger = *new CRunDataLogger(platform::SystemClock(), SystemWallTime(),
                                                      RunDataLoggerSources::FromDataObject());
  return logger;
}

RunDataLoggerServices::RunDataLoggerServices(CRunDataLogger& logger,
                                             std::shared_ptr<ITargetDataServices> next)
    : logger_(logger), next_(std::move(next)) {}

bool RunDataLoggerServices::IsManufacturingDialogOpen() {
  // This question goes on to the wrapped services, and the answer is false when there are none.
  // The two logging calls below end at the logger and are not passed on.
  return next_ && next_->IsManufacturingDialogOpen();
}

void RunDataLoggerServices::LogRunData(const UnitInfo& unit,
                                       std::span<const std::uint8_t> runTimeData) {
  logger_.LogRunData(unit, runTimeData);
}

void RunDataLoggerServices::AppendHighSpeedSamples(const UnitInfo& unit,
                                                   std::span<const float> values) {
  logger_.AppendHighSpeedSamples(unit, values);
}

void InstallRunDataLogger() {
  CRunDataLogger& logger = GetRunDataLogger();
  // Done on every call, so calling again takes over changed system settings. The high-speed flag
  // is not part of them and is carried over from the logger.
  logger.SetSettings(LoggingSettings::From(GetSysSettings(), logger.Settings()->highSpeed));
  std::shared_ptr<ITargetDataServices> previous = GetTargetDataServices();
  // Installed once: a second layer would log every reply twice.
  if (dynamic_cast<RunDataLoggerServices*>(previous.get())) return;
  SetTargetDataServices(std::make_shared<RunDataLoggerServices>(logger, std::move(previous)));
}
