/*
 * Fills a list with the data snapshots found in a folder and swaps the instrument's live data for
 * the selected one. The browse and load buttons both end in RefreshSnapshotList, which rebuilds
 * the rows and paths_ together so that a row's index finds its path. Ticking the box, changing the
 * current row or hiding the panel runs ShowSelectedSnapshot, which pauses the worker before it
 * loads and starts it again on the way back. One file-wide flag records which state holds, also
 * for callers without a panel.
 */
#include "views/ctrl_panel_load.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "comm/target_data_mgr.h"
#include "config/ole_date.h"
#include "config/snapshot_file.h"
#include "config/snapshot_records.h"
#include "config/snapshot_storage.h"
#include "config/target_snapshot_data.h"
#include "toolkit/prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/wtl_edit_browser_ctrl.h"
#include "views/folder_chooser.h"
#include "views/table_text.h"
#include "views/view_text_ids.h"

namespace {

bool snapshotShown = false;

// The snapshots of a folder, sorted by name: the folder search of this system returns
// them in no particular order.
std::vector<std::string> FindSnapshots(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code error;
  // With the error code given, a folder that is missing or cannot be opened yields no entries
  // instead of an exception, so the list just ends up empty.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::filesystem::path& path = entry.path();
    std::string extension = path.extension().string();
    // Makes the match ignore case, so "DATA.QFD" is listed as well. The lambda takes an unsigned
    // char because tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".qfd" && entry.is_regular_file(error)) paths.push_back(path.string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// "%Y/%m/%d %H:%M:" of the description's time; empty for a date that means no time.
std::string DateColumnText(double oleDate) {
  const std::optional<std::tm> time = TimeFromOleDate(oleDate);
  if (!time) return {};
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:", &*time);
  return std::string(text, n);
}

}  // namespace

bool IsSnapshotShown() { return snapshotShown; }

CCtrlPanelLoad::CCtrlPanelLoad(QWidget* parent) : QDialog(parent) {
  SetControlId(this, kIdd);
  setWindowTitle(TableQText(kTextLoadPanelCaption));
  setModal(false);
  setSizeGripEnabled(false);
  folder_ = new QLineEdit(this);
  SetControlId(folder_, kIdFolder);
  auto* loadFiles = new QPushButton(TableQText(kTextLoadFiles), this);
  SetControlId(loadFiles, kIdLoadFiles);
  showSelected_ = new QCheckBox(TableQText(kTextShowSelectedSnapshot), this);
  SetControlId(showSelected_, kIdShowSelected);
  list_ = new QTreeWidget(this);
  SetControlId(list_, kIdList);
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHeaderLabels({TableQText(kTextColumnDate), TableQText(kTextColumnDescription)});
  list_->setColumnWidth(0, 110);
  list_->setColumnWidth(1, 250);

  auto* row = new QHBoxLayout;
  row->addWidget(folder_, 1);
  row->addWidget(loadFiles);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(showSelected_);
  layout->addWidget(list_, 1);
  resize(420, 300);

  browser_ = new CWtlEditBrowserCtrl(this);
  browser_->SubclassWindow(folder_);
  folder_->setText(QString::fromStdString(GetSysSettings().snapshotDir));

  connect(browser_, &CWtlEditBrowserCtrl::browseClicked, this, [this](QLineEdit*) { OnBrowse(); });
  connect(loadFiles, &QPushButton::clicked, this,
          [this] { RefreshSnapshotList(folder_->text().toStdString()); });
  connect(showSelected_, &QCheckBox::clicked, this, [this] { ShowSelectedSnapshot(); });
  // Only a change of the current row loads: paints and hovering do not.
  connect(list_, &QTreeWidget::currentItemChanged, this, [this] { ShowSelectedSnapshot(); });
}

bool CCtrlPanelLoad::IsShowingSnapshot() const { return snapshotShown; }

void CCtrlPanelLoad::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // A spontaneous hide comes from the window system, for example when the window is minimised; the
  // snapshot stays on show then.
  if (event->spontaneous()) return;
  // setChecked does not emit clicked, so the return to live data needs the explicit call below.
  showSelected_->setChecked(false);
  ShowSelectedSnapshot();
}

void CCtrlPanelLoad::OnBrowse() {
  if (auto folder = ChooseFolder(this, TableQText(kTextSelectSnapshotFolder),
                                 folder_->text().toStdString())) {
    folder_->setText(QString::fromStdString(*folder));
    RefreshSnapshotList(*folder);
  }
}

void CCtrlPanelLoad::RefreshSnapshotList(const std::string& folder) {
  CSysSettings& settings = GetSysSettings();
  if (folder != settings.snapshotDir) {
    settings.snapshotDir = folder;
    settings.SaveToRegistry();
  }
  // Clearing and refilling can change the current item, which would call ShowSelectedSnapshot
  // while paths_ does not match the rows yet.
  list_->blockSignals(true);
  list_->clear();
  paths_.clear();
  for (const std::string& path : FindSnapshots(folder)) {
    // Stands in when the file opens but its description stream cannot be read: such a file is
    // still offered.
    SnapshotDescription description = SnapshotDescription::Now();
    try {
      SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kRead);
      std::array<std::uint8_t, SnapshotDescription::kBytes> bytes{};
      if (storage.ReadRecordStream(kDescriptionStream, bytes))
        description = SnapshotDescription::Decode(bytes);
    } catch (const std::exception&) {
      continue;  // not a snapshot: it is not offered
    }
    // Appended together with its row and only after the file was opened, so a skipped file leaves
    // no gap: with the second of three files rejected, row 1 and paths_[1] both mean the third.
    paths_.push_back(path);
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::fromStdString(DateColumnText(description.time)));
    item->setText(1, QString::fromStdString(description.comment));
  }
  list_->setCurrentItem(nullptr);
  list_->blockSignals(false);
}

void CCtrlPanelLoad::ShowSelectedSnapshot() {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target) return;
  if (!showSelected_->isChecked()) {
    // The worker is started only if it had been paused for a snapshot; unticking with none shown
    // leaves it alone.
    if (snapshotShown) target->SetWorkerEnabled(1, PauseWait::kNoWait);
    snapshotShown = false;
    return;
  }
  const int index = list_->indexOfTopLevelItem(list_->currentItem());
  // A ticked box without a selected row gives index -1: nothing is paused, and the later selection
  // loads.
  if (index < 0 || index >= static_cast<int>(paths_.size())) return;
  // A reply in flight would land over the snapshot: wait for the running exchange.
  target->SetWorkerEnabled(0, PauseWait::kUntilIdle);
  snapshotShown = true;
  try {
    SnapshotStorage storage =
        OpenSnapshotStorage(paths_[static_cast<std::size_t>(index)], SnapshotOpenMode::kRead);
    TargetSnapshotData destination(*target);
    ++loads_;
    LoadInstrumentSnapshot(storage, destination);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error, MB_OK, this);
    // A failed open or load ends as if the box had been unticked; setChecked does not trigger the
    // handler, so the worker and the flag are put back by hand.
    showSelected_->setChecked(false);
    target->SetWorkerEnabled(1, PauseWait::kNoWait);
    snapshotShown = false;
  }
}
