#include "app/qt_ui_dispatcher.h"

#include <QCoreApplication>
#include <QThread>

bool QtUiDispatcher::Post(UiCall call) {
  // Under the lock, so that Close() cannot end the application between check and post.
  std::lock_guard lock(mutex_);
  QCoreApplication* application = QCoreApplication::instance();
  if (closed_ || application == nullptr) return false;
  return QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

bool QtUiDispatcher::IsDispatchThread() const {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

void QtUiDispatcher::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}
