// CDlgHmiSelection (dialog 1012, "Editor selection"): the operator picks the configuration
// editor to run from the plug-ins' editor names.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QListWidgetItem;

class CDlgHmiSelection : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1012;
  static constexpr int kListId = 1047;
  static constexpr int kSetAsDefaultId = 21101;

  // The names in list order; an empty name is an empty line. The first one is selected.
  CDlgHmiSelection(const std::vector<std::string>& names, QWidget* parent = nullptr);

  // After OK: the selected line and the "Set as default" box (hidden, so never ticked by
  // the operator).
  int SelectedPosition() const { return position_; }
  bool SetAsDefault() const { return setAsDefault_; }

 private:
  void Choose();

  QListWidget* list_;
  QCheckBox* setAsDefaultBox_;
  int position_ = -1;
  bool setAsDefault_ = false;
};
