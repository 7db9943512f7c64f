// The serial-monitor object: IMonitorWindow2 for the host (open, close, title, lines and
// frames, the remote control), IProtocolEvent for frames with their outcome, and
// ISupportErrorInfo. Free-threaded: any host thread may call it. Lines never wait for the
// window; the window is made, shown and destroyed on the host's user-interface thread.
#pragma once

#include <QPointer>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "comm/monitor_interfaces.h"
#include "monitor/monitor_frame.h"
#include "monitor/monitor_thread.h"

namespace monitor {

// Objects alive plus server locks: the library may unload at 0.
std::atomic<long>& ModuleLockCount();

class MonitorWindow final
    : public platform::UnknownImpl<IMonitorWindow2, IProtocolEvent, ISupportErrorInfo> {
 public:
  MonitorWindow();
  ~MonitorWindow() override;

  HRESULT get_Open(std::int32_t* open) override;
  HRESULT put_Open(std::int32_t open) override;
  HRESULT Puts(const char* text) override;
  HRESULT PutData(const char* prefix, const std::uint8_t* bytes, std::int32_t count) override;
  HRESULT SetRemoteControl(IUnknown* sink) override;
  HRESULT SetTitle(const char* text) override;
  HRESULT OnConnect(const tagCOM_PROT_EVENT* event) override;
  HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

  // For tests: the shared state and the window (user-interface thread only).
  const std::shared_ptr<MonitorThread>& State() const { return state_; }
  MonitorFrame* Frame() const { return frame_; }

 private:
  HRESULT Send(std::string line);
  bool Visible() const { return state_->visible.load(); }

  std::shared_ptr<MonitorThread> state_ = std::make_shared<MonitorThread>();
  std::mutex sendMutex_;  // whole lines, in call order
  std::mutex openMutex_;  // one Open at a time
  std::mutex titleMutex_;
  std::string title_;
  QPointer<MonitorFrame> frame_;  // touched on the user-interface thread only
  std::atomic<bool> hasWindow_{false};
};

}  // namespace monitor
