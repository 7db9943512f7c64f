// The crash handler: when the program dies of a processor fault or an abort, it leaves a
// text report (signal, faulting address, back-trace, memory map, program version, times)
// in DataDir()/MiniDump for the support team, then lets the system's default action end
// the process. Everything the handler needs is prepared at install time; the handler
// itself makes only async-signal-safe calls. The operator is asked about new reports at
// the next start (crash_report_check.h).
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

// The four numbers of a file version (3.5.2012.117 is {3, 5, 2012, 117}).
using FileVersionParts = std::array<std::uint16_t, 4>;

// Prepares the report folder (DataDir()/MiniDump), the report name and the report's
// header, primes the back-trace facility, gives the calling thread an alternate signal
// stack and installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. Call once
// at start-up, before the main window exists; a later call changes nothing. False
// (nothing installed) when the folder cannot be made.
bool InstallCrashDumpFilter(const FileVersionParts& version);

bool IsCrashDumpFilterInstalled();

// The folder reports go to, fixed at install time (empty before).
std::filesystem::path CrashDumpFolder();

// "QMD_<third number, 4 digits><fourth number, 4 digits>_<start date YYYYMMDD>": the start
// of every report name of this run. A report is <stem>_<n>.txt with the first n that does
// not exist yet, so no report ever replaces an earlier one.
std::string CrashDumpFileStem(const FileVersionParts& version, const std::tm& startDate);

// Gives the calling thread its own alternate signal stack, so that a stack overflow on it
// still produces a report. The stack is released when the thread ends. Idempotent.
bool PrepareCrashStackForThread();

// Writes a crash report of signal `sig` to fd: `header`, then the process and thread, the
// time, the signal with its code and address, the back-trace and the memory map. Only
// async-signal-safe calls; ok turns false when a write fails. For signal handlers that keep
// their own report files.
void WriteCrashReport(int fd, int sig, const siginfo_t* info, const char* header,
                      std::size_t headerLength, bool& ok);

// Loads the back-trace facility ahead of a crash (its first use may allocate).
void PrimeCrashBacktrace();

// Raises an access violation on the calling thread (the hidden test command).
[[noreturn]] void CrashTest();
