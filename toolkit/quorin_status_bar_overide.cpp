#include "toolkit/quorin_status_bar_overide.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct OverrideStack {
  std::mutex mutex;
  std::vector<CQuorinStatusBarOveride*> entries;  // the top is the last
};

OverrideStack& Stack() {
  static OverrideStack stack;
  return stack;
}

}  // namespace

CQuorinStatusBarOveride::CQuorinStatusBarOveride(std::string text) : text_(std::move(text)) {
  OverrideStack& stack = Stack();
  std::lock_guard lock(stack.mutex);
  stack.entries.push_back(this);
}

CQuorinStatusBarOveride::~CQuorinStatusBarOveride() {
  // Each removes itself, so that one ending out of order never takes another's place.
  OverrideStack& stack = Stack();
  std::lock_guard lock(stack.mutex);
  std::erase(stack.entries, this);
}

void CQuorinStatusBarOveride::SetText(std::string text) {
  std::lock_guard lock(Stack().mutex);
  text_ = std::move(text);
}

std::string CQuorinStatusBarOveride::Text() const {
  std::lock_guard lock(Stack().mutex);
  return text_;
}

std::optional<std::string> StatusBarOverrideText() {
  OverrideStack& stack = Stack();
  std::lock_guard lock(stack.mutex);
  if (stack.entries.empty()) return std::nullopt;
  return stack.entries.back()->text_;
}
