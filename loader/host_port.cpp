#include "loader/host_port.h"

#include <atomic>

namespace loader {

namespace {
std::atomic<platform::SerialPort*> hostPort{nullptr};
}

void SetHostPort(void* handle) { hostPort = static_cast<platform::SerialPort*>(handle); }
platform::SerialPort* HostPort() { return hostPort; }
bool IsEmbedded() { return hostPort != nullptr; }

}  // namespace loader
