#include "app/branding_picture.h"

#include <QFontMetrics>

#include "app/program_resources.h"
#include "app/program_version.h"

QString BrandingVersionText() {
  return QStringLiteral("Version ") + QString::fromStdString(ProgramShortVersion());
}

void DrawBrandingPicture(QPainter& painter, const QRect& rect, const QPixmap& picture) {
  if (!picture.isNull()) painter.drawPixmap(rect, picture);
  QFont font(QStringLiteral("Arial"), 11);
  font.setItalic(true);
  painter.setFont(font);
  const QString text = BrandingVersionText();
  const QSize size = QFontMetrics(font, painter.device()).size(Qt::TextSingleLine, text);
  const QRect box(rect.right() - size.width() + 1, rect.bottom() - size.height() + 1, size.width(),
                  size.height());
  painter.setPen(QColor(128, 255, 64, 255));
  painter.drawText(box, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, text);
}

void DrawBrandingPicture(QPainter& painter, const QRect& rect) {
  DrawBrandingPicture(painter, rect, LoadProgramPicture(kBrandingPictureId));
}
