// The LED: colour and tool-tip from its text, one tool-tip however often it is set, no
// reading past a short text, and a circle painted over the parent without erasing.
#include "toolkit/ui/static_led.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "support/control_test_dialog.h"
#include "toolkit/ui/control_class_registry.h"
#include "toolkit/ui/dialog_helpers.h"

namespace {

const QColor kRed(0xFF, 0, 0);
const QColor kGreen(0, 0xFF, 0);
const QColor kGrey(0x5C, 0x5C, 0x5C);

TEST(StaticLed, TheTextPicksColourAndToolTip) {
  CStaticLed led;
  EXPECT_EQ(led.State(), -1);
  EXPECT_EQ(led.Colour(), kGrey);
  EXPECT_EQ(led.toolTip(), "StaticLed");

  struct Case {
    const char* text;
    int state;
    QColor colour;
    const char* toolTip;
  };
  const Case cases[] = {
      {"1;Out 1 on", '1', kRed, "Out 1 on"},
      {"0;Out 1 off", '0', kGreen, "Out 1 off"},
      {"x;unknown", 'x', kGrey, "unknown"},
      {"1", '1', kRed, ""},  // shorter than the separator: an empty tool-tip
      {"0;", '0', kGreen, ""},
      {"", 0, kGrey, ""},  // the state is the terminating zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    led.setText(c.text);
    EXPECT_EQ(led.State(), c.state);
    EXPECT_EQ(led.Colour(), c.colour);
    EXPECT_EQ(led.toolTip(), c.toolTip);
    EXPECT_EQ(led.text(), c.text);
  }
}

TEST(StaticLed, RefreshingWithTheSameTextChangesNothing) {
  // The run-data strip sets the text on every refresh through SetWindowTextIfChanged: the
  // LED keeps its text, so an unchanged one is not sent again.
  QWidget strip;
  auto* led = new CStaticLed(&strip);
  EXPECT_TRUE(SetWindowTextIfChanged(led, "1;Out 1 on"));
  for (int refresh = 0; refresh < 100; ++refresh)
    EXPECT_FALSE(SetWindowTextIfChanged(led, "1;Out 1 on"));
  EXPECT_EQ(led->toolTip(), "Out 1 on");
  EXPECT_TRUE(SetWindowTextIfChanged(led, "0;Out 1 off"));
  EXPECT_EQ(led->toolTip(), "Out 1 off");
}

TEST(StaticLed, TheCircleSitsLeftOrCentredVertically) {
  EXPECT_EQ(CStaticLed::CircleRect(QRect(0, 0, 30, 12)), QRect(0, 0, 12, 12));
  EXPECT_EQ(CStaticLed::CircleRect(QRect(0, 0, 9, 15)), QRect(0, 3, 9, 9));
  EXPECT_EQ(CStaticLed::CircleRect(QRect(0, 0, 10, 10)), QRect(0, 0, 10, 10));
}

TEST(StaticLed, OnlyTheCircleIsPainted) {
  CStaticLed led;
  led.resize(40, 20);
  led.setText("1;on");
  QImage image(40, 20, QImage::Format_ARGB32);
  const QColor parentColour(10, 20, 30);
  image.fill(parentColour);
  led.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  EXPECT_EQ(image.pixelColor(10, 10), kRed) << "the centre of the circle";
  EXPECT_EQ(image.pixelColor(0, 0), parentColour) << "outside the circle nothing is erased";
  EXPECT_EQ(image.pixelColor(30, 10), parentColour) << "right of the circle";
}

TEST(StaticLed, TheWindowClassCreatesIt) {
  EXPECT_TRUE(RegisterStaticLedClass());
  EXPECT_TRUE(RegisterStaticLedClass()) << "a second call reports the first success";
  QWidget dialog;
  std::unique_ptr<QWidget> led(CreateControlOfClass("staticled", &dialog));
  EXPECT_NE(qobject_cast<CStaticLed*>(led.get()), nullptr);
  EXPECT_EQ(CreateControlOfClass("NoSuchClass", &dialog), nullptr);
}

}  // namespace
