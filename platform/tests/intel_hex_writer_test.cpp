#include "platform/intel_hex_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

// A write reports what became of the file: written whole, or refused with the old one kept.
TEST(IntelHexWriter, WriteReportsAFailureAndKeepsTheOldFile) {
  TempDir tmp;
  const std::vector<platform::HexSegment> segments = {{0x1000, {0x01, 0x02, 0x03}}};
  const platform::IntelHexWriter writer;
  const fs::path target = tmp.path() / "clone.hex";
  ASSERT_TRUE(writer.Write(target, segments));
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(target, text));
  EXPECT_EQ(text, writer.Format(segments));
  EXPECT_NE(text.find(":00000001FF"), std::string::npos);

  EXPECT_FALSE(writer.Write(tmp.path() / "no-such-folder" / "clone.hex", segments));
  fs::create_directory(tmp.path() / "taken");  // a folder where the file should go
  EXPECT_FALSE(writer.Write(tmp.path() / "taken", segments));
  EXPECT_TRUE(fs::is_directory(tmp.path() / "taken"));
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 2)
      << "no temporary left";
}
