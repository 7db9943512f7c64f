#include "comm/target_data_sink.h"

#include <atomic>

namespace {
std::atomic<ITargetDataSink*> g_sink{nullptr};
}

ITargetDataSink* SetTargetDataSink(ITargetDataSink* sink) { return g_sink.exchange(sink); }

ITargetDataSink* GetTargetDataSink() { return g_sink.load(); }
