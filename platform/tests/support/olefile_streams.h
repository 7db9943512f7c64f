// The streams an independent compound-file reader (python3-olefile) finds in a file, for
// tests that check what our writers produce.
#pragma once

#include <stdio.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// The stream paths, "/" within a path and one blank between paths, as one line; nothing
// when python3-olefile is not installed or cannot read the file.
inline std::optional<std::string> OlefileStreams(const std::filesystem::path& file) {
  if (std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") != 0) return std::nullopt;
  const std::string command =
      "/usr/bin/python3 -c 'import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
      "print(\" \".join(\"/\".join(p) for p in o.listdir()))' '" +
      file.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  char line[1024] = {};
  const char* got = std::fgets(line, sizeof line, pipe);
  if (::pclose(pipe) != 0 || !got) return std::nullopt;
  std::string text(line);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}
