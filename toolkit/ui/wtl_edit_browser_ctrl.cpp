#include "toolkit/ui/wtl_edit_browser_ctrl.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

constexpr char kAttachedProperty[] = "quorinBrowseButton";

void DrawDots(QPainter& painter, const QRect& area, int shift, const QColor& colour) {
  const auto dots = CWtlEditBrowserCtrl::DotRects(area.width(), area.height(), shift);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  for (QRect dot : dots) {
    dot.translate(area.topLeft());
    if (dot.width() > 1)
      painter.drawEllipse(dot);
    else
      painter.fillRect(QRect(dot.topLeft(), QSize(1, 1)), colour);
  }
}

// A 1-pixel frame just inside the rectangle.
void Outline(QPainter& painter, const QRect& area, const QColor& colour) {
  painter.setPen(colour);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(area.adjusted(0, 0, -1, -1));
}

// The raised two-pixel edge of a push button.
void RaisedEdge(QPainter& painter, const QRect& area, const QPalette& palette) {
  const QRect outer = area.adjusted(0, 0, -1, -1);
  const QRect inner = outer.adjusted(1, 1, -1, -1);
  auto edge = [&painter](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
  };
  edge(outer, palette.color(QPalette::Midlight), palette.color(QPalette::Shadow));
  edge(inner, palette.color(QPalette::Light), palette.color(QPalette::Dark));
}

}  // namespace

// The button: a child of the edit at the right of its client area.
class CWtlEditBrowserCtrl::Button : public QWidget {
 public:
  Button(CWtlEditBrowserCtrl* owner, QLineEdit* edit) : QWidget(edit), owner_(owner) {
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    owner_->Paint(painter, rect(), owner_->pressed_ ? kStatePressed : kStateNormal);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) owner_->Pressed();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton)
      owner_->Released(rect().contains(event->position().toPoint()));
  }

 private:
  CWtlEditBrowserCtrl* owner_;
};

CWtlEditBrowserCtrl::CWtlEditBrowserCtrl(QObject* parent)
    : CEditAttachment(kAttachedProperty, parent) {}

CWtlEditBrowserCtrl::~CWtlEditBrowserCtrl() { DetachOnDestroy(); }

void CWtlEditBrowserCtrl::OnAttach(QLineEdit& edit) {
  oldMargins_ = edit.textMargins();
  button_ = new Button(this, &edit);
  Layout();
  button_->show();
}

void CWtlEditBrowserCtrl::OnDetach(QLineEdit& edit) {
  edit.setTextMargins(oldMargins_);
  delete button_.data();
  pressed_ = false;
}

void CWtlEditBrowserCtrl::SetButtonWidth(int width) {
  width_ = width;
  Layout();
}

void CWtlEditBrowserCtrl::SetFlat(bool flat) {
  state_ = flat ? (state_ | kStateFlat) : (state_ & ~kStateFlat);
  if (button_) button_->update();
}

int CWtlEditBrowserCtrl::ButtonWidthFor(int clientHeight, int storedWidth) {
  return storedWidth == -1 ? clientHeight * 8 / 10 : storedWidth;
}

QRect CWtlEditBrowserCtrl::ClientRect() const {
  if (!edit_) return {};
  const int frame = edit_->hasFrame()
                        ? edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit_)
                        : 0;
  return edit_->rect().adjusted(frame, frame, -frame, -frame);
}

QRect CWtlEditBrowserCtrl::ButtonRect() const {
  const QRect client = ClientRect();
  const int width = std::clamp(ButtonWidthFor(client.height(), width_), 0, client.width());
  return QRect(client.right() + 1 - width, client.top(), width, client.height());
}

void CWtlEditBrowserCtrl::Layout() {
  if (!edit_ || !button_) return;
  const QRect button = ButtonRect();
  button_->setGeometry(button);
  QMargins margins = oldMargins_;
  margins.setRight(oldMargins_.right() + button.width());
  edit_->setTextMargins(margins);
}

std::array<QRect, 3> CWtlEditBrowserCtrl::DotRects(int width, int height, int shift) {
  const int q = width / 4;
  const int e = width / 10;
  int x = width / 2 - q;
  if (width % 4 == 0) --x;
  x += shift;
  const int y = height / 2 - e / 2 + shift;
  const int size = e > 1 ? e : 1;
  return {QRect(x, y, size, size), QRect(x + q, y, size, size), QRect(x + 2 * q, y, size, size)};
}

QColor CWtlEditBrowserCtrl::GreyOf(const QColor& colour) {
  const int grey = (30 * colour.red() + 59 * colour.green() + 11 * colour.blue()) / 100;
  return QColor(grey, grey, grey);
}

void CWtlEditBrowserCtrl::Paint(QPainter& painter, const QRect& area, std::uint32_t state) {
  if (area.width() < 3 || area.height() < 3) return;
  if (!edit_ || !edit_->isEnabled()) state = kStateDisabled;
  const QPalette& palette = edit_ ? edit_->palette() : QPalette();
  painter.fillRect(area, palette.color(QPalette::Button));
  const bool flat = IsFlat();
  if (state == kStatePressed) {
    Outline(painter, area, palette.color(QPalette::Dark));
    DrawDots(painter, area, 1, palette.color(QPalette::ButtonText));
  } else {
    if (flat)
      Outline(painter, area, palette.color(QPalette::Base));
    else
      RaisedEdge(painter, area, palette);
    if (state == kStateDisabled) {
      DrawDots(painter, area, 1, palette.color(QPalette::Light));
      DrawDots(painter, area, 0, palette.color(QPalette::Dark));
    } else {
      const QColor text = palette.color(QPalette::ButtonText);
      DrawDots(painter, area, 0, flat ? GreyOf(text) : text);
    }
  }
  state_ = state | (flat ? kStateFlat : 0);
}

void CWtlEditBrowserCtrl::Pressed() {
  if (!edit_) return;
  edit_->setFocus(Qt::MouseFocusReason);
  pressed_ = true;
  if (button_) button_->repaint();
}

void CWtlEditBrowserCtrl::Released(bool overButton) {
  if (!pressed_) return;
  pressed_ = false;
  if (button_) button_->repaint();
  if (overButton && edit_) emit browseClicked(edit_);
}

bool CWtlEditBrowserCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (QLineEdit* edit = WatchedEdit(watched)) {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::StyleChange:
      case QEvent::FontChange: Layout(); break;
      case QEvent::EnabledChange:
        // A disabled field gets no release: a press under way ends here.
        if (!edit->isEnabled()) pressed_ = false;
        if (button_) button_->update();
        break;
      default: break;
    }
  }
  return CEditAttachment::eventFilter(watched, event);
}
