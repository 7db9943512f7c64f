/*
 * Keeps the folder in a function-local static, so the first ScratchDir call creates it and static
 * destruction at normal exit removes it with its contents.
 */
#include "support/scratch_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

#include "support/fuzz_check.h"

namespace fuzz {

namespace {

std::filesystem::path MakeScratchDir() {
  std::error_code ec;
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK | X_OK) != 0)
    base = std::filesystem::temp_directory_path();
  std::string pattern = (base / "quorin-fuzz-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern must be writable and afterwards holds the real
  // name.
  FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
  return pattern;
}

struct ScratchFolder {
  std::filesystem::path path = MakeScratchDir();
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::filesystem::path& ScratchDir() {
  static ScratchFolder folder;
  return folder.path;
}

std::filesystem::path WriteScratchFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::filesystem::path path = ScratchDir() / std::string(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffer, so a write that fails late still shows in good().
  out.close();
  FUZZ_CHECK(out.good());
  return path;
}

}  // namespace fuzz
