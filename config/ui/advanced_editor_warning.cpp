#include "config/ui/advanced_editor_warning.h"

#include <QCheckBox>
#include <QMessageBox>

#include "config/dont_ask_again.h"
#include "config/hmi_plugin_dialogs.h"
#include "config/ui/hmi_dialog_texts.h"
#include "toolkit/prompt.h"

int ShowAdvancedEditorWarning(QWidget* parent, CDontAskAgain& memory) {
  if (const std::optional<int> remembered = memory.RememberedAnswer()) return *remembered;
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kAdvancedEditorWarningCaption),
                  HmiDialogText(kAdvancedEditorWarningText), QMessageBox::Ok, parent);
  auto* dontAskAgain = new QCheckBox(HmiDialogText(kDontAskAgainText), &box);
  box.setCheckBox(dontAskAgain);
  box.exec();
  const int answer = IDOK;
  if (dontAskAgain->isChecked()) memory.Remember(answer);
  return answer;
}
