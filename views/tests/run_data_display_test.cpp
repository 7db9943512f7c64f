// The run-data displays by control id: the values of files 0 and 1 in any window that holds
// their ids, the fluid properties and gains by firmware date, the LEDs of the digital
// outputs, and the strip's layouts and notifications.
#include "views/run_data_display.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "comm/target_data_mgr.h"
#include "support/view_test_support.h"
#include "toolkit/db_notify.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "toolkit/ui/static_led.h"
#include "views/run_data_value_field.h"
#include "views/sub_view_run_data.h"

namespace {

// One control and the exact text it must show. An empty text means the field must still be blank.
struct Expected {
  int id;
  const char* text;
};

// These fields come from file 0, whose bytes RunTime() lays out.
const std::vector<int> kRunTimeIds = {kIdVelocity, kIdFlowRate,   kIdTotal,      kIdFilteredDeltaT,
                                      kIdDeltaT,   kIdTravelTime, kIdSoundSpeed, kIdSignalStrength};
// These four come from the input registers rather than from a file, and the firmware date decides
// whether they are filled.
const std::vector<int> kFluidIds = {kIdSpecificGravity, kIdTemperature, kIdDielectric,
                                    kIdViscosity};
// These fields come from file 1, whose bytes AuxData() lays out; the two gain texts also depend on
// the firmware date.
const std::vector<int> kExtendedIds = {kIdCalcsPerSecond,
                                       kIdOperationTime,
                                       kIdSnellAngle,
                                       kIdCoarseSignalStrength,
                                       kIdFineSignalStrength,
                                       kIdCoarseDeltaT,
                                       kIdFilterCoefficient,
                                       kIdAutoZero,
                                       kIdAuxInput,
                                       kIdReynoldsNumber,
                                       kIdReynoldsCoefficient,
                                       kIdCoarseGain,
                                       kIdFineGain};

// Builds the 48 bytes of file 0. By offset: 0 delta T, 4 filtered delta T, 8 flow rate, 12 signal
// strength, 16 the signed total, 28 velocity, 32 travel time, 36 sound speed. 78.25 is exact in
// binary, a tie at one decimal, and the display is expected to give 78.2 rather than 78.3.
PayloadBytes RunTime(float flow, std::int32_t total) {
  PayloadBytes p(48);
  p.F32(0, -1.234f).F32(4, 0.456f).F32(8, flow).F32(12, 78.25f);
  p.U32(16, static_cast<std::uint32_t>(total));
  p.F32(28, 3.14159f).F32(32, 80.5f).F32(36, 4921.04f);
  return p;
}

// Builds the 60 bytes of file 1. The 90061 seconds at offset 0 are 1 day, 1 hour, 1 minute and 1
// second. Offsets 6 and 8 hold the coarse and fine gains, each a pair of bytes: 0x0903 is 9 and 3,
// 0x1507 is 21 and 7. The -12 at offset 10 must come back signed, while the 65535 at offset 18
// must come back unsigned. The period at 14 is in microseconds per calculation.
PayloadBytes AuxData(std::uint16_t period) {
  PayloadBytes p(60);
  p.U32(0, 90061).U16(6, 0x0903).U16(8, 0x1507).U16(10, static_cast<std::uint16_t>(-12));
  p.U16(14, period).U16(16, 80).U16(18, 65535).F32(20, 45.55f).F32(24, 61.25f);
  p.F32(40, 12345.67f).F32(44, 0.9876f).F32(52, 22.5f).F32(56, -0.0125f);
  return p;
}

class RunDataDisplayTest : public testing::Test {
 protected:
  // data_ is built before this body runs, because members are initialised first. The reset drops
  // what an earlier test left in the notification state, which all tests in the process share.
  RunDataDisplayTest() {
    DbNotifyReset();
    DbNotifySetReady(true);
  }
  // Runs while data_ still exists, since members are destroyed after the destructor's body.
  ~RunDataDisplayTest() override { DbNotifyReset(); }

  // Uses EXPECT rather than ASSERT, so one run reports each wrong field by its id instead of
  // stopping at the first.
  void ExpectTexts(const QWidget* window, const std::vector<Expected>& expected) {
    for (const Expected& e : expected) EXPECT_EQ(FieldText(window, e.id), e.text) << e.id;
  }

  // Held by pointer so that a test can destroy or replace the manager midway. The display
  // functions take only a window and find the manager themselves, so it has to exist while they
  // are expected to write.
  std::unique_ptr<CTargetDataMgr> data_ = std::make_unique<CTargetDataMgr>();
};

TEST_F(RunDataDisplayTest, RunTimeValuesFillEveryFieldTheWindowHolds) {
  // The {2} in the total's unit sets its decimals and is not shown: the stored 12345 reads as
  // "123.45 gal".
  InstallUnits(*data_, "gal/min", "gal{2}");
  InstallFile(*data_, 0, RunTime(42.5f, 12345));
  std::vector<int> ids = kRunTimeIds;
  ids.insert(ids.end(), kFluidIds.begin(), kFluidIds.end());
  auto window = WindowWithFields(ids);
  ShowRunData(window.get());
  ExpectTexts(window.get(), {{kIdVelocity, "3.14 FPS"},
                             {kIdFlowRate, "42.500 gal/min"},
                             {kIdTotal, "123.45 gal"},
                             {kIdFilteredDeltaT, "0.46 ns"},
                             {kIdDeltaT, "-1.23"},
                             {kIdTravelTime, "80.500 us"},
                             {kIdSoundSpeed, "4921.0 FPS"},
                             {kIdSignalStrength, "78.2%"},
                             // The blank manager knows no firmware date: no fluid values.
                             {kIdSpecificGravity, ""}});

  // A window with one of the ids gets that one; the others are skipped.
  auto small = WindowWithFields({kIdTotal});
  ShowRunData(small.get());
  EXPECT_EQ(FieldText(small.get(), kIdTotal), "123.45 gal");
}

TEST_F(RunDataDisplayTest, NothingChangesWithoutTheFileOrTheDataObject) {
  auto window = WindowWithFields(kRunTimeIds);
  // A text that no display function would produce, so that any write to the field shows up.
  SetWindowTextIfChanged(FindControl(window.get(), kIdFlowRate), "last");
  ShowRunData(window.get());  // no file 0 yet
  ShowRunDataExtended(window.get());
  EXPECT_EQ(FieldText(window.get(), kIdFlowRate), "last");

  // With file 0 now present, the missing manager is the one thing left that can keep "last" in the
  // field.
  InstallFile(*data_, 0, RunTime(1, 1));
  data_.reset();
  ShowRunData(window.get());
  EXPECT_EQ(FieldText(window.get(), kIdFlowRate), "last");
}

TEST_F(RunDataDisplayTest, UnitsThatAreNotKnownShowQuestionMarks) {
  InstallFile(*data_, 0, RunTime(7.5f, 300));
  auto window = WindowWithFields(kRunTimeIds);
  ShowRunData(window.get());
  EXPECT_EQ(FieldText(window.get(), kIdFlowRate), "7.500 ???");
  EXPECT_EQ(FieldText(window.get(), kIdTotal), "300 ???");
}

TEST_F(RunDataDisplayTest, AnUnchangedValueIsNotWrittenAgain) {
  InstallUnits(*data_, "ml/min", "ml");
  InstallFile(*data_, 0, RunTime(5, 10));
  QWidget window;
  auto* edit = new QLineEdit(&window);
  // The id is what ties a control to a value. A line edit serves as well as a label here, and its
  // textChanged signal makes changes countable.
  SetControlId(edit, kIdTotal);
  int writes = 0;
  QObject::connect(edit, &QLineEdit::textChanged, [&] { ++writes; });
  ShowRunData(&window);
  ShowRunData(&window);
  EXPECT_EQ(edit->text(), "10 ml");
  EXPECT_EQ(writes, 1);
  // A total of 11 changes the text to "11 ml", which shows that the count stayed at 1 because the
  // value was the same and not because updates had stopped.
  InstallFile(*data_, 0, RunTime(5, 11));
  ShowRunData(&window);
  EXPECT_EQ(writes, 2);
}

TEST_F(RunDataDisplayTest, FluidPropertiesNeedFirmwareLaterThanMarch2009) {
  struct Case {
    std::uint16_t monthDay;
    bool filled;
  };
  // The month and day are packed as month * 100 + day. 300 lies just below 1 March and 301 is 1
  // March, so the two cases sit on either side of the limit.
  for (const Case c : {Case{300, false}, Case{301, true}}) {
    SCOPED_TRACE(c.monthDay);
    IdentifyUnit(*data_, 2009, c.monthDay);
    InstallFile(*data_, 0, RunTime(1, 1));
    // Each raw count is picked to give a round value: 32768 * 0.00003052 is 1.000 and 9600 *
    // 0.03125 - 273 is 27.000. 32768 is also beyond the signed 16-bit range, so reading the
    // register as signed would show -1.000.
    const RegisterBlockPtr& inputs = data_->GetRegisterBlock(kInputRegisterBlock);
    inputs->Set(11, 32768);  // x 0.00003052
    inputs->Set(12, 9600);   // x 0.03125 - 273
    inputs->Set(13, 64);     // x 0.015625
    inputs->Set(14, 8192);   // x 0.00012207
    auto window = WindowWithFields(kFluidIds);
    // Filling the fields first tells "left alone" from "cleared": older firmware must keep
    // "before", not blank it.
    for (int id : kFluidIds) SetWindowTextIfChanged(FindControl(window.get(), id), "before");
    ShowRunData(window.get());
    if (c.filled) {
      ExpectTexts(window.get(), {{kIdSpecificGravity, "1.000"},
                                 {kIdTemperature, "27.000 \u00B0C"},
                                 {kIdViscosity, "1.000 cP"},
                                 {kIdDielectric, "1.000"}});
    } else {
      for (int id : kFluidIds) EXPECT_EQ(FieldText(window.get(), id), "before") << id;
    }
  }
  // Without the specific-gravity field the window does not show fluid properties at all.
  auto noGravity = WindowWithFields({kIdTemperature});
  // The last pass left the manager with firmware date 301 and loaded registers, so the absent
  // gravity field alone keeps the temperature empty.
  ShowRunData(noGravity.get());
  EXPECT_EQ(FieldText(noGravity.get(), kIdTemperature), "");
}

TEST_F(RunDataDisplayTest, ExtendedValuesAndGainsByFirmwareDate) {
  struct Case {
    bool identified;
    std::uint16_t year, monthDay;
    std::uint16_t period;
    const char* cps;
    const char* coarseGain;
    const char* fineGain;
  };
  // The first two rows straddle the date at which the gain text changes: 1001 gives quarter steps,
  // so 9 / 4 + 0.75 is 3.00 and 21 / 4 + 0.75 is 6.00, while 1000 gives the raw bytes 9 and 21.
  // The rate is 1000000 / period: 4000 gives 250.0 and 3 gives 333333.3. A period of 0 must give
  // 0.0 instead of a division by zero.
  const Case cases[] = {
      // Gains in quarter steps: the high byte / 4 + 0.75.
      {true, 2008, 1001, 4000, "250.0", "3/3.00", "7/6.00"},
      {true, 2008, 1000, 0, "0.0", "3/9", "7/21"},
      {false, 0, 0, 3, "333333.3", "3/9", "7/21"},  // no valid unit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.monthDay);
    data_.reset();  // one data object at a time: it is the process-wide one
    // The reset has to come first, as assigning directly would build the new manager while the old
    // one still existed. A fresh one also keeps the identity of an earlier row out of the row
    // without a valid unit.
    data_ = std::make_unique<CTargetDataMgr>();
    if (c.identified) IdentifyUnit(*data_, c.year, c.monthDay);
    InstallFile(*data_, 1, AuxData(c.period));
    auto window = WindowWithFields(kExtendedIds);
    ShowRunDataExtended(window.get());
    ExpectTexts(window.get(), {{kIdCalcsPerSecond, c.cps},
                               {kIdOperationTime, "1D 1:01:01"},
                               {kIdSnellAngle, "22.5"},
                               {kIdCoarseSignalStrength, "45.5%"},
                               {kIdFineSignalStrength, "61.2%"},
                               {kIdCoarseDeltaT, "-12"},
                               {kIdFilterCoefficient, "80"},
                               {kIdAutoZero, "-0.013 ns"},
                               {kIdAuxInput, "65535"},
                               {kIdReynoldsNumber, "12345.7"},
                               {kIdReynoldsCoefficient, "0.988"},
                               {kIdCoarseGain, c.coarseGain},
                               {kIdFineGain, c.fineGain}});
  }
}

TEST_F(RunDataDisplayTest, LedsShowUsedOutputsWithTheirStateAndCondition) {
  PayloadBytes sysOutput(52);
  // Each output takes 12 bytes from offset 20: the mode, then two float limits at +4 and +8. That
  // puts the mode of output 1 at offset 32.
  sysOutput.U16(20, 21 | 0x4000).F32(24, 5).F32(28, 0);  // output 0: flow below 5, inverse
  sysOutput.U16(32, 0);                                  // output 1: unused
  InstallFile(*data_, 7, sysOutput);
  // Bit n is the state of output n. Both bits are set, yet output 1 has mode 0 and must be skipped
  // whatever its bit says.
  data_->GetRegisterBlock(kDiscreteInputBlock)->Set(0, 0x03);
  CSubViewRunData strip(CSubViewRunData::kTemplateOneLine);
  UpdateDigitalOutputLeds(&strip);
  auto* led0 = FindControlAs<CStaticLed>(&strip, kIdDigitalOutputLed0);
  auto* led1 = FindControlAs<CStaticLed>(&strip, kIdDigitalOutputLed1);
  ASSERT_TRUE(led0 && led1);
  // The digit before the semicolon is the state and the rest becomes the tool tip. Inverse
  // polarity is named in the text but does not flip the state: bit 0 is set and the text starts
  // with 1.
  EXPECT_EQ(led0->text().toStdString(), "1;Flow Rate Less than 5.00(Polarity: Inverse)");
  EXPECT_EQ(led0->toolTip().toStdString(), "Flow Rate Less than 5.00(Polarity: Inverse)");
  EXPECT_EQ(led1->State(), -1) << "an unused output keeps its LED as it was";

  // Clears bit 0 and leaves bit 1 set, so reading the wrong bit would keep the LED on. State()
  // gives the character '0', not the number 0.
  data_->GetRegisterBlock(kDiscreteInputBlock)->Set(0, 0x02);
  UpdateDigitalOutputLeds(&strip);
  EXPECT_EQ(led0->State(), '0');
}

TEST_F(RunDataDisplayTest, StripLayoutsHoldTheirFieldsBoldAndEmpty) {
  struct Case {
    int templateNumber;
    std::vector<int> ids;
    std::vector<int> absent;
  };
  const Case cases[] = {
      {CSubViewRunData::kTemplateOneLine,
       {kIdFlowRate, kIdTotal, kIdSignalStrength, kIdSoundSpeed, kIdDigitalOutputLed0,
        kIdDigitalOutputLed1},
       {kIdSpecificGravity, kIdTravelTime}},
      {CSubViewRunData::kTemplateTwoLines,
       {kIdFlowRate, kIdTotal, kIdSignalStrength, kIdSoundSpeed, kIdDigitalOutputLed0,
        kIdDigitalOutputLed1, kIdSpecificGravity, kIdTemperature, kIdDielectric, kIdViscosity},
       {kIdTravelTime}},
      {CSubViewRunData::kTemplateA2d,
       {kIdFlowRate, kIdFilteredDeltaT, kIdDeltaT, kIdSignalStrength, kIdTravelTime,
        kIdCalcsPerSecond},
       {kIdTotal, kIdDigitalOutputLed0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateNumber);
    CSubViewRunData strip(c.templateNumber);
    EXPECT_EQ(strip.TemplateNumber(), c.templateNumber);
    for (int id : c.ids) EXPECT_NE(FindControl(&strip, id), nullptr) << id;
    for (int id : c.absent) EXPECT_EQ(FindControl(&strip, id), nullptr) << id;
    // A label's control id tells the two kinds apart: value fields have one, captions have 0. No
    // file is installed, so the value fields must still be blank.
    for (QLabel* label : strip.findChildren<QLabel*>()) {
      if (ControlId(label) != 0) {
        EXPECT_TRUE(label->font().bold()) << ControlId(label);
        EXPECT_TRUE(label->text().isEmpty()) << ControlId(label);
      } else {
        EXPECT_FALSE(label->font().bold()) << "captions keep their font";
        EXPECT_FALSE(label->text().isEmpty());
      }
    }
  }
}

TEST_F(RunDataDisplayTest, StripLayoutFollowsTheEditionWhenNotGiven) {
  // Set before any strip exists, as the layout is chosen at construction. A template number of -1
  // asks for the edition's layout, and an explicit number overrides it.
  CSubViewRunData::SetAltRunDataLayout(1);
  EXPECT_EQ(CSubViewRunData(-1).TemplateNumber(), CSubViewRunData::kTemplateTwoLines);
  // Also leaves the setting at 0 for tests that run later in the same process.
  CSubViewRunData::SetAltRunDataLayout(0);
  EXPECT_EQ(CSubViewRunData(-1).TemplateNumber(), CSubViewRunData::kTemplateOneLine);
  EXPECT_EQ(CSubViewRunData(CSubViewRunData::kTemplateA2d).TemplateNumber(),
            CSubViewRunData::kTemplateA2d);
}

TEST_F(RunDataDisplayTest, ValueFieldsBoldLeavesTheListedIdsAlone) {
  QWidget dialog;
  auto* kept = new QLabel("keep", &dialog);
  SetControlId(kept, 1217);
  auto* value = new QLineEdit("old", &dialog);
  SetControlId(value, 1199);
  auto* caption = new QLabel("Caption:", &dialog);
  SetControlId(caption, 0xFFFF);
  const int leaveAlone[] = {1217};
  // Besides making fields bold, the call empties them, so placeholder texts vanish. The caption
  // with id 0xFFFF keeps its text without being listed.
  SetValueFieldsBold(&dialog, leaveAlone);
  EXPECT_EQ(kept->text(), "keep");
  EXPECT_FALSE(kept->font().bold());
  EXPECT_TRUE(value->text().isEmpty());
  EXPECT_TRUE(value->font().bold());
  EXPECT_EQ(caption->text(), "Caption:");
}

TEST_F(RunDataDisplayTest, StripRedrawsOnRefreshedRunDataFiles) {
  InstallUnits(*data_, "ml/min", "ml");
  CSubViewRunData strip(CSubViewRunData::kTemplateA2d);
  // Installing a file does not redraw the strip by itself; the strip waits for the notification
  // that names the file.
  InstallFile(*data_, 0, RunTime(2.5f, 1));
  DbNotifySend(kDbNotifyHistory, 0);  // other notifications change nothing
  EXPECT_EQ(FieldText(&strip, kIdFlowRate), "");
  DbNotifySend(kDbNotifyFileRefreshed, 0);
  EXPECT_EQ(FieldText(&strip, kIdFlowRate), "2.500 ml/min");

  InstallFile(*data_, 1, AuxData(2000));
  // The second argument is the file number: 1 brings the extended values, here 1000000 / 2000 =
  // 500.0.
  DbNotifySend(kDbNotifyFileRefreshed, 1);
  EXPECT_EQ(FieldText(&strip, kIdCalcsPerSecond), "500.0");
}

// A value field measures only its text: as wide as a plain label would be, wider for a wider
// text, never narrower than what it shows, and measured again in a new font.
TEST(RunDataValueField, ItsSizeFollowsTheTextAndTheFontLikeAPlainLabel) {
  CRunDataValueField field;
  QLabel plain;
  // Both labels get the same frame and text, so a difference in size can come only from how the
  // field measures itself.
  for (QLabel* label : {static_cast<QLabel*>(&field), &plain}) {
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setText("-1234.567 ml/min");
  }
  EXPECT_NEAR(field.sizeHint().width(), plain.sizeHint().width(), 2);
  EXPECT_EQ(field.sizeHint().height(), plain.sizeHint().height());
  // With equal hints a layout has no reason to squeeze the field below its text.
  EXPECT_EQ(field.minimumSizeHint(), field.sizeHint());

  const int narrow = field.sizeHint().width();
  field.setText("-1234.567 ml/min and then some");
  EXPECT_GT(field.sizeHint().width(), narrow);
  EXPECT_GE(field.sizeHint().width(), field.fontMetrics().horizontalAdvance(field.text()));

  QFont bigger = field.font();
  // Needs a font sized in points, because pointSize() is -1 for one sized in pixels.
  bigger.setPointSize(bigger.pointSize() * 2);
  const QSize before = field.sizeHint();
  field.setFont(bigger);
  EXPECT_GT(field.sizeHint().height(), before.height());
  EXPECT_GT(field.sizeHint().width(), before.width());
}

// While nothing is selected the field looks as a plain label of its text and frame does;
// with a selection it is the selectable label it is.
TEST(RunDataValueField, PaintsAsAPlainLabelUntilTextIsSelected) {
  CRunDataValueField field;
  QLabel plain;
  QLabel selectable;
  for (QLabel* label : {static_cast<QLabel*>(&field), &plain, &selectable}) {
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setText("-1234.567 ml/min");
    // Image comparison includes the dimensions, so all three labels need the same fixed size.
    label->resize(160, 24);
  }
  field.setTextInteractionFlags(Qt::TextSelectableByMouse);
  selectable.setTextInteractionFlags(Qt::TextSelectableByMouse);
  EXPECT_EQ(field.grab().toImage(), plain.grab().toImage());

  // A second text after the first grab shows that the field paints its current text and not a kept
  // picture.
  field.setText("7.5 ml/min");
  plain.setText("7.5 ml/min");
  EXPECT_EQ(field.grab().toImage(), plain.grab().toImage());

  // Selects the three characters "7.5". The selection works because the field was made selectable
  // by mouse above.
  field.setSelection(0, 3);
  // The text goes in before the selection, since setting a label's text drops what was selected.
  selectable.setText("7.5 ml/min");
  selectable.setSelection(0, 3);
  // Without a real selection the comparison below would say nothing about selected painting, so
  // the test stops here.
  ASSERT_TRUE(field.hasSelectedText());
  EXPECT_EQ(field.grab().toImage(), selectable.grab().toImage());
}

}  // namespace
