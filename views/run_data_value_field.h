// One value of the run-data view: a sunken, selectable label whose text changes with every
// run-data reply. A selectable label measures its text through a whole text document, and
// every new text asks the layout for its size again; this one measures the width of its
// text alone, so a new value costs the layout next to nothing. It still grows when a text
// is wider than it. It also draws its text as a plain label does while nothing in it is
// selected: a selectable label lays its document out again on the first paint after each
// new text.
#pragma once

#include <QLabel>

class CRunDataValueField : public QLabel {
 public:
  explicit CRunDataValueField(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What a label of this font and frame adds around its text, measured once per font.
  void Measure() const;

  mutable bool measured_ = false;
  mutable int padding_ = 0;
  mutable int height_ = 0;
};
