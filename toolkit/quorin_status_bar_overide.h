// CQuorinStatusBarOveride: while one lives, the status bar's overall-state pane shows its
// text on green in place of the instrument's state (the Kavix initialisation shows its
// progress this way). The most recently made living one wins.
#pragma once

#include <optional>
#include <string>

// The text of the most recently made living override; nothing while none lives. Any thread.
std::optional<std::string> StatusBarOverrideText();

class CQuorinStatusBarOveride {
 public:
  explicit CQuorinStatusBarOveride(std::string text = {});
  virtual ~CQuorinStatusBarOveride();
  CQuorinStatusBarOveride(const CQuorinStatusBarOveride&) = delete;
  CQuorinStatusBarOveride& operator=(const CQuorinStatusBarOveride&) = delete;

  void SetText(std::string text);
  std::string Text() const;

 private:
  friend std::optional<std::string> StatusBarOverrideText();

  std::string text_;
};
