#include "toolkit/scripted_prompt.h"

ScriptedPrompt::ScriptedPrompt(int otherwise) : otherwise_(otherwise) {}

void ScriptedPrompt::Answer(std::initializer_list<int> answers) {
  std::lock_guard lock(mutex_);
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

int ScriptedPrompt::Show(const PromptRequest& request) {
  std::lock_guard lock(mutex_);
  asked_.push_back(request);
  if (answers_.empty()) return otherwise_;
  int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::vector<PromptRequest> ScriptedPrompt::Asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

std::size_t ScriptedPrompt::AskedCount() const {
  std::lock_guard lock(mutex_);
  return asked_.size();
}

std::size_t ScriptedPrompt::Unused() const {
  std::lock_guard lock(mutex_);
  return answers_.size();
}
