// The plug-in host's windows on the offscreen platform: the editor selection (1012), the
// wizard choice (1073) and the advanced-editor warning with its "don't ask again" box.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "config/dont_ask_again.h"
#include "config/hmi_plugin_dialogs.h"
#include "config/ui/advanced_editor_warning.h"
#include "config/ui/dlg_hmi_selection.h"
#include "config/ui/hmi_plugin_dialogs_qt.h"
#include "config/ui/wizard_selection_dlg.h"
#include "sim/testing/private_registry.h"
#include "toolkit/prompt.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/tests/support/control_test_dialog.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

// Runs `act` on the next modal window once it is up; a window that nobody expected is
// closed after a while so that a test never hangs. `seen` tells whether one came.
void WhenModal(std::function<void(QWidget*)> act, bool* seen = nullptr) {
  if (seen) *seen = false;
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act, seen] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && ++*tries < 200) return;
    timer->stop();
    timer->deleteLater();
    if (modal) {
      if (seen) *seen = true;
      act(modal);
    }
  });
  timer->start(10);
}

QListWidget* List(QWidget* dialog) {
  return FindControlAs<QListWidget>(dialog, CDlgHmiSelection::kListId);
}
QPushButton* Button(QWidget* dialog, int id) { return FindControlAs<QPushButton>(dialog, id); }

TEST(HmiPluginDialogs, EditorSelection) {
  CDlgHmiSelection dialog({"Fixed Transducer Configuration", ""});
  EXPECT_EQ(dialog.windowTitle(), "Editor selection");
  QListWidget* list = List(&dialog);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "Fixed Transducer Configuration");
  EXPECT_EQ(list->item(1)->text(), "");
  EXPECT_EQ(list->currentRow(), 0);
  auto* box = FindControlAs<QCheckBox>(&dialog, CDlgHmiSelection::kSetAsDefaultId);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isHidden());
  EXPECT_FALSE(box->isChecked());
  ASSERT_NE(Button(&dialog, kIdOk), nullptr);
  ASSERT_NE(Button(&dialog, kIdCancel), nullptr);

  // A double click on a line chooses it.
  ShowActive(dialog);
  const QPoint second = list->visualItemRect(list->item(1)).center();
  for (QEvent::Type type :
       {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    SendMouse(list->viewport(), type, second);
  }
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.SelectedPosition(), 1);
  EXPECT_FALSE(dialog.SetAsDefault());
}

// Through the installed service, as the host runs it: OK takes the selected line, Cancel
// nothing.
TEST(HmiPluginDialogs, EditorChoiceThroughTheService) {
  CHmiPluginDialogsQt dialogs;
  WhenModal([](QWidget* modal) {
    List(modal)->setCurrentRow(1);
    Button(modal, kIdOk)->click();
  });
  const std::optional<HmiEditorChoice> chosen = dialogs.ChooseEditor({"A", "B", "C"});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->position, 1);

  WhenModal([](QWidget* modal) { Button(modal, kIdCancel)->click(); });
  EXPECT_FALSE(dialogs.ChooseEditor({"A", "B"}));
}

TEST(HmiPluginDialogs, WizardChoice) {
  struct Case {
    std::vector<std::string> names;
    int shown;
  };
  for (const Case& c : {Case{{"Fixed Transducer", "Pair Wizard A"}, 2}, Case{{"One"}, 1},
                        Case{{"W1", "W2", "W3", "W4"}, 3}}) {
    CWizardSelectionDlg dialog(c.names);
    EXPECT_EQ(dialog.windowTitle(), "Easy Config Selection");
    EXPECT_NE(dialog.findChild<QLabel*>()->text().indexOf(
                  "Please select the type of installation you have."),
              -1);
    for (int i = 0; i < CWizardSelectionDlg::kWizardButtons; ++i) {
      QPushButton* button = Button(&dialog, CWizardSelectionDlg::kFirstWizardButtonId + i);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(!button->isHidden(), i < c.shown) << i;
      if (i < c.shown) {
        EXPECT_EQ(button->text().toStdString(), c.names[static_cast<std::size_t>(i)]);
      }
    }
    EXPECT_EQ(dialog.SelectedPosition(), -1);
  }

  CWizardSelectionDlg dialog({"Fixed Transducer", "Pair Wizard A"});
  Button(&dialog, CWizardSelectionDlg::kFirstWizardButtonId + 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.SelectedPosition(), 1);

  CWizardSelectionDlg other({"A"});
  other.OnCommand(21309);
  EXPECT_EQ(other.SelectedPosition(), 8);
  CWizardSelectionDlg cancelled({"A"});
  Button(&cancelled, kIdCancel)->click();
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
  EXPECT_EQ(cancelled.SelectedPosition(), -1);
}

// Ticked, the box keeps the warning away for good (in the settings store); unticked it
// comes again.
TEST(HmiPluginDialogs, AdvancedEditorWarningRemembersDontAskAgain) {
  CDontAskAgain memory(kAdvancedEditorWarningKey);
  ASSERT_TRUE(memory.Forget());

  enum class Tick : bool { kLeft = false, kSet = true };
  auto answer = [](Tick tick) {
    return [tick](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), "QuorinLink");
      EXPECT_EQ(box->text().toStdString(), kAdvancedEditorWarningText);
      EXPECT_EQ(box->icon(), QMessageBox::Warning);
      ASSERT_NE(box->checkBox(), nullptr);
      box->checkBox()->setChecked(tick == Tick::kSet);
      box->button(QMessageBox::Ok)->click();
    };
  };
  bool seen = false;
  WhenModal(answer(Tick::kLeft), &seen);
  EXPECT_EQ(ShowAdvancedEditorWarning(nullptr, memory), IDOK);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(memory.RememberedAnswer());

  WhenModal(answer(Tick::kSet), &seen);
  EXPECT_EQ(ShowAdvancedEditorWarning(nullptr, memory), IDOK);
  EXPECT_TRUE(seen);
  EXPECT_EQ(memory.RememberedAnswer(), IDOK);

  auto shown = std::make_shared<bool>(false);
  QTimer::singleShot(500, qApp, [shown] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      *shown = true;
      modal->close();
    }
  });
  CHmiPluginDialogsQt().WarnAdvancedEditor();
  EXPECT_FALSE(*shown);
  EXPECT_EQ(CDontAskAgain(kAdvancedEditorWarningKey).RememberedAnswer(), IDOK);
}

}  // namespace
