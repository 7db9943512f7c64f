/*
 * Fills a box with fixed zoom steps and turns a chosen text back into its factor.
 */
#include "views/zoom_choices.h"

#include <QComboBox>

void FillZoomChoices(QComboBox& box) {
  for (const char* choice : {"x1", "x2", "x5", "x10", "x20", "x50", "x100"})
    box.addItem(QString::fromLatin1(choice));
  box.setCurrentIndex(0);
}

int ZoomFactorOf(const QString& choice) {
  bool ok = false;
  // "x20" gives 20; "x" gives 1.
  const int factor = choice.mid(1).toInt(&ok);
  return ok && factor > 0 ? factor : 1;
}
