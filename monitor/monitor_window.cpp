/*
 * Connects host calls on any thread with a window that lives on the user-interface thread.
 * Opening, closing and titling run there through RunOnUi, which waits for them. Frames go from
 * OnConnect through PutData to Send, which puts the finished line into the shared state without
 * waiting for that thread.
 */
#include "monitor/monitor_window.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <cstring>

#include "monitor/monitor_frame.h"
#include "monitor/monitor_texts.h"

namespace monitor {

namespace {

bool OnUiThread() {
  return QCoreApplication::instance() &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs the call on the user-interface thread and waits for it; false without one.
template <class F>
bool RunOnUi(F&& call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // A blocking queued call to the current thread would wait for itself forever, so here the call
  // runs directly.
  if (OnUiThread()) {
    call();
    return true;
  }
  return QMetaObject::invokeMethod(app, std::forward<F>(call), Qt::BlockingQueuedConnection);
}

constexpr HRESULT kLineDropped = HRESULT_FROM_WIN32(ERROR_TIMEOUT);

}  // namespace

std::atomic<long>& ModuleLockCount() {
  static std::atomic<long> count{0};
  return count;
}

MonitorWindow::MonitorWindow() : title_(texts::kDefaultTitle) { ++ModuleLockCount(); }

MonitorWindow::~MonitorWindow() {
  state_->shuttingDown = true;
  // The shared state can outlive this object, so the host's interface is let go now.
  state_->SetRemoteControl(nullptr);
  if (hasWindow_) {
    // The window goes on the user-interface thread; queued lines stay with the shared state.
    QPointer<MonitorFrame> frame = frame_;
    if (OnUiThread()) {
      if (frame) {
        frame->close();
        delete frame.data();
      }
    } else if (QCoreApplication* app = QCoreApplication::instance()) {
      // Queued, not blocking, so the releasing thread does not wait. The lambda holds its own
      // QPointer instead of this, which is gone by the time it runs; the pointer reads null if the
      // frame was deleted first.
      QMetaObject::invokeMethod(
          app,
          [frame] {
            if (frame) {
              frame->close();
              delete frame.data();
            }
          },
          Qt::QueuedConnection);
    }
  }
  --ModuleLockCount();
}

HRESULT MonitorWindow::get_Open(std::int32_t* open) {
  if (!open) return E_POINTER;
  *open = Visible() ? 1 : 0;
  return S_OK;
}

HRESULT MonitorWindow::put_Open(std::int32_t open) {
  std::lock_guard lock(openMutex_);
  if (open) {
    std::string title;
    {
      // The title is copied so that titleMutex_ is not held during the wait for the user-interface
      // thread.
      std::lock_guard titleLock(titleMutex_);
      title = title_;
    }
    bool made = false;
    const bool ran = RunOnUi([&] {
      // A hidden frame is reused; a deleted one has nulled the QPointer, and a new frame is made.
      if (!frame_) frame_ = new MonitorFrame(state_);
      frame_->setWindowTitle(QString::fromLatin1(title.c_str()));
      frame_->showNormal();
      frame_->raise();
      made = true;
    });
    if (!ran || !made) return E_FAIL;
    hasWindow_ = true;
    return S_OK;
  }
  if (!hasWindow_) return S_OK;
  RunOnUi([&] {
    if (frame_ && frame_->isVisible()) frame_->close();
  });
  return S_OK;
}

HRESULT MonitorWindow::Send(std::string line) {
  if (!Visible()) return S_FALSE;
  std::lock_guard lock(sendMutex_);
  // Checked again because the window may have closed while this call waited for the mutex; the
  // line is then discarded with S_OK.
  if (state_->shuttingDown || !Visible()) return S_OK;
  return state_->PushLine(std::move(line), nullptr) ? S_OK : kLineDropped;
}

HRESULT MonitorWindow::Puts(const char* text) {
  if (!text) return E_POINTER;
  return Send(text);
}

HRESULT MonitorWindow::PutData(const char* prefix, const std::uint8_t* bytes, std::int32_t count) {
  if (!prefix && !bytes) return E_POINTER;
  if (!Visible()) return S_FALSE;
  return Send(FormatDataLine(prefix, bytes, count));
}

HRESULT MonitorWindow::SetRemoteControl(IUnknown* sink) {
  platform::BaseT<IScanRemoteControl> remote;
  // A sink without this interface leaves remote empty, which clears the previous one just as a
  // null sink does.
  if (sink) sink->QueryInterface(IScanRemoteControl::Iid, remote.OutVoid());
  state_->SetRemoteControl(std::move(remote));
  return S_OK;
}

HRESULT MonitorWindow::SetTitle(const char* text) {
  if (!text) return E_POINTER;
  std::string title(text, strnlen(text, kMaxTitleChars));
  {
    std::lock_guard lock(titleMutex_);
    title_ = title;
  }
  if (Visible()) {
    RunOnUi([&] {
      if (frame_) frame_->setWindowTitle(QString::fromLatin1(title.c_str()));
    });
  }
  return S_OK;
}

HRESULT MonitorWindow::OnConnect(const tagCOM_PROT_EVENT* event) {
  if (!event) return E_POINTER;
  // hasWindow_ stays set once the window was opened, so events are still counted while it is
  // hidden, though PutData then returns S_FALSE.
  if (!hasWindow_) return S_FALSE;
  // A receive event before the first transmitted frame belongs to no request shown here.
  if (state_->Count(Counter::kTxFrames) == 0 && (event->eveType & 0xFFFF) != 0) return S_OK;
  const std::optional<EventKind> kind = KindOfEvent(event->eveType);
  if (!kind) return S_OK;  // no single kind: nothing to show or count
  if (kind->counter) state_->Increment(*kind->counter);
  return PutData(kind->prefix, event->pData, event->nDataSize);
}

HRESULT MonitorWindow::InterfaceSupportsErrorInfo(const IID& iid) {
  return iid == IMonitorWindow2::Iid || iid == IProtocolEvent::Iid ? S_OK : S_FALSE;
}

}  // namespace monitor
