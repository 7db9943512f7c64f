// The Qt application of a test program (offscreen platform, set by the test environment):
// an environment makes it in SetUp, unless the program has one already, and destroys it in
// TearDown while the process is still whole. Destroyed later, at exit, it would free Qt's
// input devices after the registry they live in.
#pragma once

#include <QApplication>
#include <cstring>
#include <memory>

class TestApplication {
 public:
  // `name` becomes the program name (argv[0]); longer names are cut.
  explicit TestApplication(const char* name) { std::strncpy(name_, name, sizeof name_ - 1); }
  void Make() {
    if (!QCoreApplication::instance()) application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void Destroy() { application_.reset(); }

 private:
  // QApplication keeps references to these for its whole life.
  int argc_ = 1;
  char name_[32] = {};
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};
