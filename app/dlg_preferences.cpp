#include "app/dlg_preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/status_text_ids.h"
#include "toolkit/hidden_features.h"
#include "toolkit/prompt.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_ok_cancel.h"

namespace {

QString Text(std::uint32_t id) { return QString::fromUtf8(GetTranslatedString(id)); }

QCheckBox* CheckBox(QWidget* parent, int id, std::uint32_t textId) {
  auto* box = new QCheckBox(Text(textId), parent);
  SetControlId(box, id);
  return box;
}

// Options that could not be stored must not look stored: the dialog says so and stays open.
bool SaveOrSay(CSysSettings& settings, QWidget* dialog) {
  if (settings.SaveToRegistry()) return true;
  MessageBoxById(kTextOptionsNotStored, MB_OK | MB_ICONERROR, dialog);
  return false;
}

QWidget* ParentOrActive(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

}  // namespace

// --- Program Options -------------------------------------------------------------------------

CDlgPreferences::CDlgPreferences(QWidget* parent, KeyModifiersQuery modifiers)
    : QDialog(parent), CZmWinDataExchange(this), modifiers_(modifiers ? std::move(modifiers) : [] {
        return QGuiApplication::queryKeyboardModifiers();
      }) {
  SetControlId(this, kDialogId);
  setWindowTitle(Text(kTextProgramOptions));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Text(kTextOptionsNextStart), this));
  auto* form = new QFormLayout;
  auto* bufferSize = new QLineEdit(this);
  SetControlId(bufferSize, kHistDataBufSize);
  form->addRow(Text(kTextHistDataBufSize), bufferSize);
  layout->addLayout(form);
  layout->addWidget(CheckBox(this, kExpertModeMenu, kTextExpertModeMenu));
  layout->addWidget(CheckBox(this, kEnableIpcServer, kTextProgramDataSharing));
  layout->addWidget(new QLabel(Text(kTextDataSharingNote), this));
  AddOkCancelButtons(this, layout);

  DdxInt(kHistDataBufSize, settings_.histDataBufSize, DdxDirection::kToControls);
  DdxCheck(kExpertModeMenu, settings_.expertModeMenu, DdxDirection::kToControls);
  DdxCheck(kEnableIpcServer, settings_.enableIpcServer, DdxDirection::kToControls);
}

void CDlgPreferences::accept() {
  const Qt::KeyboardModifiers held = modifiers_();
  if (held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier)) {
    RunAdvancedPreferences(this);
    return;
  }
  // A refused size beeps and takes the focus (the exchange's error handling), no message.
  if (!DdxInt(kHistDataBufSize, settings_.histDataBufSize, DdxDirection::kFromControls,
              kMinHistDataBufSize, kMaxHistDataBufSize))
    return;
  DdxCheck(kExpertModeMenu, settings_.expertModeMenu, DdxDirection::kFromControls);
  DdxCheck(kEnableIpcServer, settings_.enableIpcServer, DdxDirection::kFromControls);
  // Only what changed is written, so a later save of the program-wide settings, which
  // still hold the start-up values, leaves these choices in place.
  if (!SaveOrSay(settings_, this)) return;
  QDialog::accept();
}

// --- Advanced Program Options ----------------------------------------------------------------

CDlgPreferencesHiddenRYK::CDlgPreferencesHiddenRYK(QWidget* parent)
    : QDialog(parent), CZmWinDataExchange(this) {
  SetControlId(this, kDialogId);
  setWindowTitle(Text(kTextAdvancedProgramOptions));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Text(kTextOptionsAfterRestart), this));
  layout->addWidget(CheckBox(this, kPidDiagShowFilteredData, kTextPidDiagFiltered));
  layout->addWidget(CheckBox(this, kProgSetpoint, kTextProgSetpoint));
  layout->addWidget(CheckBox(this, kEnableGrams, kTextEnableGrams));
  AddOkCancelButtons(this, layout);

  GetHiddenFeatures(HiddenFeaturesRead::kCached);
  CSysSettings& settings = GetSysSettings();
  int progSetpoint = settings.specFeaturesProgSetpoint ? 1 : 0;
  int enableGrams = settings.specFeaturesEnableGrams ? 1 : 0;
  DdxCheck(kPidDiagShowFilteredData, settings.pidDiagShowFilteredData, DdxDirection::kToControls);
  DdxCheck(kProgSetpoint, progSetpoint, DdxDirection::kToControls);
  DdxCheck(kEnableGrams, enableGrams, DdxDirection::kToControls);
}

void CDlgPreferencesHiddenRYK::accept() {
  CSysSettings& settings = GetSysSettings();
  int progSetpoint = 0;
  int enableGrams = 0;
  DdxCheck(kPidDiagShowFilteredData, settings.pidDiagShowFilteredData, DdxDirection::kFromControls);
  DdxCheck(kProgSetpoint, progSetpoint, DdxDirection::kFromControls);
  DdxCheck(kEnableGrams, enableGrams, DdxDirection::kFromControls);
  settings.specFeaturesProgSetpoint = progSetpoint != 0;
  settings.specFeaturesEnableGrams = enableGrams != 0;
  if (!SaveOrSay(settings, this)) return;
  QDialog::accept();
}

int RunPreferences(QWidget* parent) {
  CDlgPreferences dialog(ParentOrActive(parent));
  return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

int RunAdvancedPreferences(QWidget* parent) {
  CDlgPreferencesHiddenRYK dialog(ParentOrActive(parent));
  return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
