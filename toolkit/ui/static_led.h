// CStaticLed: the small round indicator of the run-data strip. Its owner drives it only
// through its text: the first character picks the colour ('1' red, '0' green, anything
// else grey) and the text from the third character on is its tool-tip, so "1;Out 1 on"
// shows a red LED with the tool-tip "Out 1 on".
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class CStaticLed : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText)

 public:
  // The window class name dialog definitions create it by (control_class_registry.h).
  static constexpr const char* kClassName = "StaticLed";

  explicit CStaticLed(QWidget* parent = nullptr);

  // Sets state and tool-tip from the text and keeps the text, so that setting the same
  // text again changes nothing. An empty text makes the LED grey with an empty tool-tip.
  void setText(const QString& text);
  QString text() const { return text_; }

  // The first character of the last text (0 for an empty text); -1 before any text.
  int State() const { return state_; }
  // The colour of the state.
  QColor Colour() const;
  static QColor ColourOf(int state);

  // The square the circle fills: the client rectangle cut to its height at the left edge
  // when it is wider than high, else centred vertically.
  static QRect CircleRect(const QRect& client);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  int state_ = -1;
};
