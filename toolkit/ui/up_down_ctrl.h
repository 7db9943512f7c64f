// CUpDownCtrl: the pair of small arrow buttons placed right after a numeric edit box. It
// only reports steps; what a step does to the edit is up to its owner (CZmSpinHelper).
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QToolButton;

class CUpDownCtrl : public QWidget {
  Q_OBJECT

 public:
  explicit CUpDownCtrl(QWidget* parent = nullptr);

  // The edit box the control belongs to: its Up and Down keys step as the arrows do.
  void SetBuddy(QWidget* edit);
  QWidget* Buddy() const { return buddy_; }

  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

  // Steps for an arrow held for `heldMs` milliseconds: 1, after 2 s 5, after 5 s 20.
  static int AcceleratedSteps(qint64 heldMs);

 signals:
  // One step request with the Win32 up-down sign: the up arrow gives a negative delta.
  void deltaPos(int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnArrow(int direction);

  QToolButton* up_;
  QToolButton* down_;
  QPointer<QWidget> buddy_;
  QElapsedTimer held_;
};
