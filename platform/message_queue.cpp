#include "platform/message_queue.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/interprocess/permissions.hpp>

#include <exception>

#include "platform/named_object.h"

namespace bip = boost::interprocess;

namespace platform {

struct MessageQueue::Queue {
  template <typename... Args>
  explicit Queue(Args&&... args) : mq(std::forward<Args>(args)...) {}
  bip::message_queue mq;
};

namespace {

boost::posix_time::ptime Deadline(int timeoutMs) {
  // boost measures its time-outs against the universal clock.
  return boost::posix_time::microsec_clock::universal_time() +
         boost::posix_time::milliseconds(timeoutMs);
}

}  // namespace

MessageQueue::MessageQueue(std::string_view name) : name_(ObjectNameComponent(name)) {}

MessageQueue::~MessageQueue() = default;

bool MessageQueue::Create(std::size_t maxMessageSize, std::size_t maxMessages) {
  Close();
  if (name_.empty()) {
    error_ = "invalid queue name";
    return false;
  }
  try {
    bip::message_queue::remove(name_.c_str());
    queue_ = std::make_unique<Queue>(bip::create_only, name_.c_str(), maxMessages, maxMessageSize,
                                     bip::permissions(0600));
    error_.clear();
    return true;
  } catch (const std::exception& e) {
    error_ = e.what();
    return false;
  }
}

bool MessageQueue::Open() {
  Close();
  if (name_.empty()) {
    error_ = "invalid queue name";
    return false;
  }
  try {
    queue_ = std::make_unique<Queue>(bip::open_only, name_.c_str());
    error_.clear();
    return true;
  } catch (const std::exception& e) {
    error_ = e.what();
    return false;
  }
}

void MessageQueue::Close() { queue_.reset(); }

bool MessageQueue::Remove(std::string_view name) {
  std::string component = ObjectNameComponent(name);
  return !component.empty() && bip::message_queue::remove(component.c_str());
}

bool MessageQueue::Send(const void* data, std::size_t size, int timeoutMs) {
  if (!queue_) return false;
  try {
    if (timeoutMs <= 0) {
      queue_->mq.send(data, size, 0);
      return true;
    }
    return queue_->mq.timed_send(data, size, 0, Deadline(timeoutMs));
  } catch (const std::exception&) {
    return false;  // larger than the queue's message size
  }
}

std::size_t MessageQueue::Receive(void* buffer, std::size_t size, int timeoutMs) {
  if (!queue_) return 0;
  bip::message_queue::size_type received = 0;
  unsigned int priority = 0;
  try {
    if (timeoutMs > 0) {
      if (!queue_->mq.timed_receive(buffer, size, received, priority, Deadline(timeoutMs)))
        return 0;
    } else {
      queue_->mq.receive(buffer, size, received, priority);
    }
    return received;
  } catch (const std::exception&) {
    return 0;  // buffer smaller than the queue's message size
  }
}

std::size_t MessageQueue::MaxMessageSize() const {
  return queue_ ? queue_->mq.get_max_msg_size() : 0;
}

}  // namespace platform
