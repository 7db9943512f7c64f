#include "app/about_dlg.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>

#include "app/branding_picture.h"
#include "app/program_resources.h"
#include "app/shell_text_ids.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/control_texts.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

// The box as laid out for a picture of the frame's size.
constexpr QSize kLayoutSize(360, 262);
constexpr QRect kFrameRect(10, 10, 340, 208);
constexpr QRect kOkRect(145, 228, 70, 24);

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent, QPixmap picture)
    : QDialog(parent),
      picture_(picture.isNull() ? LoadProgramPicture(kBrandingPictureId) : picture) {
  setWindowTitle(QString::fromStdString(LoadText(kTextAboutCaption)));
  auto* frame = new QFrame(this);
  SetControlId(frame, kPictureFrameId);
  frame->setGeometry(kFrameRect);
  frame->hide();
  auto* ok = new QPushButton(ControlQText(kTextOk), this);
  SetControlId(ok, kIdOk);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // The box changes by as much as the picture differs from the frame, and OK moves down
  // by the same height, centred under the picture.
  const QSize pictureSize =
      picture_.isNull() ? kFrameRect.size() : picture_.deviceIndependentSize().toSize();
  const QSize change = pictureSize - kFrameRect.size();
  setFixedSize(kLayoutSize + change);
  pictureRect_ = QRect(kFrameRect.topLeft(), pictureSize);
  ok->setGeometry(pictureRect_.center().x() - kOkRect.width() / 2 + 1,
                  kOkRect.top() + change.height(), kOkRect.width(), kOkRect.height());
  if (parent) move(parent->geometry().center() - rect().center());
}

void CAboutDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().button());
  DrawBrandingPicture(painter, pictureRect_, picture_);
}
