// A prompt service for tests: answers from a script and records every box it was asked
// to show, so a test can check the text, type and order of the questions.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "toolkit/prompt.h"

class ScriptedPrompt : public IPromptService {
 public:
  // `otherwise` answers every box the script has no answer left for.
  explicit ScriptedPrompt(int otherwise = IDOK);

  // Appends answers, used in order.
  void Answer(std::initializer_list<int> answers);

  int Show(const PromptRequest& request) override;

  std::vector<PromptRequest> Asked() const;
  std::size_t AskedCount() const;
  // Answers left unused.
  std::size_t Unused() const;

 private:
  mutable std::mutex mutex_;
  std::deque<int> answers_;
  int otherwise_;
  std::vector<PromptRequest> asked_;
};
