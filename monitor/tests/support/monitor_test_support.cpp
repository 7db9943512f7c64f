/*
 * Prepares the process for the monitor's tests and gives them ways to wait for and read the
 * window. Two global environments, registered during static initialization, set up a private
 * registry and then the Qt application. The helpers poll the event loop and turn the pane's text
 * blocks into lines.
 */
#include "support/monitor_test_support.h"

#include <QEventLoop>
#include <QTextBlock>
#include <cstdlib>
#include <thread>

#include "sim/testing/private_registry.h"
#include "toolkit/ui/tests/support/test_application.h"

namespace {

class MonitorTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The library keeps its own copy of the store's code: it finds the private file
    // through the environment.
    ::setenv("QUORIN_REGISTRY", (PrivateRegistryEnvironment::Dir() / "registry.reg").c_str(), 1);
    application_.Make();
  }
  void TearDown() override { application_.Destroy(); }

 private:
  TestApplication application_{"monitor_test"};
};

// GoogleTest sets environments up in the order of registration and tears them down in reverse, so
// the registry's directory is there before the next one asks for it.
[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("monitor-test-registry"));
[[maybe_unused]] ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new MonitorTestEnvironment);

}  // namespace

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

QStringList PaneLines(const QPlainTextEdit* pane) {
  QStringList lines;
  for (QTextBlock block = pane->document()->firstBlock(); block.isValid(); block = block.next())
    lines << block.text();
  // "a\nb\n" makes three blocks, the last one empty.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}
