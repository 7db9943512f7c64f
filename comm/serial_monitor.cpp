#include "comm/serial_monitor.h"

#include <atomic>
#include <mutex>

#include "comm/modbus_thread.h"

namespace {

struct MonitorLink {
  std::mutex mutex;
  platform::BaseT<IMonitorWindow2> monitor;
  // Whether a monitor is held, for the worker's look at every exchange without the lock.
  std::atomic<bool> held{false};
  bool available = true;
};

MonitorLink& Link() {
  static MonitorLink link;
  return link;
}

platform::BaseT<IMonitorWindow2> HeldMonitor() {
  std::lock_guard lock(Link().mutex);
  return Link().monitor;
}

bool IsOpen(IMonitorWindow2& monitor) {
  std::int32_t open = 0;
  return SUCCEEDED(monitor.get_Open(&open)) && open != 0;
}

}  // namespace

bool IsSerialMonitorAvailable() {
  std::lock_guard lock(Link().mutex);
  return Link().available && CModbusThread::Instance() != nullptr;
}

bool IsSerialMonitorShown() {
  platform::BaseT<IMonitorWindow2> monitor = HeldMonitor();
  return monitor && IsOpen(*monitor);
}

void ShowSerialMonitor(bool show) {
  platform::BaseT<IMonitorWindow2> monitor = HeldMonitor();
  if (!monitor) {
    if (FAILED(platform::CreateInstance(kSerialMonitorClsid, monitor)) || !monitor) {
      std::lock_guard lock(Link().mutex);
      Link().available = false;
      return;
    }
    std::lock_guard lock(Link().mutex);
    Link().monitor = monitor;
    Link().held.store(true);
  }
  if (show)
    if (CModbusThread* worker = CModbusThread::Instance())
      monitor->SetRemoteControl(static_cast<IScanRemoteControl*>(worker));
  monitor->put_Open(show ? 1 : 0);
}

bool IsSerialMonitorHeld() { return Link().held.load(); }

platform::BaseT<IMonitorWindow2> OpenSerialMonitor() {
  if (!IsSerialMonitorHeld()) return {};
  platform::BaseT<IMonitorWindow2> monitor = HeldMonitor();
  if (monitor && !IsOpen(*monitor)) monitor.Reset();
  return monitor;
}

void ReleaseSerialMonitor() {
  platform::BaseT<IMonitorWindow2> monitor;
  {
    std::lock_guard lock(Link().mutex);
    monitor = std::move(Link().monitor);
    Link().held.store(false);
    Link().available = true;
  }
  if (monitor) monitor->SetRemoteControl(nullptr);
}

void RetargetSerialMonitor(IScanRemoteControl* sink) {
  if (platform::BaseT<IMonitorWindow2> monitor = HeldMonitor()) monitor->SetRemoteControl(sink);
}
