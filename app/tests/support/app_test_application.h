// The Qt application the program's widget tests run under (offscreen platform, set by the
// test environment): made before the first test and destroyed after the last one, while
// the process is still whole. Destroyed later, at exit, it would free Qt's input devices
// after the registry they live in.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

class AppTestApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "app_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

inline ::testing::Environment* const kAppTestApplication =
    ::testing::AddGlobalTestEnvironment(new AppTestApplication);
