// The built library as a host loads it: by its class factory export, with the host's
// remote control, fed from a worker thread; its other exports and its registration.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QWidget>
#include <string>
#include <thread>

#include "comm/monitor_interfaces.h"
#include "platform/reg_free_activation.h"
#include "platform/registry.h"
#include "support/monitor_test_support.h"

namespace {

using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

// Loads the built library afresh for each test and fetches its factory export by name. The tests
// then reach the monitor through its interfaces and find its window through Qt, since both sides
// share one QApplication.
class MonitorHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW makes an unresolved symbol fail here, with a message from dlerror, instead of at a
    // later call. RTLD_NODELETE keeps the code mapped for the life of the process.
    library_ = ::dlopen((std::string(QUORIN_TEST_BIN_DIR) + "/Dovrel.so").c_str(),
                        RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    getClassObject_ = reinterpret_cast<DllGetClassObjectFn>(::dlsym(library_, "DllGetClassObject"));
    ASSERT_NE(getClassObject_, nullptr);
  }

  // The caller supplies the function type, and nothing checks it against the symbol. A missing
  // export comes back as null.
  template <class F>
  F Export(const char* name) {
    return reinterpret_cast<F>(::dlsym(library_, name));
  }

  // Returns the first text pane inside a visible top-level window. Null means that no such window
  // is showing, which the first test uses to see that the monitor's window has gone.
  QPlainTextEdit* Pane() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible())
        if (auto* pane = window->findChild<QPlainTextEdit*>()) return pane;
    return nullptr;
  }

  void* library_ = nullptr;
  DllGetClassObjectFn getClassObject_ = nullptr;
  // Held by the fixture, so it outlives the interface pointers that are local to a test.
  HostRemoteControl remote_;
};

// Follows one object from creation to unloading: frames sent from a worker must show in call
// order, and dropping the last reference must take the window away and let the library unload.
TEST_F(MonitorHostTest, TheHostsFramesAppearInOrderWithTheirBytes) {
  platform::BaseT<IClassFactory> factory;
  ASSERT_EQ(getClassObject_(kSerialMonitorClsid, IClassFactory::Iid, factory.OutVoid()), S_OK);
  platform::BaseT<IMonitorWindow2> monitor;
  ASSERT_EQ(factory->CreateInstance(nullptr, IMonitorWindow2::Iid, monitor.OutVoid()), S_OK);
  ASSERT_EQ(monitor->SetRemoteControl(&remote_), S_OK);
  ASSERT_EQ(monitor->put_Open(1), S_OK);
  platform::BaseT<IProtocolEvent> events;
  ASSERT_EQ(monitor.QueryInterface(events), S_OK);

  // The worker: each request and its reply, then one error line.
  std::thread worker([&] {
    for (std::uint8_t i = 0; i < 20; ++i) {
      // The loop index is part of both frames, so a lost, repeated or swapped line shows up as a
      // wrong byte.
      const std::uint8_t request[] = {0x01, 0x03, 0x00, i, 0x00, 0x01};
      const std::uint8_t reply[] = {0x01, 0x03, 0x02, 0x00, i};
      monitor->PutData("TX-> ", request, sizeof request);
      monitor->PutData("RX-> ", reply, sizeof reply);
    }
    // Puts adds no line break, so the text brings its own.
    monitor->Puts("Timeout\n");
  });
  // The join comes before any event processing, so it would hang if sending a line had to wait for
  // this thread, which is the user-interface thread.
  worker.join();
  // 20 requests, 20 replies and the closing text make 41 lines.
  ASSERT_TRUE(ProcessEventsUntil([&] {
    QPlainTextEdit* pane = Pane();
    return pane && PaneLines(pane).size() == 41;
  })) << (Pane() ? PaneLines(Pane()).size() : -1);
  const QStringList lines = PaneLines(Pane());
  for (int i = 0; i < 20; ++i) {
    // Two upper-case hexadecimal digits, as FormatDataLine writes them: 10 becomes "0A" and 19
    // becomes "13".
    const QString n = QString("%1").arg(i, 2, 16, QChar('0')).toUpper();
    EXPECT_EQ(lines[2 * i], "TX-> 010300" + n + "0001");
    EXPECT_EQ(lines[2 * i + 1], "RX-> 01030200" + n);
  }
  EXPECT_EQ(lines.back(), "Timeout");

  HRESULT canUnload = Export<DllCanUnloadNowFn>("DllCanUnloadNow")();
  EXPECT_EQ(canUnload, S_FALSE) << "an object lives";
  // events and monitor refer to the same object, so both must be released before it is destroyed.
  events.Reset();
  monitor.Reset();
  factory.Reset();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Pane() == nullptr; }));
  EXPECT_EQ(Export<DllCanUnloadNowFn>("DllCanUnloadNow")(), S_OK);
}

TEST_F(MonitorHostTest, FactoryServesOnlyItsClassAndRegistersIt) {
  platform::BaseT<IClassFactory> factory;
  EXPECT_EQ(getClassObject_(platform::MakeGuid("{0F0E0D0C-0B0A-0908-0706-050403020100}"),
                            IClassFactory::Iid, factory.OutVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(getClassObject_(kSerialMonitorClsid, IClassFactory::Iid, factory.OutVoid()), S_OK);
  ASSERT_EQ(factory->LockServer(1), S_OK);
  EXPECT_EQ(Export<DllCanUnloadNowFn>("DllCanUnloadNow")(), S_FALSE);
  factory->LockServer(0);

  ASSERT_EQ(Export<DllRegisterServerFn>("DllRegisterServer")(), S_OK);
  const std::optional<std::filesystem::path> registered =
      platform::RegisteredClassFile(kSerialMonitorClsid);
  ASSERT_TRUE(registered);
  // Both paths are made canonical so that links or dot segments do not make the same file look
  // different.
  EXPECT_EQ(std::filesystem::canonical(*registered),
            std::filesystem::canonical(std::string(QUORIN_TEST_BIN_DIR) + "/Dovrel.so"));
  std::string value;
  EXPECT_EQ(
      platform::RegGetString(platform::HKEY_CURRENT_USER,
                             "Software\\Classes\\ProtocolEvent.MonitorWindow\\CurVer", "", &value),
      ERROR_SUCCESS);
  EXPECT_EQ(value, "ProtocolEvent.MonitorWindow.1");
  // The unregister export takes no arguments and returns an HRESULT too, so the same function type
  // serves.
  EXPECT_EQ(Export<DllRegisterServerFn>("DllUnregisterServer")(), S_OK);
  EXPECT_FALSE(platform::RegisteredClassFile(kSerialMonitorClsid));
  platform::HKEY classes = nullptr;
  // Unregistering must remove the class's own entry but leave the shared parent key, which other
  // classes use.
  EXPECT_EQ(platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, "Software\\Classes\\CLSID", 0,
                                   platform::KEY_READ, &classes),
            ERROR_SUCCESS)
      << "the class root stays";
  platform::RegCloseKey(classes);
}

}  // namespace
