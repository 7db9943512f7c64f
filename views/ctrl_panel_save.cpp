/*
 * Freezes the instrument's live data, asks for a folder and a comment, and writes the snapshot.
 * The freeze box drives the hold of the target data manager and enables the save button.
 * SaveDataSnapshot then runs the comment dialog, which may answer from the stored settings without
 * appearing, passes its folder and comment with the local time to WriteDataSnapshot, and shows the
 * resulting path in a short-lived window. Hiding the panel releases the hold. The folder and the
 * choice of when to ask live in the shared system settings, so they carry over to the next save.
 */
#include "views/ctrl_panel_save.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <ctime>
#include <exception>

#include "comm/target_data_mgr.h"
#include "config/config_file_dialogs.h"
#include "config/target_snapshot_data.h"
#include "toolkit/prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/format_string.h"
#include "views/data_snapshot_writer.h"
#include "views/folder_chooser.h"
#include "views/table_text.h"
#include "views/view_text_ids.h"

namespace {

constexpr int kPleaseWaitMs = 600;

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct rather than the C library's shared buffer, so a time
  // conversion in another thread cannot change the result.
  localtime_r(&now, &local);
  return local;
}

}  // namespace

// --- the comment dialog ------------------------------------------------------------------------

CDataSaveComments::CDataSaveComments(QWidget* parent) : QDialog(parent) {
  SetControlId(this, kIdd);
  setWindowTitle(TableQText(kTextSavingDataCaption));
  folderEdit_ = new QLineEdit(this);
  SetControlId(folderEdit_, kIdFolder);
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  SetControlId(browse, kIdBrowse);
  commentEdit_ = new QPlainTextEdit(this);
  SetControlId(commentEdit_, kIdComment);
  onlyWithShiftBox_ = new QCheckBox(TableQText(kTextOnlyWithShift), this);
  SetControlId(onlyWithShiftBox_, kIdOnlyWithShift);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(TableQText(kTextLabelDirectory), this), 0, 0);
  grid->addWidget(folderEdit_, 0, 1);
  grid->addWidget(browse, 0, 2);
  grid->addWidget(new QLabel(TableQText(kTextLabelComment), this), 1, 0, Qt::AlignTop);
  grid->addWidget(commentEdit_, 1, 1, 1, 2);
  grid->addWidget(onlyWithShiftBox_, 2, 0, 1, 3);
  grid->addWidget(buttons, 3, 0, 1, 3);

  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CDataSaveComments::ShowIfNeeded(QWidget* /*parent*/) {
  const CSysSettings& settings = GetSysSettings();
  // Both results are set before the early return because the caller reads them whether or not the
  // dialog ran. Clearing the comment keeps the text of an earlier run out of this save.
  folder_ = settings.snapshotDir;
  comment_.clear();
  // With a stored folder and setting 1, a plain click returns Accepted at once; Shift+click,
  // setting 0 or an empty folder opens the dialog.
  if (!folder_.empty() && !HeldKeys().shift && settings.snapshotShowOnlyWithCtrlKey != 0)
    return QDialog::Accepted;
  onlyWithShift_ = settings.snapshotShowOnlyWithCtrlKey;
  folderEdit_->setText(QString::fromStdString(folder_));
  commentEdit_->setPlainText(QString::fromStdString(comment_));
  onlyWithShiftBox_->setChecked(onlyWithShift_ == 1 || onlyWithShift_ == 2);
  return exec();
}

void CDataSaveComments::OnBrowse() {
  if (auto folder = ChooseFolder(this, TableQText(kTextSelectSnapshotFolder),
                                 folderEdit_->text().toStdString()))
    folderEdit_->setText(QString::fromStdString(*folder));
}

// An empty folder keeps the dialog open, and the settings are touched only after that check, so
// neither Cancel nor a refused OK changes what is stored.
void CDataSaveComments::accept() {
  folder_ = folderEdit_->text().toStdString();
  comment_ = commentEdit_->toPlainText().toStdString();
  onlyWithShift_ = onlyWithShiftBox_->isChecked() ? 1 : 0;
  if (folder_.empty()) {
    MessageBoxById(kTextSpecifyDirectory, MB_OK | MB_ICONINFORMATION, this);
    return;
  }
  CSysSettings& settings = GetSysSettings();
  // The box yields only 0 or 1, so a stored 2 accepted with the box still checked differs from 1
  // and is saved as 1. Unchanged values cause no registry write.
  if (settings.snapshotShowOnlyWithCtrlKey != onlyWithShift_ || settings.snapshotDir != folder_) {
    settings.snapshotShowOnlyWithCtrlKey = onlyWithShift_;
    settings.snapshotDir = folder_;
    settings.SaveToRegistry();
  }
  QDialog::accept();
}

// --- the wait window ---------------------------------------------------------------------------

CPleaseWait::CPleaseWait(int delayMs, QWidget* owner)
    : QDialog(owner), delayMs_(delayMs), text_(new QLabel(TableQText(kTextPleaseWait), this)) {
  SetControlId(this, kIdd);
  SetControlId(text_, kIdText);
  setModal(false);
  // The window deletes itself when closed, so it must be created with new and its pointer not used
  // after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  text_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  show();
  // Paints at once instead of waiting for the next pass of the event loop.
  repaint();
}

void CPleaseWait::SetText(const QString& text) { text_->setText(text.left(256)); }

void CPleaseWait::CloseAfterDelay() {
  // The timer is bound to this window: if its owner destroys it first, the close is never called.
  // A negative delay counts as 0.
  QTimer::singleShot(std::max(delayMs_, 0), this, &QWidget::close);
}

// --- the panel ---------------------------------------------------------------------------------

CCtrlPanelSave::CCtrlPanelSave(QWidget* parent) : QDialog(parent) {
  SetControlId(this, kIdd);
  setWindowTitle(TableQText(kTextSavePanelCaption));
  setModal(false);
  save_ = new QPushButton(TableQText(kTextSaveButton), this);
  SetControlId(save_, kIdSave);
  freeze_ = new QCheckBox(TableQText(kTextFreezeData), this);
  SetControlId(freeze_, kIdFreeze);
  auto* row = new QHBoxLayout;
  row->addWidget(save_);
  row->addWidget(freeze_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(new QLabel(TableQText(kTextSaveShiftHint), this));
  save_->setEnabled(false);

  // clicked reports the operator's clicks but not setChecked, so code that changes the box has to
  // call OnFreeze itself, as hideEvent does.
  connect(freeze_, &QCheckBox::clicked, this, [this] { OnFreeze(); });
  connect(save_, &QPushButton::clicked, this, [this] { SaveDataSnapshot(); });
}

// Releases the hold when the panel goes away, since the live data would otherwise stay frozen with
// no box in view to release it.
void CCtrlPanelSave::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (event->spontaneous()) return;  // minimised with its owner: still the operator's choice
  freeze_->setChecked(false);
  OnFreeze();
}

void CCtrlPanelSave::OnFreeze() {
  const bool frozen = freeze_->isChecked();
  save_->setEnabled(frozen);
  CTargetDataMgr* target = GetTargetDataMgr();
  // SetHold is called only on a real change, so hiding a panel that was never frozen does not
  // disturb the data object.
  if (target && target->IsHeld() != frozen) target->SetHold(frozen);
}

std::string CCtrlPanelSave::SaveDataSnapshot() {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return {};
  CDataSaveComments comments(this);
  if (comments.ShowIfNeeded(QApplication::activeWindow()) != QDialog::Accepted) return {};
  try {
    TargetSnapshotData source(*target);
    // The time is taken after the comment dialog has closed, so the file name tells when the save
    // was made, not when the button was pressed.
    const std::filesystem::path path =
        WriteDataSnapshot(comments.Folder(), comments.Comment(), source, LocalTimeNow());
    // Reached only when the write did not throw. The window is not waited for: the path is
    // returned while it is still open.
    auto* wait = new CPleaseWait(kPleaseWaitMs, this);
    wait->SetText(QString::fromStdString(
        FormatString(CheckedTableFormat(kTextSavingFile).c_str(), path.string().c_str())));
    wait->CloseAfterDelay();
    return path.string();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error, MB_OK, this);
  }
  return {};
}
