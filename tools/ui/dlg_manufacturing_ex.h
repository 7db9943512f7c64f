// "Quorin Manufacturing": the modeless station dialog. The operator picks the profile,
// presses Start and watches one status row per step, the run log and Pass or Fail in large
// letters; a new module plugged in after a passed run starts the next run by itself. The
// sequence runs on the station's worker; the dialog only shows the station's state, which
// it reads on its own thread whenever the station reports a change.
#pragma once

#include <QDialog>
#include <map>
#include <memory>

#include "toolkit/db_notify.h"
#include "tools/manufacturing_station.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

class CDlgManufacturingEx : public QDialog, private CDbNotify {
  Q_OBJECT
 public:
  static constexpr int kIdProfilePath = 1028;
  static constexpr int kIdBrowse = 1136;
  static constexpr int kIdStartStop = 1195;
  static constexpr int kIdLog = 1060;
  static constexpr int kIdIdentity = 1196;
  static constexpr int kIdPartNumber = 1131;
  static constexpr int kIdState = 1130;
  static constexpr int kIdSelfTestDetails = 2345;
  static constexpr int kTimerMs = 500;

  // Starts the station's worker at once; deletes itself when closed.
  explicit CDlgManufacturingEx(CTargetDataMgr& target, QWidget* parent = nullptr);
  ~CDlgManufacturingEx() override;

  ManufacturingStation& Station() { return *station_; }
  // The displayed state text, a row's text and background, the log lines.
  QString StateText() const;
  QString RowText(int row) const;
  QColor RowColour(int row) const;
  QStringList LogLines() const;
  // Shows the station's state now (also what the posted refreshes do).
  void Refresh();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  struct Link;
  void OnDbNotify(std::uint32_t id, std::int32_t value) override;
  void OnTimer();
  void Browse();
  void ReadProfileOnce();
  void ShowSelfTestDetails();
  void PaintLabel(QLabel* label, int colour);
  void Quit();

  CTargetDataMgr& target_;
  std::unique_ptr<ManufacturingStation> station_;
  std::shared_ptr<Link> link_;
  bool quit_ = false;
  std::uint32_t shownLogGeneration_ = 0;

  QLineEdit* profile_ = nullptr;
  QPushButton* startStop_ = nullptr;
  QListWidget* log_ = nullptr;
  QLabel* identity_ = nullptr;
  QLabel* partNumber_ = nullptr;
  QLabel* state_ = nullptr;
  std::map<int, QLabel*> rows_;
  QTimer* timer_ = nullptr;
};
