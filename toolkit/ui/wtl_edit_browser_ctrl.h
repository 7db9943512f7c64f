// CWtlEditBrowserCtrl: turns a single-line edit box into a path field with a small browse
// button ("...") inside its right edge. The text never runs under the button; a click on
// it (press and release over the button) is reported through browseClicked, and the owner
// shows its own file or folder chooser: the control knows nothing about paths.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <array>
#include <cstdint>

#include "toolkit/ui/edit_attachment.h"

class QPainter;

class CWtlEditBrowserCtrl : public CEditAttachment {
  Q_OBJECT

 public:
  // State bits: one of normal, pressed and disabled, and the flat look, which is kept
  // across state changes.
  static constexpr std::uint32_t kStateNormal = 0x1;
  static constexpr std::uint32_t kStatePressed = 0x2;
  static constexpr std::uint32_t kStateDisabled = 0x4;
  static constexpr std::uint32_t kStateFlat = 0x8;

  explicit CWtlEditBrowserCtrl(QObject* parent = nullptr);
  ~CWtlEditBrowserCtrl() override;

  // SubclassWindow attaches to an edit box and makes room for the button at once;
  // UnsubclassWindow takes button and room away again.

  // The button's width in pixels; -1 (the default) makes it 8/10 of the client height.
  void SetButtonWidth(int width);
  void SetFlat(bool flat);
  bool IsFlat() const { return (state_ & kStateFlat) != 0; }
  // The state as last painted.
  std::uint32_t State() const { return state_; }

  // The edit's client area (inside its frame) and the button's part of it, in the edit's
  // coordinates.
  QRect ClientRect() const;
  QRect ButtonRect() const;

  // (client height × 8) / 10 for a stored width of -1, else the stored width.
  static int ButtonWidthFor(int clientHeight, int storedWidth);
  // The three dots of a button of this size, shifted right and down by `shift`.
  static std::array<QRect, 3> DotRects(int width, int height, int shift);
  // The grey of a colour: (30 red + 59 green + 11 blue) / 100 on every channel.
  static QColor GreyOf(const QColor& colour);

 signals:
  void browseClicked(QLineEdit* edit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnAttach(QLineEdit& edit) override;
  void OnDetach(QLineEdit& edit) override;

 private:
  class Button;
  friend class Button;

  void Layout();
  // Draws the button in `state` into `area` of the painter and stores the state.
  void Paint(QPainter& painter, const QRect& area, std::uint32_t state);
  void Pressed();
  void Released(bool overButton);

  QPointer<Button> button_;
  QMargins oldMargins_;
  std::uint32_t state_ = kStateNormal;
  int width_ = -1;
  bool pressed_ = false;
};
