// A program that makes an exception logger and then fails as told:
//   zmutil_crash_child <log file> <null|abort|divide|exit> [flags]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zmutil/obj_exception_logger.h"

namespace {
volatile int g_zero = 0;
int* volatile g_null = nullptr;
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  auto* logger = new zmutil::CObjExceptionLogger();
  if (argc > 3) logger->SetFlags(static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0)));
  if (logger->SetLogFile(argv[1]) != S_OK) return 3;
  const char* mode = argv[2];
  if (std::strcmp(mode, "null") == 0) return *g_null;
  if (std::strcmp(mode, "abort") == 0) std::abort();
  if (std::strcmp(mode, "divide") == 0) return 10 / g_zero;
  logger->Release();
  return 0;
}
