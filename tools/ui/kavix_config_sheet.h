// The Kavix auto-initialization wizard: page 1 explains, shows the last run and switches
// Kavix on or off or loads a saved file; page 2 warns that the flow will be driven; page 3
// runs the measurement and downloads the result with Finish. Unattended, it runs to the end
// without questions.
#pragma once

#include <QWizard>
#include <QWizardPage>
#include <memory>
#include <string>

#include "comm/target_data_mgr.h"
#include "toolkit/quorin_status_bar_overide.h"
#include "tools/kavix_output_control.h"
#include "tools/kavix_run.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

inline constexpr const char* kKavixNoUnitText = "Unable to communicate with unit.";
inline constexpr const char* kKavixOldFirmwareText =
    "This version does not support the Kavix functionality.\nVersion 2008.0524 or newer is "
    "required";
inline constexpr const char* kKavixDownloadedText =
    "Kavix Initialization data successfully downloaded";
inline constexpr const char* kKavixDownloadAnywayText =
    "There were some problems with this calibration. Do you want to download the data anyway?";
inline constexpr const char* kKavixDownloadFailedText = "Unable to download the Kavix data.";

class CKavixConfigSheet : public QWizard, public CQuorinStatusBarOveride {
  Q_OBJECT
 public:
  // Throws std::runtime_error with the text the operator sees when the wizard cannot run.
  // Whether the wizard waits for the operator or runs through on its own.
  enum class Mode : bool { kInteractive = false, kUnattended = true };

  CKavixConfigSheet(CTargetDataMgr& target, Mode mode, QWidget* parent = nullptr);
  ~CKavixConfigSheet() override;

  bool Unattended() const { return unattended_; }
  CTargetDataMgr& Target() { return target_; }
  KavixOutputControl& Control() { return control_; }

  // Downloads with a short wait; reports failure itself.
  bool Download(const KavixInitRecord& record);
  // The file operations; an empty path asks for one. Errors are shown as boxes.
  bool SaveFile(const KavixInitRecord& record, std::string path = {});
  bool LoadFile(std::string path = {});

  void reject() override;

 private:
  CTargetDataMgr& target_;
  bool unattended_;
  KavixOutputControl control_;
};

class CKavixConfigPage1 : public QWizardPage {
  Q_OBJECT
 public:
  explicit CKavixConfigPage1(CKavixConfigSheet& sheet);
  void initializePage() override;
  int nextId() const override;
  QCheckBox* EnableBox() const { return enable_; }
  void OnEnableClicked();

 private:
  CKavixConfigSheet& sheet_;
  QLabel* lastRun_ = nullptr;
  QCheckBox* enable_ = nullptr;
  bool hasRecord_ = false;
};

class CKavixConfigPage2 : public QWizardPage {
  Q_OBJECT
 public:
  explicit CKavixConfigPage2(CKavixConfigSheet& sheet);
  void initializePage() override;

 private:
  CKavixConfigSheet& sheet_;
};

class CKavixConfigPage3 : public QWizardPage, private KavixRunSink, private ITargetDataTap {
  Q_OBJECT
 public:
  explicit CKavixConfigPage3(CKavixConfigSheet& sheet);
  ~CKavixConfigPage3() override;

  void initializePage() override;
  void cleanupPage() override;
  bool isComplete() const override;
  bool validatePage() override;

  void StopRun();
  KavixRun& Run() { return run_; }
  QLabel* Status() const { return status_; }
  bool ExportPoints(std::string path = {});

 private:
  // KavixRunSink: from either thread; the page's controls change on the UI thread.
  void SetOutput(std::uint16_t) override {}
  void SetOutputOverride(bool) override {}
  void SetControlBlock(bool) override {}
  void ShowStatus(const std::string& text, KavixStatusColour colour) override;
  void ShowOutputCode(std::uint16_t code) override;
  void ShowProgress(int position) override;
  void Finished(bool error) override;
  // ITargetDataTap: the communication worker, under the data object's lock.
  bool OnHistData(std::span<const float> values) override;
  void OnFileData(int, std::span<const std::uint8_t>) override {}

  CKavixConfigSheet& sheet_;
  KavixRunOutputs outputs_;
  KavixRun run_;
  QLabel* status_ = nullptr;
  QLabel* output_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* save_ = nullptr;
};

// Writes a record as the PID configuration text; an empty path asks for one. False when
// cancelled or not written (a box tells which).
bool ExportKavixPidConfiguration(const KavixInitRecord& record, std::string path = {},
                                 QWidget* parent = nullptr);

// Runs the wizard modally (unattended for mode 1); 1 when it finished.
int RunKavixWizard(int mode, QWidget* parent);
