#include "comm/serial_monitor.h"

#include <mutex>

#include "comm/modbus_thread.h"

namespace {

struct MonitorLink {
  std::mutex mutex;
  platform::BaseT<IMonitorWindow2> monitor;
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
  }
  if (show)
    if (CModbusThread* worker = CModbusThread::Instance())
      monitor->SetRemoteControl(static_cast<IScanRemoteControl*>(worker));
  monitor->put_Open(show ? 1 : 0);
}

platform::BaseT<IMonitorWindow2> OpenSerialMonitor() {
  platform::BaseT<IMonitorWindow2> monitor = HeldMonitor();
  if (monitor && !IsOpen(*monitor)) monitor.Reset();
  return monitor;
}

void ReleaseSerialMonitor() {
  platform::BaseT<IMonitorWindow2> monitor;
  {
    std::lock_guard lock(Link().mutex);
    monitor = std::move(Link().monitor);
    Link().available = true;
  }
  if (monitor) monitor->SetRemoteControl(nullptr);
}

void RetargetSerialMonitor(IScanRemoteControl* sink) {
  if (platform::BaseT<IMonitorWindow2> monitor = HeldMonitor()) monitor->SetRemoteControl(sink);
}
