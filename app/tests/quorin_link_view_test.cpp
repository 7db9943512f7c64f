// The tabbed main view: its pages in order with their texts, and the branding picture at
// the right end of the tab strip.
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "app/quorin_link_view.h"
#include "support/frame_test_support.h"
#include "toolkit/program_strings.h"

namespace {

// A picture of one colour with a magenta column at its left edge.
QPixmap Branding(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  for (int y = 0; y < height; ++y) image.setPixelColor(0, y, QColor(255, 0, 255));
  return QPixmap::fromImage(image);
}

QWidget* Page(QWidget* parent) { return new QLabel("page", parent); }

class QuorinLinkViewTest : public testing::Test {
 protected:
  QuorinLinkViewTest() { InstallProgramStrings(); }
};

TEST_F(QuorinLinkViewTest, PagesAppearInTabOrderWithTheirTexts) {
  const CQuorinLinkView view({{18085, Page}, {18015, {}}, {18084, Page}}, QPixmap());
  // A page this build does not have is left out; the others keep their order.
  ASSERT_EQ(view.TabCtrl()->count(), 2);
  EXPECT_EQ(view.TabCtrl()->tabText(0), "Flow Data");
  EXPECT_EQ(view.TabCtrl()->tabText(1), "Flow And A/D");
  ASSERT_EQ(view.PageWindows().size(), 2u);
  EXPECT_TRUE(view.isAncestorOf(view.PageWindows()[1]));
}

TEST_F(QuorinLinkViewTest, OnlyAPictureAboveTenByTwentyFiveBrandsTheStrip) {
  struct Case {
    int width;
    int height;
    bool used;
  };
  for (const Case& c :
       {Case{10, 26, false}, Case{11, 25, false}, Case{11, 26, true}, Case{120, 30, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const CQuorinLinkView plain({{18085, Page}}, QPixmap());
    const CQuorinLinkView view({{18085, Page}}, Branding(c.width, c.height, Qt::blue));
    EXPECT_EQ(!view.TabCtrl()->BrandingImage().isNull(), c.used);
    if (c.used)
      EXPECT_EQ(view.TabCtrl()->sizeHint().height(), c.height + 4);
    else
      EXPECT_EQ(view.TabCtrl()->sizeHint().height(), plain.TabCtrl()->sizeHint().height());
  }
}

TEST_F(QuorinLinkViewTest, ThePictureStaysOnePixelFromTheRightEdgeWithMagentaSeeThrough) {
  CQuorinLinkView view({{18085, Page}}, Branding(40, 30, Qt::blue));
  for (int width : {400, 650}) {
    SCOPED_TRACE(width);
    view.resize(width, 300);
    view.show();
    QCoreApplication::processEvents();
    const QImage strip = view.TabCtrl()->grab().toImage();
    const int right = strip.width() - 1;
    // Columns right-1 .. right-39 hold the picture's blue, the last column is the strip.
    EXPECT_EQ(strip.pixelColor(right - 1, 10), QColor(Qt::blue));
    EXPECT_EQ(strip.pixelColor(right - 39, 10), QColor(Qt::blue));
    EXPECT_NE(strip.pixelColor(right, 10), QColor(Qt::blue));
    // The picture's magenta column is not drawn.
    EXPECT_NE(strip.pixelColor(right - 40, 10), QColor(255, 0, 255));
    EXPECT_EQ(strip.width(), width);
  }
}

}  // namespace
