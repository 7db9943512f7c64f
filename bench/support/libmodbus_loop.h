// A bare libmodbus RTU client reading holding registers in a loop: the yardstick the link's
// cost is measured against. Only benchmarks include it; no deliverable links libmodbus.
#pragma once

#include <modbus/modbus.h>
#include <time.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace link_bench {

struct LibmodbusLoopOptions {
  std::string device;
  int baud = 115200;
  int address = 127;           // the address the simulator always answers
  int registers = 10;          // read from register 0 with function 3
  std::int64_t gapMicros = 0;  // slept after each reply, as the link keeps its frame gap
};

// A connected libmodbus context for the options' line; throws when it cannot be had.
class LibmodbusClient {
 public:
  explicit LibmodbusClient(const LibmodbusLoopOptions& options) : options_(options) {
    context_ = modbus_new_rtu(options.device.c_str(), options.baud, 'N', 8, 1);
    if (!context_) throw std::runtime_error("libmodbus: no context for " + options.device);
    modbus_set_slave(context_, options.address);
    modbus_set_response_timeout(context_, 1, 500'000);
    if (modbus_connect(context_) != 0) {
      modbus_free(context_);
      throw std::runtime_error("libmodbus: cannot open " + options.device);
    }
  }
  ~LibmodbusClient() {
    modbus_close(context_);
    modbus_free(context_);
  }
  LibmodbusClient(const LibmodbusClient&) = delete;
  LibmodbusClient& operator=(const LibmodbusClient&) = delete;

  // One read and the gap after it; true when the registers came back.
  bool Exchange() {
    std::uint16_t values[125];
    const bool ok =
        modbus_read_registers(context_, 0, options_.registers, values) == options_.registers;
    if (options_.gapMicros > 0) {
      timespec gap{static_cast<time_t>(options_.gapMicros / 1'000'000),
                   static_cast<long>(options_.gapMicros % 1'000'000) * 1000};
      while (nanosleep(&gap, &gap) != 0) {
      }
    }
    return ok;
  }

 private:
  LibmodbusLoopOptions options_;
  modbus_t* context_ = nullptr;
};

}  // namespace link_bench
