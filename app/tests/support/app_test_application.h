// The Qt application the program's widget tests run under (offscreen platform, set by the
// test environment): made before the first test and destroyed after the last one, while
// the process is still whole. Destroyed later, at exit, it would free Qt's input devices
// after the registry they live in.
#pragma once

#include <gtest/gtest.h>

#include "toolkit/ui/tests/support/test_application.h"

class AppTestApplication : public ::testing::Environment {
 public:
  void SetUp() override { application_.Make(); }
  void TearDown() override { application_.Destroy(); }

 private:
  TestApplication application_{"app_test"};
};

inline ::testing::Environment* const kAppTestApplication =
    ::testing::AddGlobalTestEnvironment(new AppTestApplication);
