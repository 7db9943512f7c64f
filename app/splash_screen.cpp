#include "app/splash_screen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "app/branding_picture.h"
#include "app/program_resources.h"
#include "config/config_file_dialogs.h"

namespace {

// The size of a splash screen without a picture.
constexpr QSize kFallbackSize(400, 250);

QPointer<CSplashScreen>& Current() {
  static QPointer<CSplashScreen> splash;
  return splash;
}

std::chrono::milliseconds& Interval() {
  static std::chrono::milliseconds interval{3000};
  return interval;
}

}  // namespace

CSplashScreen::CSplashScreen(QWidget* owner, bool topmost, const QPixmap& picture,
                             std::chrono::milliseconds interval)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint |
                           (topmost ? Qt::WindowStaysOnTopHint : Qt::WindowFlags())),
      owner_(owner),
      picture_(picture) {
  // The picture covers every pixel: no background to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFixedSize(picture_.isNull() ? kFallbackSize : picture_.deviceIndependentSize().toSize());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  timer_.setSingleShot(true);
  // Queued, so that the splash is never destroyed inside its own timer's signal.
  connect(
      &timer_, &QTimer::timeout, this, [] { CloseSplashScreen(); }, Qt::QueuedConnection);
  timer_.start(interval);
}

CSplashScreen::~CSplashScreen() {
  if (QWidget::mouseGrabber() == this) releaseMouse();
  hide();
  if (owner_) {
    owner_->show();
    owner_->update();
  }
}

void CSplashScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture_.isNull()) painter.fillRect(rect(), palette().window());
  DrawBrandingPicture(painter, rect(), picture_);
}

void CSplashScreen::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) timer_.start(kClickInterval);
}

void ShowSplashScreen(QWidget* owner) {
  if (Current()) return;
  const bool topmost = !HeldKeys().shift;
  auto* splash =
      new CSplashScreen(owner, topmost, LoadProgramPicture(kBrandingPictureId), Interval());
  Current() = splash;
  splash->show();
  splash->update();
  // Platforms without a pointer (offscreen) cannot grab it.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) splash->grabMouse();
  if (owner) owner->hide();
  QCoreApplication::processEvents();
}

void CloseSplashScreen() {
  // Cleared first: the owner's reappearance may itself lead to a message box.
  CSplashScreen* splash = Current().data();
  Current() = nullptr;
  delete splash;
}

CSplashScreen* GetSplashScreen() { return Current().data(); }

void SetSplashScreenInterval(std::chrono::milliseconds interval) { Interval() = interval; }
