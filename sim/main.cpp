// quorin-sim: plays a flowmeter on a pseudo-terminal, for trying the program without an
// instrument. Prints the device to open as one line once it serves, then serves until it
// is told to stop.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "sim/boot_code_image.h"
#include "sim/pty_simulator.h"

namespace {

constexpr const char* kUsage =
    "Usage: quorin-sim [options]\n"
    "Plays a QuorinLink flowmeter (application firmware) on a pseudo-terminal.\n"
    "Prints the device path of the pseudo-terminal on one line when it is ready, then\n"
    "serves until SIGINT or SIGTERM (with --stdin also until standard input ends).\n"
    "SIGUSR1 swaps the module: the next serial number, as a new module at the port.\n"
    "\n"
    "  --address N        instrument address, 1 to 126 (default 1; 127 is always answered)\n"
    "  --baud N           reply pacing in baud, 10 bits a byte (default 19200; 0: none)\n"
    "  --generation N     data-file version the unit information reports (default 2)\n"
    "  --firmware Y.MMDD  firmware date, e.g. 2010.0401 (the default)\n"
    "  --serial HEX       serial number (default 12345)\n"
    "  --old-unit-info T  answer the older 48-byte unit information with tag T (QRNE, ORUN)\n"
    "  --blackout MS      how long a restart keeps the instrument silent (default 500)\n"
    "  --link PATH        also make a symbolic link to the device at PATH\n"
    "  --stdin            stop also when standard input reaches its end\n"
    "  --write-boot-template PATH  write the code file template of the simulator's boot\n"
    "                     code (scrambled with the default key) to PATH and end\n"
    "  -h, --help         show this text\n";

struct Options {
  sim::InstrumentConfig instrument;
  sim::SimulatorOptions simulator;
  bool stopOnStdinEnd = false;
  std::string bootTemplate;
};

template <typename T>
std::optional<T> Number(std::string_view text, int base = 10) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "2010.0401" -> year 2010, month-day 401.
bool ParseFirmware(std::string_view text, sim::UnitInfoConfig& unit) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || text.size() - dot - 1 != 4) return false;
  const auto year = Number<std::uint16_t>(text.substr(0, dot));
  const auto monthDay = Number<std::uint16_t>(text.substr(dot + 1));
  if (!year || !monthDay || *monthDay / 100 < 1 || *monthDay / 100 > 12 || *monthDay % 100 < 1 ||
      *monthDay % 100 > 31)
    return false;
  unit.firmwareYear = *year;
  unit.firmwareMonthDay = *monthDay;
  return true;
}

// Fills `options`; an error text, or empty on success.
std::string ParseArguments(int argc, char** argv, Options& options, bool& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      help = true;
      return {};
    }
    if (arg == "--stdin") {
      options.stopOnStdinEnd = true;
      continue;
    }
    if (i + 1 >= argc) return "missing value after " + std::string(arg);
    const std::string_view value = argv[++i];
    sim::UnitInfoConfig& unit = options.instrument.unit;
    bool ok = true;
    if (arg == "--address") {
      const auto n = Number<unsigned>(value);
      ok = n && *n >= 1 && *n <= 126;
      if (ok) options.instrument.address = static_cast<std::uint8_t>(*n);
    } else if (arg == "--baud") {
      const auto n = Number<std::uint32_t>(value);
      ok = n && *n <= 4'000'000;
      if (ok) options.simulator.baudRate = *n;
    } else if (arg == "--generation") {
      const auto n = Number<std::uint16_t>(value);
      ok = n.has_value();
      if (ok) unit.generation = *n;
    } else if (arg == "--firmware") {
      ok = ParseFirmware(value, unit);
    } else if (arg == "--serial") {
      const auto n = Number<std::uint32_t>(value, 16);
      ok = n.has_value();
      if (ok) unit.SetSerialNumber(*n);
    } else if (arg == "--old-unit-info") {
      ok = value == "QRNE" || value == "ORUN";
      unit.form = value == "ORUN" ? sim::UnitInfoForm::Old48Orun : sim::UnitInfoForm::Old48Qrne;
    } else if (arg == "--blackout") {
      const auto n = Number<unsigned>(value);
      ok = n && *n <= 60'000;
      if (ok) options.simulator.restartBlackoutMicros = std::int64_t{*n} * 1000;
    } else if (arg == "--write-boot-template") {
      options.bootTemplate = std::string(value);
    } else if (arg == "--link") {
      options.simulator.linkPath = std::string(value);
    } else {
      return "unknown option " + std::string(arg);
    }
    if (!ok) return "bad value for " + std::string(arg) + ": " + std::string(value);
  }
  return {};
}

// Blocks until SIGINT, SIGTERM or (when asked) the end of standard input; SIGUSR1 swaps
// the module on the way.
void WaitForStop(int signals, bool watchStdin, sim::PtySimulator& simulator) {
  for (;;) {
    pollfd fds[2] = {{signals, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(fds, watchStdin ? 2 : 1, -1) < 0) continue;
    if (fds[0].revents) {
      signalfd_siginfo info{};
      if (::read(signals, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
      if (info.ssi_signo != SIGUSR1) return;
      sim::Instrument& instrument = simulator.instrument();
      instrument.SwapModule(instrument.Unit().SerialNumber() + 1, platform::Now());
      continue;
    }
    if (watchStdin && fds[1].revents) {
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  if (const std::string error = ParseArguments(argc, argv, options, help); !error.empty()) {
    std::cerr << "quorin-sim: " << error << "\n" << kUsage;
    return 2;
  }
  if (help) {
    std::cout << kUsage;
    return 0;
  }
  if (!options.bootTemplate.empty()) {
    try {
      sim::WriteBootTemplate(options.bootTemplate,
                             codefile::MakeScrambleKey(codefile::kDefaultKey));
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "quorin-sim: " << e.what() << "\n";
      return 1;
    }
  }

  // Blocked before the serving thread starts, so that only signalfd sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  const int signals = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (signals < 0) {
    std::perror("quorin-sim: signalfd");
    return 1;
  }

  try {
    sim::PtySimulator simulator(options.instrument, options.simulator);
    std::cout << simulator.DevicePath() << std::endl;  // the ready line
    WaitForStop(signals, options.stopOnStdinEnd, simulator);
    simulator.Stop();
  } catch (const std::exception& e) {
    std::cerr << "quorin-sim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
