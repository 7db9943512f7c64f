/*
 * Compares the report files in a folder with a remembered list of names, asks about each one not
 * on the list, and saves the list again if it changed. The lock is taken before the list is read
 * and given up only when the check returns, so two instances cannot overwrite each other's list.
 * Names are the only link between the list and the files, so a renamed report counts as a new one.
 */
#include "toolkit/crash_report_check.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/paths.h"
#include "toolkit/prompt.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kQuestionCaption = "Fatal Error";
constexpr const char* kQuestion =
    "The Program has experienced an unexpected problem and is going to close.\n\n Would you "
    "like to save a diagnostic file to aid the development team in fixing this problem?";
constexpr const char* kMessageCaption = "Fatal Error MiniDump";
constexpr const char* kSavedBefore =
    "A diagnostic dump file has been saved at this location:\n\n '";
constexpr const char* kSavedAfter =
    "'\n\n\nPlease offer this file to the technical support team so that they can try to fix "
    "the problem that you have experienced.";

constexpr const char* kSeenFile = "SeenReports.txt";
constexpr const char* kLockFile = ".SeenReports.lock";

// The two fixed parts take 8 characters, so a bare "QMD_.txt" is refused. The same test filters
// the lines read from the list, which drops blank lines and anything else that is no report name.
bool IsReportName(const std::string& name) {
  return name.size() > 8 && name.starts_with("QMD_") && name.ends_with(".txt");
}

struct Report {
  fs::path path;
  fs::file_time_type written;
};

std::set<std::string> ReadSeen(const fs::path& folder) {
  std::set<std::string> seen;
  std::string text;
  if (!platform::ReadWholeFile(folder / kSeenFile, text)) return seen;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (IsReportName(line)) seen.insert(line);
  return seen;
}

void WriteSeen(const fs::path& folder, const std::set<std::string>& seen) {
  std::string text;
  for (const std::string& name : seen) text += name + "\n";
  platform::WriteFileAtomically(folder / kSeenFile, text);
}

// Holds the folder's check lock; another instance's check makes it fail at once.
class CheckLock {
 public:
  // The lock file's own name fails IsReportName, so it is not taken for a report. If it cannot be
  // opened, for instance because the folder is missing, the outcome is the same as for a busy
  // lock: Held() is false.
  explicit CheckLock(const fs::path& folder)
      : fd_(::open((folder / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~CheckLock() {
    // Closing the descriptor gives up the flock; the lock file itself stays in the folder.
    if (fd_ >= 0) ::close(fd_);
  }
  CheckLock(const CheckLock&) = delete;
  CheckLock& operator=(const CheckLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

CrashReportCheckResult CheckCrashReports() {
  fs::path folder = platform::DataSubDir("MiniDump");
  if (folder.empty()) return {};
  return CheckCrashReports(folder);
}

CrashReportCheckResult CheckCrashReports(const fs::path& folder) {
  CrashReportCheckResult result;
  CheckLock lock(folder);
  if (!lock.Held()) return result;

  std::set<std::string> seen = ReadSeen(folder);
  std::vector<Report> fresh;
  std::set<std::string> present;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code entryError;
    // A query that fails counts as "not a regular file", so an entry that vanishes during the walk
    // is passed over without an exception.
    if (!IsReportName(name) || !it->is_regular_file(entryError)) continue;
    present.insert(name);
    if (!seen.contains(name)) fresh.push_back({it->path(), it->last_write_time(entryError)});
  }
  // The path breaks ties, so reports with equal times still come in a fixed order.
  std::sort(fresh.begin(), fresh.end(), [](const Report& a, const Report& b) {
    return a.written != b.written ? a.written < b.written : a.path < b.path;
  });

  // Forget reports that are gone, so the list does not grow for ever.
  std::set<std::string> stillSeen;
  // Both inputs must be sorted, which std::set guarantees. With A and B seen and B and C present,
  // only B carries over, while C is already in fresh.
  std::set_intersection(seen.begin(), seen.end(), present.begin(), present.end(),
                        std::inserter(stillSeen, stillSeen.end()));
  for (const Report& report : fresh) {
    int answer = ShowPrompt({kQuestion, kQuestionCaption, MB_YESNO});
    if (answer == 0) {
      result.unanswered.push_back(report.path);
      continue;
    }
    if (answer == IDYES) {
      stillSeen.insert(report.path.filename().string());
      result.kept.push_back(report.path);
      ShowPrompt({kSavedBefore + report.path.string() + kSavedAfter, kMessageCaption, MB_OK});
    } else if (fs::remove(report.path, ec)) {
      result.removed.push_back(report.path);
    } else {
      // Could not be deleted: do not ask about it again.
      stillSeen.insert(report.path.filename().string());
      result.kept.push_back(report.path);
    }
  }
  if (stillSeen != seen) WriteSeen(folder, stillSeen);
  return result;
}
