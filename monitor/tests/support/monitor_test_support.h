// What the monitor's tests share: the Qt application and a private settings store for the
// whole program, a host remote control that behaves as the program's worker does, and
// helpers to wait on the window.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>

#include "comm/monitor_interfaces.h"

// Polling as the worker keeps it: 1 run, 0 paused, -1 one step. Not reference counted.
class HostRemoteControl final : public IScanRemoteControl {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IUnknown::Iid && iid != IScanRemoteControl::Iid) return E_NOINTERFACE;
    *out = static_cast<IScanRemoteControl*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT get_ScanEnable(std::int32_t* enable) override {
    if (!enable) return E_POINTER;
    *enable = polling > 0 ? 1 : 0;
    return S_OK;
  }
  HRESULT put_ScanEnable(std::int32_t enable) override {
    polling = enable ? 1 : 0;
    ++puts;
    return S_OK;
  }
  HRESULT ScanStep() override {
    polling = -1;
    ++steps;
    return S_OK;
  }

  std::atomic<int> polling{1};
  std::atomic<int> puts{0};
  std::atomic<int> steps{0};
};

// Runs the event loop until `done` holds; false on time-out.
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The pane's lines, without the empty last one after a final break.
QStringList PaneLines(const QPlainTextEdit* pane);
