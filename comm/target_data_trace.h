// The trace streams of the instrument data object: one stream per level index of the
// logging mask, made on first use and kept for the run. They format text only while their
// level bit is in the process mask (Logging::GetLevelMask), and hand whole lines to the
// installed log sink, in pieces of 510 characters when a line is longer.
#pragma once

#include "toolkit/logging.h"

constexpr int kTraceStreamCount = 16;  // one per bit of the level mask
// The time part of a line prefix; the level's tag follows it.
inline constexpr const char* kTraceTimeFormat = "%H:%M:%S {QL } ";

// The stream of a level index (Logging::InfoIndex ...). Safe to call from any thread; the
// first call for an index creates its stream. An index outside 0..15 gives a stream that
// never writes.
Logging::LogStream& TraceStream(int levelIndex);
