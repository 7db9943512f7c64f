// The load panel: lists the data snapshots (*.qfd) of a folder with their date and
// description, and while "Show Selected Snapshot" is ticked shows the selected one in
// every view: the communication worker is paused (after any running exchange) and the
// snapshot is loaded into the instrument data object. Unticking, or hiding the panel,
// returns to live data.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class CWtlEditBrowserCtrl;
class QCheckBox;
class QLineEdit;
class QTreeWidget;

class CCtrlPanelLoad : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kIdd = 1071;
  static constexpr int kIdFolder = 2311;
  static constexpr int kIdLoadFiles = 1156;
  static constexpr int kIdShowSelected = 21101;
  static constexpr int kIdList = 2315;

  explicit CCtrlPanelLoad(QWidget* parent = nullptr);

  void RefreshSnapshotList(const std::string& folder);
  void ShowSelectedSnapshot();
  void OnBrowse();

  const std::vector<std::string>& Paths() const { return paths_; }
  // Snapshots loaded since the panel was made, for the tests.
  int LoadCount() const { return loads_; }
  // Whether a snapshot is shown in place of live data.
  bool IsShowingSnapshot() const;

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QLineEdit* folder_;
  CWtlEditBrowserCtrl* browser_;
  QCheckBox* showSelected_;
  QTreeWidget* list_;
  std::vector<std::string> paths_;
  int loads_ = 0;
};

// Whether the program shows a loaded snapshot in place of the instrument's live data.
bool IsSnapshotShown();
