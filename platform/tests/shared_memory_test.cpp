/*
 * Checks named shared memory between real processes, with a forked child as the second holder of a
 * block. The parent creates or opens a block by name, the child maps the same name and stays
 * alive, and the tests then watch what is left as one side closes or is killed. The order of
 * closing and killing matters, because a block is expected to last just as long as somebody holds
 * it.
 */
#include "platform/shared_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/child_process.h"

namespace {

double ReadDouble(const void* p) {
  double d;
  std::memcpy(&d, p, sizeof d);
  return d;
}

void WriteDouble(void* p, double d) { std::memcpy(p, &d, sizeof d); }

class SharedMemoryTest : public ::testing::Test {
 protected:
  // Built before the fork, so the child, which uses it by reference, has the parent's process id
  // in the name and finds the same block.
  const std::string name_ =
      "{6008977D-C9D5-4974-B0B5-8E80D81A5AAF}-test-" + std::to_string(::getpid());
};

TEST_F(SharedMemoryTest, AnotherProcessReadsTheBlockWhileAHolderLives) {
  platform::SharedMemory marker;
  ASSERT_EQ(marker.Create(name_, 8), ERROR_SUCCESS);
  EXPECT_EQ(ReadDouble(marker.Data()), 0.0) << "a new block starts cleared";
  WriteDouble(marker.Data(), 1234.0);

  struct stat st {};
  ASSERT_EQ(::stat(("/dev/shm/" + name_ + "." + std::to_string(::geteuid())).c_str(), &st), 0)
      << "the name carries the user's id";
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  platform_test::HoldingChild reader([&] {
    static platform::SharedMemory view;  // held until the child is killed
    return view.Open(name_, 8) == ERROR_SUCCESS && ReadDouble(view.Data()) == 1234.0;
  });
  EXPECT_TRUE(reader.Ready()) << "the child must see 1234.0";

  // As with a Win32 mapping, the name outlives its creator while another process holds it.
  marker.Close();
  platform::SharedMemory again;
  ASSERT_EQ(again.Open(name_, 8), ERROR_SUCCESS);
  EXPECT_EQ(ReadDouble(again.Data()), 1234.0);
  // Leaves the child as the sole holder, so that its death decides whether the name survives.
  again.Close();

  reader.Kill();  // the last holder dies without closing
  platform::SharedMemory after;
  EXPECT_EQ(after.Open(name_, 8), ERROR_FILE_NOT_FOUND) << "a block nobody holds is gone";
  EXPECT_FALSE(after.IsOpen());
}

TEST_F(SharedMemoryTest, ABlockLeftByACrashIsTakenOverAsNew) {
  platform_test::HoldingChild crashed([&] {
    // Static, because a local would be destroyed when the body returns, before the child goes to
    // sleep.
    static platform::SharedMemory block;
    if (block.Create(name_, 8) != ERROR_SUCCESS) return false;
    WriteDouble(block.Data(), 99.0);
    return true;
  });
  ASSERT_TRUE(crashed.Ready());
  platform::SharedMemory live;
  // This error code still comes with a usable mapping, which the next check reads.
  EXPECT_EQ(live.Create(name_, 8), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadDouble(live.Data()), 99.0) << "both holders map the same bytes";
  live.Close();

  crashed.Kill();
  platform::SharedMemory fresh;
  EXPECT_EQ(fresh.Create(name_, 8), ERROR_SUCCESS);
  EXPECT_EQ(ReadDouble(fresh.Data()), 0.0);
  fresh.Close();
  EXPECT_EQ(platform::SharedMemory().Open(name_, 8), ERROR_FILE_NOT_FOUND);
}

TEST_F(SharedMemoryTest, SizesAndNamesAreChecked) {
  platform::SharedMemory block;
  EXPECT_EQ(block.Create(name_, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(block.Create("", 8), ERROR_INVALID_NAME);
  // A slash inside the name becomes an underscore; the leading slash and the user id are added
  // around it.
  EXPECT_EQ(platform::SharedMemory::ObjectName("a/b"), "/a_b." + std::to_string(::geteuid()));
  ASSERT_EQ(block.Create(name_, 8), ERROR_SUCCESS);

  // Mapping more than the block holds would fault on access: refused instead.
  platform::SharedMemory larger;
  EXPECT_EQ(larger.Open(name_, 4096), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(larger.Create(name_, 4096), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(larger.IsOpen());
  platform::SharedMemory smaller;
  // Asking for 4 of the 8 bytes is allowed, and Size() then gives the requested 4.
  ASSERT_EQ(smaller.Open(name_, 4, platform::SharedMemory::Access::kWritable), ERROR_SUCCESS);
  EXPECT_EQ(smaller.Size(), 4u);
}

}  // namespace
