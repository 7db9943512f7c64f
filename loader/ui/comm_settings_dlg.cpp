/*
 * Lets the user choose the serial port and baud rate that the loader saves in its settings. The
 * constructor fills both lists from the current configuration, and accept writes back only what
 * differs. When the host has lent a port, that port is shown but cannot be changed.
 */
#include "loader/ui/comm_settings_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <filesystem>

#include "platform/com_port_map.h"

namespace loader {

namespace {
constexpr int kBaudRates[] = {9600, 19200, 38400, 57600};
}

CDlgCommSettings::CDlgCommSettings(QWidget* parent, CSysCfg& cfg, int hostPort)
    : QDialog(parent), cfg_(cfg), hostPort_(hostPort) {
  setWindowTitle("Comm Setup");
  port_ = new QComboBox(this);
  port_->setProperty("controlId", 1034);
  baud_ = new QComboBox(this);
  baud_->setProperty("controlId", 1035);
  const platform::ComPortMap map;
  if (hostPort > 0) {
    port_->addItem(QString("COM%1").arg(hostPort), hostPort);
    port_->setEnabled(false);
  } else {
    // The ports whose device exists, by number.
    for (int n = 1; n <= platform::ComPortMap::kMaxPort; ++n) {
      const std::string device = map.DeviceOf(n);
      std::error_code ec;
      if (!device.empty() && std::filesystem::exists(device, ec))
        port_->addItem(QString::fromStdString(map.DisplayName(n)), n);
    }
    // findData gives -1 for a saved port that is not listed, and the first entry is chosen
    // instead.
    port_->setCurrentIndex(std::max(0, port_->findData(cfg.comPort)));
  }
  for (int rate : kBaudRates) baud_->addItem(QString::number(rate), rate);
  // A saved rate of 115200 is not in the list, so 9600 is selected and accept counts it as a
  // change.
  baud_->setCurrentIndex(std::max(0, baud_->findData(cfg.baudRate)));
  auto* form = new QFormLayout(this);
  form->addRow("Comm Port:", port_);
  form->addRow("Baud Rate:", baud_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCommSettings::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDlgCommSettings::reject);
  form->addRow(buttons);
}

void CDlgCommSettings::accept() {
  const int baud = baud_->currentData().toInt();
  const int port = port_->currentData().toInt();
  bool changed = baud != cfg_.baudRate;
  if (baud != 0) cfg_.baudRate = baud;
  // The port is 0 when the list is empty; the saved port is then kept.
  if (hostPort_ <= 0 && port != 0 && port != cfg_.comPort) {
    cfg_.comPort = port;
    changed = true;
  }
  // OK without a change closes as Rejected, so Accepted means that new settings were saved.
  if (!changed) return done(QDialog::Rejected);
  cfg_.Save();
  QDialog::accept();
}

}  // namespace loader
