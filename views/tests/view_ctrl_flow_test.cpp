// The control-flow view: the history chart's scaling, time labels and lines, the scale and
// zoom choices and their settings, the number popup, the zero command, and saving and
// clearing the history.
#include "views/view_ctrl_flow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "comm/target_data_mgr.h"
#include "platform/paths.h"
#include "support/view_test_support.h"
#include "toolkit/db_notify.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/dialog_controls.h"
#include "views/dlg_popup_edit_num.h"

namespace {

using Graph = CViewCtrlFlow::GraphHist;

// Runs `act` on the next modal dialog, once the code under test has opened it.
void OnNextModal(std::function<void(QWidget*)> act) {
  // The timer fires only once an event loop runs, so call this before the code that opens the
  // dialog; the dialog's own loop then runs the handler. `act` is copied into the timer, but
  // whatever it captures by reference must live until the dialog has closed.
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr) << "no dialog came up";
    act(modal);
  });
}

// Gives each test its own data object with units installed, a view built from known settings, and
// prompts answered by a script. The order of the members matters: they are destroyed in reverse,
// so the view goes first, while the data object and the prompt scope still exist.
class CtrlFlowViewTest : public testing::Test {
 protected:
  CtrlFlowViewTest() {
    DbNotifyReset();
    DbNotifySetReady(true);
    CSysSettings& settings = GetSysSettings();
    // Entry 3 of the zoom box is "x10", which the tests below expect as the opening zoom.
    settings.histGraphScaleX = 3;
    settings.histGraphScaleY = 7;  // "50"
    settings.histGraphScaleCustomValue = 1.0;
    InstallUnits(*data_, "ml/min", "ml", 1000);
    view_ = std::make_unique<CViewCtrlFlow>();
  }
  ~CtrlFlowViewTest() override { DbNotifyReset(); }

  void SendHistory(const std::vector<float>& values) {
    data_->SetHistData(sequence_, values);  // announces notification 6
    // The next block starts where this one ended: after blocks of 7 and 3 values it is 10. The
    // cast lets the number wrap at 65536.
    sequence_ = static_cast<std::uint16_t>(sequence_ + values.size());
  }
  // The last `count` chart values of a channel.
  std::vector<std::int32_t> LastPoints(int channel, std::size_t count) {
    const XDataStorage<std::int32_t>& values = view_->Graph()->Channel(channel)->GetValues();
    EXPECT_GE(values.Count(), count);
    return std::vector<std::int32_t>(values.Data() + values.Count() - count,
                                     values.Data() + values.Count());
  }
  // Channel 0 is the raw line, channel 1 the filtered one.
  bool Shown(int channel) { return view_->Graph()->Channel(channel)->IsVisible() != 0; }
  template <class T>
  T* Control(int id) {
    // Searches the view held at the moment of the call; a pointer fetched earlier does not outlive
    // a replaced view_.
    return FindControlAs<T>(view_.get(), id);
  }

  // Prompts are answered with OK unless a test queues other answers. The list of asked prompts
  // also lets a test prove that no message came up.
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope promptScope_{prompts_};
  std::unique_ptr<CTargetDataMgr> data_ = std::make_unique<CTargetDataMgr>();
  std::unique_ptr<CViewCtrlFlow> view_;  // made once the settings are in place
  std::uint16_t sequence_ = 0;
};

TEST(HistoryTimeLabels, ReadAsTimeBeforeTheNewestSample) {
  Graph graph;
  struct Case {
    int periodMs;
    double value;
    const char* text;
  };
  // The label is value times period, cut to whole seconds: -3700 samples of 1 s are 3600 + 100 s,
  // so 1:01:40, and -50400 samples of 5 s are 252000 s, so 70 hours. The minus sign stays even for
  // zero.
  const Case cases[] = {
      {1000, -90, "-1:30"},
      {1000, -3700, "-1:01:40"},
      {1000, 0, "-0:00"},
      {500, -3, "-0:01"},           // 1.5 s, whole seconds
      {5000, -50400, "-70:00:00"},  // beyond 60 hours the hours still count on
      {0, -90, "keep"},             // period not known: the numeric label stays
  };
  for (const Case& c : cases) {
    graph.SetSamplePeriodMs(c.periodMs);
    // Starting from "keep" shows whether the formatter wrote anything: with a period of 0 it must
    // leave the caller's text alone.
    std::string text = "keep";
    graph.OnFormatXLabel(text, c.value, -100, 0);
    EXPECT_EQ(text, c.text) << c.periodMs << " ms, " << c.value;
  }
}

TEST_F(CtrlFlowViewTest, HistoryIsDrawnScaledWithItsTimeAxis) {
  Graph* graph = view_->Graph();
  EXPECT_EQ(graph->VerticalScale(), 50);
  EXPECT_EQ(Control<QLineEdit>(CViewCtrlFlow::kIdZeroOffset)->text(), "0.000");
  // With a scale of 50 the chart value is sample / 50 * 1000: 25 gives 500, -100 gives -2000 and
  // 0.5 gives 10. A NaN has no place on the chart and is drawn as 0.
  SendHistory({25, -100, 0.5f, std::numeric_limits<float>::quiet_NaN()});

  // +-1000 on the chart is +-scale.
  EXPECT_EQ(LastPoints(0, 4), (std::vector<std::int32_t>{500, -2000, 10, 0}));
  const int n = data_->HistCapacity();
  // The axis covers the whole history buffer although only four samples have arrived; they sit at
  // its right end, which is why LastPoints finds them.
  EXPECT_EQ(graph->GetXLast(), n);
  EXPECT_EQ(graph->GetZoom(), 10) << "the chart opens on the newest tenth";
  // The newest sample is at 0 and older ones run to the left, so zoom 10 shows from -n/10 to 0.
  EXPECT_EQ(graph->Axis().GetXScale().minimum, -n / 10);
  EXPECT_EQ(graph->Axis().GetXScale().maximum, 0);
  EXPECT_EQ(graph->Axis().GetYScale().format, "%.0f");
  EXPECT_EQ(graph->SamplePeriodMs(), 1000);
  EXPECT_EQ(graph->XCaption().GetText(), "hh:mm:ss (1.00 s/sample)");
  EXPECT_EQ(graph->YCaption().GetText(), data_->GetDisplayQuantityText());

  // A new scale needs only a redraw.
  graph->SetVerticalScale(0.1);
  SendHistory({0.05f});
  // 0.05 / 0.1 * 1000 = 500: the sample is converted with the new scale, and the axis labels
  // change to two decimals.
  EXPECT_EQ(LastPoints(0, 1), (std::vector<std::int32_t>{500}));
  EXPECT_EQ(graph->Axis().GetYScale().format, "%.2f");
  EXPECT_EQ(graph->Axis().GetYScale().maximum, 0.1);
  // Values far beyond the scale are held at the chart's integer limits.
  SendHistory({1e30f, -1e30f});
  using Limits = std::numeric_limits<std::int32_t>;
  // 1e30 / 0.1 * 1000 is far above 2147483647; converting it to an integer without the limit would
  // be undefined.
  EXPECT_EQ(LastPoints(0, 2), (std::vector<std::int32_t>{Limits::max(), Limits::min()}));
}

// Each new history keeps the chart values of the samples that only moved along; after
// every step the chart must hold what converting the whole history would give.
TEST_F(CtrlFlowViewTest, AScrollingHistoryShowsWhatAWholeConversionWould) {
  Graph* graph = view_->Graph();
  // Converts every sample of both channels afresh with ChartValue and compares the result with
  // what the chart holds. Mismatches are only counted, so a wrong step gives one failure instead
  // of one for each sample. The sizes are asserted first because the loop indexes all four arrays
  // with the same range.
  auto expectWhole = [&](const std::string& step) {
    const HistDataSnapshot history = data_->GetHistData(0);
    const XDataStorage<std::int32_t>& raw = graph->Channel(0)->GetValues();
    const XDataStorage<std::int32_t>& filtered = graph->Channel(1)->GetValues();
    ASSERT_EQ(raw.Count(), history.first.size()) << step;
    ASSERT_EQ(filtered.Count(), history.second.size()) << step;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < history.first.size(); ++i) {
      wrong += raw.Data()[i] != graph->ChartValue(history.first[i]);
      wrong += filtered.Data()[i] != graph->ChartValue(history.second[i]);
    }
    EXPECT_EQ(wrong, 0u) << step;
  };
  std::vector<float> values;
  for (int i = 0; i < 7; ++i) values.push_back(static_cast<float>(i) * 3.5f - 10);
  data_->SetHistFilter(3);
  SendHistory(values);
  expectWhole("first history");
  SendHistory({1, 2, std::numeric_limits<float>::quiet_NaN()});
  expectWhole("three more");
  // An empty block leaves the sequence number where it is, and the single sample after it must
  // still be joined on correctly.
  SendHistory({});
  SendHistory({40});
  expectWhole("one more");
  data_->SetHistFilter(5);  // every filtered value changes, none scrolls in
  SendHistory({-4, 8});
  expectWhole("new filter length");
  // The new scale makes all kept chart values stale: the sample 8 stood at 160 with scale 50 and
  // belongs at 16000 with scale 0.5.
  graph->SetVerticalScale(0.5);
  SendHistory({0.25f});
  expectWhole("new scale");
  // After clearing, no earlier chart value may be reused, although the sequence number of the next
  // block simply continues.
  data_->ClearHistory();
  SendHistory({7, 7});
  expectWhole("cleared");
  // Five samples more than the buffer holds, so not one old sample remains to be moved along.
  std::vector<float> many(static_cast<std::size_t>(data_->HistCapacity()) + 5, 2.0f);
  SendHistory(many);
  expectWhole("more than the whole buffer");
}

// Switching off the only visible line must switch the other one on, so the chart never goes empty.
// The check boxes and the channels are compared separately, because a box could change without its
// line following.
TEST_F(CtrlFlowViewTest, OneLineAlwaysStaysAndTheChoiceSurvivesANewScale) {
  SendHistory({1});
  auto* raw = Control<QCheckBox>(CViewCtrlFlow::kIdShowRaw);
  auto* filtered = Control<QCheckBox>(CViewCtrlFlow::kIdFiltered);
  ASSERT_TRUE(raw && filtered);
  EXPECT_TRUE(raw->isChecked());
  EXPECT_FALSE(filtered->isChecked());
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(Shown(1));

  raw->click();  // off, while the filtered line is off too
  EXPECT_FALSE(raw->isChecked());
  EXPECT_TRUE(filtered->isChecked());
  EXPECT_FALSE(Shown(0));
  EXPECT_TRUE(Shown(1));

  view_->Graph()->SetVerticalScale(5);
  SendHistory({2});
  EXPECT_FALSE(Shown(0)) << "a set-up of the chart keeps the operator's lines";
  EXPECT_TRUE(Shown(1));

  filtered->click();  // off: raw comes back
  EXPECT_TRUE(raw->isChecked());
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(Shown(1));
}

TEST_F(CtrlFlowViewTest, FilteredSwitchSetsTheHistoryFilterLength) {
  std::vector<float> ramp;
  // For a ramp ending at 39 the mean of the last N values is 39 - (N - 1) / 2, so each filter
  // length gives its own result: 29.5 for 20 and 37.5 for 4.
  for (int i = 0; i < 40; ++i) ramp.push_back(static_cast<float>(i));
  SendHistory(ramp);
  // Without a filter the filtered series equals the raw one, so it ends in 39 as well.
  EXPECT_EQ(data_->GetHistData(1).second.back(), 39) << "no filter yet";
  Control<QCheckBox>(CViewCtrlFlow::kIdFiltered)->click();
  // The hidden length is 20: the mean of the last 20 values of the ramp.
  EXPECT_FLOAT_EQ(data_->GetHistData(1).second.back(), 29.5f);
  // No new samples are sent after the change: the values already in the history must be filtered
  // again with the new length.
  view_->OnFilterSpin(4);
  EXPECT_EQ(Control<QLineEdit>(CViewCtrlFlow::kIdFilterLength)->text(), "4");
  EXPECT_FLOAT_EQ(data_->GetHistData(1).second.back(), 37.5f);
}

TEST_F(CtrlFlowViewTest, ZoomAndScaleChoicesAreSavedInTheSettings) {
  SendHistory({1});
  auto* zoom = Control<QComboBox>(CViewCtrlFlow::kIdZoom);
  auto* scale = Control<QComboBox>(CViewCtrlFlow::kIdScale);
  EXPECT_EQ(zoom->currentText(), "x10");
  EXPECT_EQ(scale->count(), 14);
  EXPECT_EQ(scale->itemText(13), "Custom");

  zoom->setCurrentIndex(5);
  // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the signal is
  // sent by hand.
  emit zoom->activated(5);
  EXPECT_EQ(view_->Graph()->GetZoom(), 50);
  scale->setCurrentIndex(2);
  emit scale->activated(2);
  EXPECT_EQ(view_->Graph()->VerticalScale(), 0.1);

  CSysSettings stored;  // loads what the registry holds now
  EXPECT_EQ(stored.histGraphScaleX, 5);
  EXPECT_EQ(stored.histGraphScaleY, 2);
}

TEST_F(CtrlFlowViewTest, CustomScaleComesFromTheNumberPopupBelowTheComboBox) {
  auto* scale = Control<QComboBox>(CViewCtrlFlow::kIdScale);
  // This only selects the entry; the popup opens when OnScaleChanged is called below.
  scale->setCurrentIndex(CViewCtrlFlow::kCustomScaleIndex);
  struct Step {
    const char* typed;  // null: Cancel
    double scaleAfter;
  };
  // The steps build on each other: 2.5 is accepted once, and the two refused entries after it must
  // leave it in force.
  const Step steps[] = {
      {nullptr, 1.0},  // cancelled: the previous custom value is kept and applied
      {"2.5", 2.5},
      {"0", 2.5},  // a scale must be above zero
      {"-4", 2.5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.typed ? step.typed : "cancel");
    QString initial;
    QPoint position;
    // Must be set up before OnScaleChanged, which returns only after the popup has closed. For the
    // same reason the references to `initial`, `position` and `step` are still valid when the
    // handler runs.
    OnNextModal([&](QWidget* modal) {
      auto* popup = qobject_cast<CDlgPopupEditNum*>(modal);
      ASSERT_NE(popup, nullptr);
      initial = popup->Edit()->text();
      position = popup->Position();
      if (!step.typed) {
        popup->reject();
        return;
      }
      popup->Edit()->setText(step.typed);
      FindControlAs<QPushButton>(popup, kIdOk)->click();
    });
    view_->OnScaleChanged();
    EXPECT_EQ(view_->Graph()->VerticalScale(), step.scaleAfter);
    // The popup's corner lies two pixels below the lower left corner of the combo box, in screen
    // coordinates.
    EXPECT_EQ(position, scale->mapToGlobal(QPoint(0, scale->height() + 2)));
    EXPECT_FALSE(initial.isEmpty());
  }
  // Fresh settings objects read the stored values back, which shows that 0 and -4 were not saved
  // either.
  EXPECT_EQ(CSysSettings().histGraphScaleCustomValue, 2.5);
  EXPECT_EQ(CSysSettings().histGraphScaleY, CViewCtrlFlow::kCustomScaleIndex);
}

TEST_F(CtrlFlowViewTest, StoredScaleOutOfRangeStillGivesAUsableScale) {
  // The view takes its scale from the settings while it is built, so the old one goes first and a
  // new one is made after the change.
  view_.reset();
  GetSysSettings().histGraphScaleY = 42;
  GetSysSettings().histGraphScaleCustomValue = 0;
  view_ = std::make_unique<CViewCtrlFlow>();
  // Index 42 lies past the 14 entries and falls back to Custom. The custom value 0 would mean
  // dividing by zero, so 1.0 takes its place, and 0.5 is then drawn at 500.
  EXPECT_EQ(Control<QComboBox>(CViewCtrlFlow::kIdScale)->currentIndex(),
            CViewCtrlFlow::kCustomScaleIndex);
  EXPECT_EQ(view_->Graph()->VerticalScale(), 1.0);
  SendHistory({0.5f});
  EXPECT_EQ(LastPoints(0, 1), (std::vector<std::int32_t>{500}));
}

TEST(NumberPopup, StaysOpenUntilTheTextIsACompleteNumber) {
  auto prompts = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope scope(prompts);
  CDlgPopupEditNum popup(QPoint(10, 10), "1.00");
  // Shown without a modal loop, so the test can click OK and look at the popup in between.
  popup.show();
  auto* ok = FindControlAs<QPushButton>(&popup, kIdOk);
  struct Case {
    const char* text;
    const char* message;  // null: accepted
  };
  // Leading blanks are accepted, trailing ones are not. The accepted text comes last because it
  // closes the popup.
  const Case cases[] = {
      {"12abc", "Please enter a numeric value"},
      {"", "Please enter a value"},
      {"12.5 ", "Please enter a numeric value"},
      {" 12.5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The script keeps the prompts of earlier cases, so each case compares with the count before
    // its own click.
    const std::size_t asked = prompts->AskedCount();
    popup.Edit()->setText(c.text);
    ok->click();
    if (c.message) {
      ASSERT_EQ(prompts->AskedCount(), asked + 1);
      EXPECT_EQ(prompts->Asked().back().text, c.message);
      EXPECT_EQ(prompts->Asked().back().type & MB_ICONMASK, MB_ICONINFORMATION);
      EXPECT_TRUE(popup.isVisible());
    } else {
      EXPECT_EQ(prompts->AskedCount(), asked);
      EXPECT_EQ(popup.result(), QDialog::Accepted);
      EXPECT_EQ(popup.Value(), 12.5);
    }
  }
}

TEST_F(CtrlFlowViewTest, SetZeroSwitchesCoilNineOnOnlyWithRunData) {
  const RegisterBlockPtr& coils = data_->GetRegisterBlock(kCoilWriteBlock);
  Control<QPushButton>(CViewCtrlFlow::kIdSetZero)->click();
  EXPECT_EQ(coils->Get(9), 0) << "no run data yet";
  // The zero bytes are enough: the button asks whether file 0 is there, not what it contains.
  InstallFile(*data_, 0, PayloadBytes(48));
  Control<QPushButton>(CViewCtrlFlow::kIdSetZero)->click();
  EXPECT_EQ(coils->Get(9), 0xFF00);
}

TEST_F(CtrlFlowViewTest, ZeroOffsetFollowsFileFour) {
  // The field shows the sum of the two floats at offsets 16 and 20: 0.5 + 0.25 = 0.750.
  InstallFile(*data_, 4, PayloadBytes(40).F32(16, 0.5f).F32(20, 0.25f));
  // File 4 is already in place, yet a notice about file 3 must not refresh the field.
  DbNotifySend(kDbNotifyFileRefreshed, 3);
  EXPECT_EQ(Control<QLineEdit>(CViewCtrlFlow::kIdZeroOffset)->text(), "0.000");
  DbNotifySend(kDbNotifyFileRefreshed, 4);
  EXPECT_EQ(Control<QLineEdit>(CViewCtrlFlow::kIdZeroOffset)->text(), "0.750");
}

TEST_F(CtrlFlowViewTest, SavingWritesTheNewestPointsAfterAHeader) {
  Graph* graph = view_->Graph();
  // Nothing has been received yet, so a message must appear instead of a file dialog; no handler
  // is waiting that could close one.
  graph->OnContextCommand(CViewCtrlFlow::kCmdSaveHistory);
  ASSERT_EQ(prompts_->AskedCount(), 1u);
  EXPECT_EQ(prompts_->Asked()[0].text, "No Historical Data available");

  // The values show the number format of the file: no trailing zeros, and six significant digits,
  // so 1234567 is written as 1.23457e+06.
  SendHistory({1.5f, 2.25f, -3, 1234567.0f});
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("views-history-" + std::to_string(::getpid()) + ".csv");
  OnNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(file.string()));
    // QFileDialog makes accept() protected, while QDialog has it public; the virtual call still
    // reaches the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
  });
  graph->OnContextCommand(CViewCtrlFlow::kCmdSaveHistory);
  std::string written;
  ASSERT_TRUE(platform::ReadWholeFile(file, written));
  // Only the four received samples are written, not the whole buffer the chart spans.
  EXPECT_EQ(written, "Historical Data File - " + data_->GetDisplayQuantityText() +
                         " - Number of points = 4\n1.5\n2.25\n-3\n1.23457e+06\n");
  std::filesystem::remove(file);
  EXPECT_EQ(prompts_->AskedCount(), 1u) << "no message after a good save";
}

TEST_F(CtrlFlowViewTest, ClearingAsksFirst) {
  SendHistory({1, 2, 3});
  // Answers are used in order: the first command gets No and must keep all three samples, the
  // second gets Yes and empties the history.
  prompts_->Answer({IDNO, IDYES});
  view_->Graph()->OnContextCommand(CViewCtrlFlow::kCmdClearHistory);
  EXPECT_EQ(data_->GetHistData(0).fillCount, 3);
  view_->Graph()->OnContextCommand(CViewCtrlFlow::kCmdClearHistory);
  EXPECT_EQ(data_->GetHistData(0).fillCount, 0);
  ASSERT_EQ(prompts_->AskedCount(), 2u);
  EXPECT_EQ(prompts_->Asked()[0].text, "Are you sure you want to clear the hist data?");
  EXPECT_EQ(prompts_->Asked()[0].type, MB_YESNO | MB_ICONQUESTION);
}

}  // namespace
