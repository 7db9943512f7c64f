// The main of a benchmark program that shows windows: Qt on the off-screen platform (unless
// the environment chose one), notifications delivered, then the registered benchmarks with a
// registry of their own.
#pragma once

#include <stdlib.h>

#include <QApplication>

#include "bench/support/link_bench_support.h"
#include "toolkit/db_notify.h"

namespace link_bench {

inline int RunOffscreenBenchmarks(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  DbNotifySetReady(true);
  return RunBenchmarks(argc, argv);
}

}  // namespace link_bench
