// Answers the operator asked the program to remember ("Don't ask me again"), one per
// question name, in the per-user settings store (the key XMessageBox below the program's
// settings key). A remembered question is not shown again.
#pragma once

#include <optional>
#include <string>

class CDontAskAgain {
 public:
  static constexpr const char* kKeyPath = "Software\\Lumaric\\QuorinLink\\XMessageBox";

  explicit CDontAskAgain(std::string name) : name_(std::move(name)) {}

  // The button id remembered, or nothing.
  std::optional<int> RememberedAnswer() const;
  // False when the settings store could not be written.
  bool Remember(int answer);
  bool Forget();

  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};
