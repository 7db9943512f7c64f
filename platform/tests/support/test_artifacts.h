// Where tests leave pictures and other files for a person to look at: the build's
// artifacts/ folder (build/artifacts), never the source tree or the current folder.
#pragma once

#include <filesystem>
#include <string>

#ifndef QUORIN_TEST_ARTIFACT_DIR
#error "QUORIN_TEST_ARTIFACT_DIR is set by quorin_add_tests"
#endif

// The path of `name` in the artifacts folder, which is created when missing.
inline std::filesystem::path TestArtifactPath(const std::string& name) {
  const std::filesystem::path dir(QUORIN_TEST_ARTIFACT_DIR);
  std::filesystem::create_directories(dir);
  return dir / name;
}
