// The progress window a loader dialog embeds: bar, percentage, coloured status line and a
// Cancel button. Every call first lets the application handle its waiting events, which
// keeps the dialogs alive during a load and lets Cancel be pressed.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace loader {

class CProgressDialogChild : public QWidget {
  Q_OBJECT

 public:
  explicit CProgressDialogChild(QWidget* parent);

  void SetStatus(const std::string& text, std::int32_t colour);  // colour -1: none
  void SetRange(int lower, int upper);
  void SetPos(int position);
  void StepIt();
  void SetMarquee(bool on);
  void EnableCancel(bool on);
  // True once when Cancel was pressed since the last call.
  bool CheckCancel();

  QString PercentText() const;
  QString StatusText() const;
  bool CancelEnabled() const;
  void PressCancel() { cancelRequested_ = true; }

 private:
  void Pump();
  void UpdatePercent();

  QProgressBar* bar_;
  QLabel* percent_;
  QLabel* status_;
  QPushButton* cancel_;
  int lower_ = 0;
  int upper_ = 100;
  int position_ = 0;
  bool cancelRequested_ = false;
};

}  // namespace loader
