// Background polling switched off for a scope and put back as it was on every way out,
// an exception included: for the commands that own the line for a while.
#pragma once

#include "comm/target_data_mgr.h"

class PollingPause {
 public:
  explicit PollingPause(CTargetDataMgr& data) : data_(data), wasOn_(data.SetPolling(false)) {}
  ~PollingPause() { data_.SetPolling(wasOn_); }
  PollingPause(const PollingPause&) = delete;
  PollingPause& operator=(const PollingPause&) = delete;

 private:
  CTargetDataMgr& data_;
  bool wasOn_;
};
