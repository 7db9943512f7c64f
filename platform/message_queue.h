// A named inter-process message queue over boost.interprocess, created with owner-only
// permissions so that only the same user's processes can send or receive. The queue
// object lives in /dev/shm under its name until someone removes it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class MessageQueue {
 public:
  explicit MessageQueue(std::string_view name);
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Removes any queue of this name, then creates an empty one (mode 0600). False, with the
  // reason in LastError(), when the name is invalid or the queue cannot be made.
  bool Create(std::size_t maxMessageSize, std::size_t maxMessages);
  // Opens the queue that another process created; false when there is none.
  bool Open();
  // Lets go of the queue here; it stays for the other side until Remove.
  void Close();
  bool IsOpen() const { return queue_ != nullptr; }
  // Removes the named queue; false when there was none.
  static bool Remove(std::string_view name);

  // A time-out of 0 or less blocks until there is room; otherwise waits at most that many
  // milliseconds. True when the message went in; false on a time-out, a message larger
  // than the queue's message size or a closed queue.
  bool Send(const void* data, std::size_t size, int timeoutMs);
  // A time-out above 0 waits at most that many milliseconds and gives 0 when nothing came;
  // otherwise blocks. The received size; 0 also when the buffer is smaller than the
  // queue's message size (boost refuses it) or the queue is closed.
  std::size_t Receive(void* buffer, std::size_t size, int timeoutMs);

  std::size_t MaxMessageSize() const;
  const std::string& Name() const { return name_; }
  const std::string& LastError() const { return error_; }

 private:
  struct Queue;  // boost::interprocess::message_queue, kept out of this header

  std::string name_;  // the name as boost takes it; empty when invalid
  std::unique_ptr<Queue> queue_;
  std::string error_;
};

}  // namespace platform
