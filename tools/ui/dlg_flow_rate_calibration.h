// The "Flow Rate Calibration" dialog: calibration points taken from the instrument's delta
// T and a reference's flow rate, edited in a grid, saved to and loaded from calibration
// files, and built into the linearization table record the caller downloads.
#pragma once

#include <QDialog>
#include <filesystem>

#include "comm/flash_file_record.h"
#include "config/quorin_link_objects.h"
#include "tools/flow_rate_calibration.h"

class CTargetDataMgr;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CDlgFlowRateCalibration : public QDialog {
 public:
  // Starts from the instrument's current file 11 record. The program's feature options
  // (mass units) come from `features`, else from the program's own object factory.
  CDlgFlowRateCalibration(CTargetDataMgr* target, QWidget* parent = nullptr,
                          QuorinLinkCreateObjFn* features = nullptr);

  // The built record after Download (accepted), else null.
  const FlashFileRecordPtr& Result() const { return result_; }

  // The buttons' work, callable without the file dialogs. Errors are shown to the
  // operator; the dialog stays as it was.
  void AddPoint();
  // The measuring run for the selected unit; after its OK its delta T and flow rate fill
  // the edits.
  void Measure();
  bool LoadFile(const std::filesystem::path& path);
  bool SaveFile(const std::filesystem::path& path);
  void Download();

  QLineEdit* DeltaTEdit() const { return deltaT_; }
  QLineEdit* FlowRateEdit() const { return flowRate_; }
  QComboBox* UnitBox() const { return units_; }
  const FlowRateCalibration& Calibration() const { return calibration_; }

 private:
  void RefreshGrid();
  void ReadGrid();
  void Load();
  void Save();
  void Clear();

  CTargetDataMgr* data_;
  FlowRateCalibration calibration_;
  FlashFileRecordPtr result_;
  QComboBox* units_;
  QLabel* unitLabel_;
  QLineEdit* deltaT_;
  QLineEdit* flowRate_;
  QTableWidget* grid_;
  QPushButton* clear_;
  QPushButton* save_;
};
