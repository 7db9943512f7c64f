#include "platform/message_queue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>

namespace {

class MessageQueueTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::MessageQueue::Remove(name_); }
  const std::string name_ = "QuorinLinkMQRX-test-" + std::to_string(::getpid());
};

TEST_F(MessageQueueTest, OnlyTheOwnerMayUseTheQueue) {
  platform::MessageQueue server(name_);
  ASSERT_TRUE(server.Create(4008, 1)) << server.LastError();
  struct stat st {};
  ASSERT_EQ(::stat(("/dev/shm/" + name_).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(MessageQueueTest, MessagesPassWithTheirSize) {
  platform::MessageQueue server(name_);
  ASSERT_TRUE(server.Create(4008, 1));
  platform::MessageQueue client(name_);
  ASSERT_TRUE(client.Open()) << client.LastError();
  EXPECT_EQ(client.MaxMessageSize(), 4008u);

  const std::array<std::uint8_t, 11> request{0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
  ASSERT_TRUE(client.Send(request.data(), request.size(), 500));
  std::array<std::uint8_t, 4008> buffer{};
  ASSERT_EQ(server.Receive(buffer.data(), buffer.size(), 500), request.size());
  EXPECT_TRUE(std::equal(request.begin(), request.end(), buffer.begin()));
  ASSERT_TRUE(client.Send(request.data(), 0, 0)) << "an empty message is a message";
  EXPECT_EQ(server.Receive(buffer.data(), buffer.size(), 0), 0u);
}

TEST_F(MessageQueueTest, TimeOutsAndLimits) {
  using Clock = std::chrono::steady_clock;
  platform::MessageQueue queue(name_);
  ASSERT_TRUE(queue.Create(16, 1));
  std::array<char, 16> buffer{};

  auto start = Clock::now();
  EXPECT_EQ(queue.Receive(buffer.data(), buffer.size(), 100), 0u);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90)) << "returned before its time-out";

  ASSERT_TRUE(queue.Send("one", 3, 100));
  start = Clock::now();
  EXPECT_FALSE(queue.Send("two", 3, 100)) << "a full queue must time out";
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));

  std::array<char, 17> tooLarge{};
  EXPECT_FALSE(queue.Send(tooLarge.data(), tooLarge.size(), 100));
  std::array<char, 8> tooSmall{};
  EXPECT_EQ(queue.Receive(tooSmall.data(), tooSmall.size(), 100), 0u);
  EXPECT_EQ(queue.Receive(buffer.data(), buffer.size(), 100), 3u) << "the message must survive";
}

TEST_F(MessageQueueTest, CreateReplacesAStaleQueue) {
  {
    platform::MessageQueue old(name_);
    ASSERT_TRUE(old.Create(16, 1));
    ASSERT_TRUE(old.Send("stale", 5, 100));
  }
  platform::MessageQueue queue(name_);
  ASSERT_TRUE(queue.Create(32, 1));
  EXPECT_EQ(queue.MaxMessageSize(), 32u);
  std::array<char, 32> buffer{};
  EXPECT_EQ(queue.Receive(buffer.data(), buffer.size(), 50), 0u);

  EXPECT_TRUE(platform::MessageQueue::Remove(name_));
  EXPECT_FALSE(platform::MessageQueue::Remove(name_));
  platform::MessageQueue absent(name_);
  EXPECT_FALSE(absent.Open());
  EXPECT_FALSE(absent.LastError().empty());
  EXPECT_FALSE(platform::MessageQueue("").Create(16, 1));
}

}  // namespace
