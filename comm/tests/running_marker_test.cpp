/*
 * Checks a small named shared memory block that holds one double: another opener can read it while
 * the creator lives, and the name vanishes with the last holder.
 */
#include "comm/running_marker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

// The process id keeps test runs at the same time from sharing a name.
std::string TestName() {
  return std::string(kRunningMarkerName) + "-test-" + std::to_string(::getpid());
}

TEST(RunningMarkerTest, OthersReadTheValueWhileTheMarkerLives) {
  const std::string name = TestName();
  {
    std::unique_ptr<CNamedSharedMemory> marker = CreateRunningMarker(name);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->Size(), 8u);
    EXPECT_EQ(marker->Name(), name);

    // The reader sits in the inner block too, so both holders are gone before the name is tried
    // again.
    platform::SharedMemory reader;
    ASSERT_EQ(reader.Open(name, kRunningMarkerBytes), ERROR_SUCCESS);
    const auto* bytes = static_cast<const std::uint8_t*>(reader.Data());
    // 1234.0 as an IEEE 754 double, little-endian.
    const std::uint8_t expected[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x93, 0x40};
    EXPECT_TRUE(std::equal(bytes, bytes + 8, expected));
    EXPECT_EQ(ReadRunningMarkerValue(bytes), 1234.0);
  }
  platform::SharedMemory after;
  EXPECT_EQ(after.Open(name, kRunningMarkerBytes), ERROR_FILE_NOT_FOUND)
      << "the name goes with its last holder";
}

TEST(RunningMarkerTest, AMarkerThatCannotBeMadeIsNone) {
  // Failure is reported by an empty pointer, not by an exception.
  EXPECT_FALSE(CreateRunningMarker(".."));
  EXPECT_FALSE(CreateRunningMarker(std::string(240, 'm')));
  CNamedSharedMemory none;
  EXPECT_EQ(none.Data(), nullptr);
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_FALSE(none.Create(""));
}

}  // namespace
