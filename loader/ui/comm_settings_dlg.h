// "Comm Setup": the loader's port (fixed when the host gives one) and baud rate.
#pragma once

#include <QDialog>

#include "loader/loader_settings.h"

class QComboBox;

namespace loader {

class CDlgCommSettings final : public QDialog {
  Q_OBJECT

 public:
  // hostPort above 0: the only port offered.
  CDlgCommSettings(QWidget* parent, CSysCfg& cfg, int hostPort);
  void accept() override;

  QComboBox* port_;
  QComboBox* baud_;

 private:
  CSysCfg& cfg_;
  int hostPort_;
};

}  // namespace loader
