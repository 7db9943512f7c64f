// CViewMain: the "Flow Data" tab of the main window, the run-data strip above the history
// chart of the control-flow view.
#pragma once

#include <QWidget>

class CSubViewRunData;
class CViewCtrlFlow;

class CViewMain : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kIdd = 1013;
  // The places of the two parts: the strip keeps its height, the control-flow view takes
  // the rest of the tab.
  static constexpr int kIdRunDataPlace = 1109;
  static constexpr int kIdCtrlFlowPlace = 2333;

  explicit CViewMain(QWidget* parent = nullptr);

  CSubViewRunData* RunDataStrip() const { return runData_; }
  CViewCtrlFlow* CtrlFlowView() const { return ctrlFlow_; }

 private:
  CSubViewRunData* runData_;
  CViewCtrlFlow* ctrlFlow_;
};
