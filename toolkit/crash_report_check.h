// The start-up half of crash reporting: a crashed process cannot ask anything, so the next
// start asks the operator, once per new report, whether to keep the diagnostic file.
#pragma once

#include <filesystem>
#include <vector>

struct CrashReportCheckResult {
  std::vector<std::filesystem::path> kept;     // Yes: kept, and its location shown
  std::vector<std::filesystem::path> removed;  // any other answer: deleted
  // No box could be shown (no prompt service): left alone and asked about next time.
  std::vector<std::filesystem::path> unanswered;
};

// Finds the reports in DataDir()/MiniDump (or folder) that have not been asked about yet,
// oldest first, and asks about each through the prompt service. What has been asked is
// remembered in the folder ("SeenReports.txt"). When another instance is checking at the
// same moment, nothing is asked.
CrashReportCheckResult CheckCrashReports();
CrashReportCheckResult CheckCrashReports(const std::filesystem::path& folder);
