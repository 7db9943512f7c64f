// The target diagnostics window "Flowmeter Operating Data": a small modeless tool window,
// on top, with the pages "Flowmeter Data", "Flowmeter Errors", "Comm Status" and "Flowmeter
// Files". The visible window's current page follows the instrument data object's
// notifications; closing only hides it.
#pragma once

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "comm/ui/target_diagnostics_service.h"
#include "toolkit/db_notify.h"
#include "tools/target_diag_texts.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;

enum TargetDiagPage {
  kDiagPageData = 0,
  kDiagPageErrors = 1,
  kDiagPageComm = 2,
  kDiagPageFiles = 3
};

// Field ids of the pages.
enum TargetDiagControlId : int {
  kIdDiagErrorList = 1047,
  kIdDiagTargetPort = 1040,
  kIdDiagTurnAround = 1042,
  kIdDiagLocalPort = 1043,
  kIdDiagMessages = 1037,
  kIdDiagTimeouts = 1170,
  kIdDiagCrcErrors = 1172,
  kIdDiagOtherErrors = 1174,
  kIdDiagErrorRate = 1041,
  kIdDiagMessagesPerSecond = 1038,
  kIdDiagBytesPerSecond = 1039,
  kIdDiagCommReset = 1158,
  kIdDiagFileList = 1047,
  kIdDiagEraseAll = 1157,
  kIdDiagFreeSpace = 1184,
  kIdDiagAdOffset = 11148,
  kIdDiagIndex = 11175,
};

class CTargetDiagPageTarget;
class CTargetDiagPageTargetErrors;
class CTargetDiagPageCommStatus;
class CTargetDiagPageTargetFiles;

class CTargetDiagSheet : public QDialog, private CDbNotify {
  Q_OBJECT
 public:
  explicit CTargetDiagSheet(QWidget* parent = nullptr);
  ~CTargetDiagSheet() override;

  void ShowPage(int page);
  QTabWidget* Tabs() const { return tabs_; }
  CTargetDiagPageTarget* DataPage() const { return data_; }
  CTargetDiagPageTargetErrors* ErrorsPage() const { return errors_; }
  CTargetDiagPageCommStatus* CommPage() const { return comm_; }
  CTargetDiagPageTargetFiles* FilesPage() const { return files_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void RefreshPage(int page);
  void OnDbNotify(std::uint32_t id, std::int32_t value) override;

  QTabWidget* tabs_ = nullptr;
  CTargetDiagPageTarget* data_ = nullptr;
  CTargetDiagPageTargetErrors* errors_ = nullptr;
  CTargetDiagPageCommStatus* comm_ = nullptr;
  CTargetDiagPageTargetFiles* files_ = nullptr;
};

// Page 0: the run data and the extra fields by firmware.
class CTargetDiagPageTarget : public QWidget {
  Q_OBJECT
 public:
  explicit CTargetDiagPageTarget(QWidget* parent = nullptr);
  void Refresh();
  void OnNotify(std::uint32_t id, std::int32_t value);
};

// Page 1: the status bits and unit flags, rebuilt only when they change.
class CTargetDiagPageTargetErrors : public QWidget {
  Q_OBJECT
 public:
  explicit CTargetDiagPageTargetErrors(QWidget* parent = nullptr);
  void Refresh();
  QListWidget* List() const { return list_; }

 private:
  QListWidget* list_ = nullptr;
  std::optional<std::pair<std::uint32_t, std::uint16_t>> listed_;
};

// Page 2: the link statistics and their rates; Reset clears them.
class CTargetDiagPageCommStatus : public QWidget {
  Q_OBJECT
 public:
  // The clock is milliseconds of a monotonic clock; tests give their own.
  using Clock = std::function<std::int64_t()>;
  explicit CTargetDiagPageCommStatus(QWidget* parent = nullptr, Clock clock = {});
  void Refresh();
  void Reset();

 private:
  Clock clock_;
  CommRateMeter rates_;
};

// Page 3: the instrument's files and its free flash space; erases them all on request.
class CTargetDiagPageTargetFiles : public QWidget {
  Q_OBJECT
 public:
  explicit CTargetDiagPageTargetFiles(QWidget* parent = nullptr);
  void Refresh(int value);
  // Asks, then erases every file and restarts the instrument; reports the outcome.
  void EraseAll();
  QTreeWidget* List() const { return list_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SizeColumns();

  QTreeWidget* list_ = nullptr;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> listed_;  // descriptor, length
  bool everListed_ = false;
};

// Makes the process-wide diagnostics window on first use, with `parent` as its owner.
std::shared_ptr<ITargetDiagnostics> MakeTargetDiagnostics(std::function<QWidget*()> parent);
