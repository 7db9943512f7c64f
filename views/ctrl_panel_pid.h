// CCtrlPanelPid: the modeless "PID Control" panel. It shows the controller's live values
// (keyed block 2, polled only while the panel is shown) as numbers and as seven scrolling
// traces, writes a typed setpoint or manual output into holding registers 5 and 4, and
// downloads changed P, I, D and I-correction parameters as file 15, temporarily or for
// good. Its copy of file 15 is its own: the data object's record changes only once the
// instrument accepted a download.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "comm/quorin_file_mgr.h"
#include "comm/register_block.h"
#include "comm/scan_item.h"
#include "toolkit/db_notify.h"
#include "views/pid_parameters.h"

class CGraphWindow;
class CPopupEdit;
class CZmSpinHelper;
class CZmColorStaticCtrl;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

class CCtrlPanelPid : public QDialog, public CDbNotify {
  Q_OBJECT

 public:
  static constexpr int kIdd = 2385;
  static constexpr int kIdSetpointEdit = 1215;
  static constexpr int kIdManualOutput = 1221;
  static constexpr int kIdP = 1108;
  static constexpr int kIdI = 1016;
  static constexpr int kIdD = 1110;
  static constexpr int kIdICorrection = 1115;
  // The up-down controls beside the edits: those of P, I, D and the correction are the
  // resource's; the setpoint's and the manual output's are ours.
  static constexpr int kIdSetpointSpin = 1231;
  static constexpr int kIdManualOutputSpin = 1232;
  static constexpr std::array<int, 4> kParameterSpins{1105, 1228, 1229, 1230};
  static constexpr int kIdScale = 2015;
  static constexpr int kIdFreeze = 2310;
  static constexpr int kIdSaveData = 1159;
  static constexpr int kIdEnablePid = 1117;
  static constexpr int kIdTemporary = 1223;
  static constexpr int kIdParameterGroup = 1222;
  static constexpr int kIdParameterFrame = 2309;
  static constexpr int kIdChart = 1000;
  static constexpr int kIdFirstTrace = 21101;
  static constexpr int kTraceCount = 7;
  static constexpr int kTraceLength = 500;
  static constexpr std::uint16_t kRegManualOutput = 4;
  static constexpr std::uint16_t kRegSetpoint = 5;
  static constexpr int kWriteWaitMs = 1000;
  static constexpr int kDownloadWaitMs = 3000;
  // The value fields, in the order of the block's floats.
  static constexpr std::array<int, 9> kValueFields{1199, 2354, 1200, 1201, 1202,
                                                   1203, 1204, 1205, 1206};

  explicit CCtrlPanelPid(QWidget* parent = nullptr);
  ~CCtrlPanelPid() override;

  void OnDbNotify(std::uint32_t id, std::int32_t data) override;

  // What the operator's input does.
  // A value entered in a popup field: true when the panel took it over.
  bool OnPopupValue(int controlId, const std::string& text);
  void OnScaleChanged();
  void OnTraceClicked();
  void OnEnablePidClicked();
  void OnTemporaryClicked();
  void OnSaveData();

  // The traces' values, oldest first.
  const std::array<float, kTraceLength>& Trace(int k) const { return traces_[k].values; }
  const PidParameterRecord& ParameterCopy() const { return parameters_; }
  const ScanItemPtr& DataItem() const { return dataItem_; }
  CGraphWindow* Graph() const { return graph_; }
  // The file manager whose file 15 the downloads send.
  const QuorinFileMgrPtr& OwnFileMgr() const { return ownFiles_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct TraceLine {
    std::array<float, kTraceLength> values{};
    CZmColorStaticCtrl* marker = nullptr;
    QCheckBox* box = nullptr;
    std::size_t offset = 0;
  };

  void BuildLayout();
  void OnShown();
  void ShowParameters();
  void EnableParameterControls();
  void UpdateSetpointEditState();
  // An entry edit and its up-down control together.
  void EnableEntry(int editId, bool enable);
  void ShowLiveData();
  // Whether a redraw also sets the Y scale anew.
  enum class TraceScale : bool { kKept = false, kNew = true };
  void RedrawTraces(TraceScale scale);
  // Reads the four parameter fields and the PID switch into a copy; nothing when one does
  // not read as a number.
  std::optional<PidParameterRecord> ReadParameterFields() const;
  // Sends the parameters as file 15; false (reported) when the instrument did not take them.
  bool Download(const PidParameterRecord& parameters, Persistence persistence);
  // Writes one register and waits for the instrument; false (reported, the field restored
  // from the instrument) when the write failed.
  bool WriteRegister(std::uint16_t reg, std::uint16_t value, int restoreId);
  void RestoreFields();
  double ScaleValue() const;
  QLineEdit* Field(int id) const;
  // Writes a field without taking it as the operator's input.
  void SetFieldText(int id, const QString& text);

  ScanItemPtr dataItem_;
  CGraphWindow* graph_;
  CPopupEdit* setpointPopup_ = nullptr;
  CPopupEdit* outputPopup_ = nullptr;
  std::array<CPopupEdit*, 4> parameterPopups_{};
  std::unique_ptr<CZmSpinHelper> spin_;
  std::array<TraceLine, kTraceCount> traces_;
  QuorinFileMgrPtr ownFiles_;
  PidParameterRecord parameters_;
  RegisterBlockPtr registers_;
  ScanItemPtr setpointWrite_;
  ScanItemPtr outputWrite_;
  bool hidden_ = true;
  bool writingFields_ = false;
  QComboBox* scale_ = nullptr;
  QCheckBox* freeze_ = nullptr;
  QCheckBox* enablePid_ = nullptr;
  QGroupBox* group_ = nullptr;
  QCheckBox* temporary_ = nullptr;
};
