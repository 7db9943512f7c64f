// The splash screen: the branding picture, shown while the main frame is created, for
// three seconds or until it is clicked or a message box is shown. The main window stays
// hidden while it is up.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>

class CSplashScreen : public QWidget {
 public:
  // Sized to the picture, centred on the screen, above other windows when `topmost`.
  CSplashScreen(QWidget* owner, bool topmost, const QPixmap& picture,
                std::chrono::milliseconds interval);
  // Releases the mouse and shows the owner again.
  ~CSplashScreen() override;

  QWidget* Owner() const { return owner_; }
  // The time left to the current close (the timer's interval).
  int CloseInterval() const { return timer_.interval(); }

  static constexpr std::chrono::milliseconds kClickInterval{100};

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPointer<QWidget> owner_;
  QPixmap picture_;
  QTimer timer_;
};

// Shows the splash screen over `owner` unless one is shown: hides the owner and lets
// pending events run. Above other windows unless Shift is held.
void ShowSplashScreen(QWidget* owner);

// Destroys the splash screen if one is shown; the owner reappears.
void CloseSplashScreen();

// The splash screen shown now, or null.
CSplashScreen* GetSplashScreen();

// How long a splash screen stays (3000 ms unless changed, e.g. by a test).
void SetSplashScreenInterval(std::chrono::milliseconds interval);
