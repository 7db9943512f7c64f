// The colour marker: its two-pixel line through the middle, colours set before it is
// attached, and taking a static control's place.
#include "views/zm_color_static_ctrl.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include "support/view_test_support.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

// The two colours differ in their red and blue parts, so mixing up the byte order of COLORREF and
// QColor would fail the checks.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kNavy = RGB(0, 0, 128);

// grab() renders the widget even when it is not on screen.
QImage Painted(QWidget& widget) { return widget.grab().toImage(); }

TEST(ColourMarker, LineRunsThroughTheMiddleTwoRows) {
  struct Case {
    int height;
    int firstLineRow;
  };
  // The first line row is height / 2 - 1 in whole numbers: 10 and 11 both give 4, 15 gives 6. At
  // height 2 the line fills the whole marker.
  for (const Case c : {Case{10, 4}, Case{11, 4}, Case{2, 0}, Case{15, 6}}) {
    SCOPED_TRACE(c.height);
    CZmColorStaticCtrl marker;
    marker.resize(16, c.height);
    marker.SetBackColor(kNavy);
    marker.SetLineColor(kRed);
    const QImage image = Painted(marker);
    ASSERT_EQ(image.height(), c.height);
    for (int y = 0; y < c.height; ++y) {
      const bool line = y == c.firstLineRow || y == c.firstLineRow + 1;
      const QColor expected = line ? QColor(255, 0, 0) : QColor(0, 0, 128);
      EXPECT_EQ(image.pixelColor(8, y), expected) << "row " << y;
    }
  }
}

TEST(ColourMarker, TakesAStaticControlsPlaceWithColoursSetBeforehand) {
  QWidget dialog;
  QFont font = dialog.font();
  font.setPointSize(15);
  dialog.setFont(font);
  auto* layout = new QHBoxLayout(&dialog);
  auto* box = new QLabel("trace", &dialog);
  // QPointer turns null when the label is deleted, so the test can see the replacement without
  // touching a dead object.
  QPointer<QLabel> placeholder = new QLabel(&dialog);
  SetControlId(placeholder, 2362);
  placeholder->setFixedSize(12, 10);
  layout->addWidget(box);
  layout->addWidget(placeholder);

  auto* marker = new CZmColorStaticCtrl;
  marker->SetLineColor(kRed);  // stored only, there is no window yet
  marker->SetBackColor(kNavy);
  // A refused attach must leave the marker and its colours usable for the next try.
  EXPECT_FALSE(marker->AttachControl(nullptr));
  ASSERT_TRUE(marker->AttachControl(placeholder));
  EXPECT_TRUE(placeholder.isNull()) << "the control is replaced";
  EXPECT_EQ(FindControl(&dialog, 2362), marker);
  // The marker takes over the placeholder's slot, behind the box at index 0.
  EXPECT_EQ(layout->indexOf(marker), 1);
  EXPECT_EQ(marker->font().pointSize(), 15) << "the parent's font";

  dialog.show();
  EXPECT_EQ(marker->size(), QSize(12, 10)) << "the place's size";
  const QImage image = Painted(*marker);
  // At height 10 the line covers rows 4 and 5; row 0 is background.
  EXPECT_EQ(image.pixelColor(6, 4), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(6, 0), QColor(0, 0, 128));
}

}  // namespace
