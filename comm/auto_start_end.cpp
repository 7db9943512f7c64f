#include "comm/auto_start_end.h"

#include <mutex>
#include <vector>

namespace {

std::mutex& ListMutex() {
  static std::mutex mutex;
  return mutex;
}

CAutoStartEnd*& Head() {
  static CAutoStartEnd* head = nullptr;
  return head;
}

}  // namespace

CAutoStartEnd::CAutoStartEnd() {
  std::lock_guard lock(ListMutex());
  next_ = Head();
  Head() = this;
}

CAutoStartEnd::~CAutoStartEnd() {
  std::lock_guard lock(ListMutex());
  for (CAutoStartEnd** link = &Head(); *link; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
}

void CAutoStartEnd::StartAll() {
  std::vector<CAutoStartEnd*> objects;
  {
    std::lock_guard lock(ListMutex());
    for (CAutoStartEnd* object = Head(); object; object = object->next_) objects.push_back(object);
  }
  for (CAutoStartEnd* object : objects) object->Start();
}

void CAutoStartEnd::EndAll() {
  std::vector<CAutoStartEnd*> objects;
  {
    std::lock_guard lock(ListMutex());
    for (CAutoStartEnd* object = Head(); object; object = object->next_) objects.push_back(object);
  }
  for (CAutoStartEnd* object : objects) object->End();
}
