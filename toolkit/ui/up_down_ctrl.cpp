#include "toolkit/ui/up_down_ctrl.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

CUpDownCtrl::CUpDownCtrl(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QToolButton* button : {up_, down_}) {
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(button);
    // Auto-repeat raises pressed() on every repeat: the hold starts with the mouse press.
    button->installEventFilter(this);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { OnArrow(-1); });
  connect(down_, &QToolButton::clicked, this, [this] { OnArrow(1); });
  setFocusPolicy(Qt::NoFocus);
}

void CUpDownCtrl::SetBuddy(QWidget* edit) {
  // The same buddy again keeps its place among the edit's other filters.
  if (buddy_ == edit) return;
  if (buddy_) buddy_->removeEventFilter(this);
  buddy_ = edit;
  if (buddy_) buddy_->installEventFilter(this);
}

int CUpDownCtrl::AcceleratedSteps(qint64 heldMs) {
  if (heldMs >= 5000) return 20;
  if (heldMs >= 2000) return 5;
  return 1;
}

void CUpDownCtrl::OnArrow(int direction) {
  const qint64 held = held_.isValid() ? held_.elapsed() : 0;
  emit deltaPos(direction * AcceleratedSteps(held));
}

bool CUpDownCtrl::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == up_ || watched == down_) && event->type() == QEvent::MouseButtonPress)
    held_.start();
  if (watched == buddy_ && event->type() == QEvent::KeyPress && isEnabled()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      emit deltaPos(key == Qt::Key_Up ? -1 : 1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
