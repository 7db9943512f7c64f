// "QuorinLoader Options": the sectors to erase, verify after programming, the start
// time-out and the boot code download switch.
#pragma once

#include <QDialog>
#include <array>

#include "loader/loader_settings.h"
#include "loader/program_job.h"

class QCheckBox;
class QLineEdit;

namespace loader {

class COptionsDlg final : public QDialog {
  Q_OBJECT

 public:
  COptionsDlg(QWidget* parent, CSysCfg& cfg);
  void accept() override;

  std::array<QCheckBox*, 5> sectors_{};
  QCheckBox* verify_;
  QLineEdit* timeout_;
  QCheckBox* noBootDownload_;

 private:
  void Defaults();
  CSysCfg& cfg_;
};

}  // namespace loader
