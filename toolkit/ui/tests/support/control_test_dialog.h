// What the control tests share: the Qt application (offscreen, set by the test
// environment), a shown and active window so that focus checks see what an operator
// would, and input sent straight to a widget.
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

// The application lives from before the first test to after the last one and is
// destroyed before the process exits: the input devices that key and mouse events create
// belong to it, and destroying them while the process's statics go away crashes.
class ControlTestEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "control_test";
    static char* argv[] = {name, nullptr};
    application_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete application_;
    application_ = nullptr;
  }

 private:
  QApplication* application_ = nullptr;
};

inline testing::Environment* const kControlTestEnvironment =
    testing::AddGlobalTestEnvironment(new ControlTestEnvironment);

inline void ShowActive(QWidget& window) {
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  (void)QTest::qWaitForWindowActive(&window, 2000);
}

// Input sent straight to a widget.
inline void SendKey(QWidget* widget, int key, const QString& text = QString(),
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(widget, &release);
}

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint position,
                      Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, QPointF(position), widget->mapToGlobal(QPointF(position)), button, held,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}
