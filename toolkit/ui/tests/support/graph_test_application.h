// The Qt application the chart tests paint under (offscreen platform, set by the test
// environment). Created once, on first use, unless the program already has one.
#pragma once

#include <QApplication>

inline void EnsureGraphTestApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "graph_test";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}
