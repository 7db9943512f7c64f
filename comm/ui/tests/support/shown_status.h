// What a status field shows an operator: its text, and its background colour when it
// paints one of its own. The status panes' tests compare these.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <optional>
#include <ostream>
#include <string>

struct ShownStatus {
  std::string text;
  std::optional<QColor> background = std::nullopt;  // none: no background of its own
  bool operator==(const ShownStatus&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownStatus& shown) {
  out << '"' << shown.text << '"';
  if (shown.background) out << " on " << shown.background->name().toStdString();
  return out;
}

inline ShownStatus ShownBy(const QLabel* label) {
  std::optional<QColor> background;
  if (label->autoFillBackground()) background = label->palette().color(QPalette::Window);
  return {label->text().toStdString(), background};
}

inline const QColor kShownGreen(0, 255, 0);
inline const QColor kShownYellow(255, 255, 0);
inline const QColor kShownRed(255, 0, 0);
