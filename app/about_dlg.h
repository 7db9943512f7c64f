// The about box: the branding picture with the program's version, and OK. The box grows or
// shrinks to fit the picture.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QRect>

class CAboutDlg : public QDialog {
 public:
  static constexpr int kPictureFrameId = 2337;

  // With the program's branding picture unless another is given.
  explicit CAboutDlg(QWidget* parent = nullptr, QPixmap picture = {});

  // Where the picture is drawn, in the box's coordinates.
  QRect PictureRect() const { return pictureRect_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
  QRect pictureRect_;
};
