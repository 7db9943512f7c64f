// The communication set-up: a modal sheet with the pages "Basic" (port, baud rate,
// instrument address) and "Advanced" (the instrument's turn-around delay and the reply
// time-outs), over a working copy of the program settings. OK stores the copy and reloads
// the program-wide settings; the worker uses them the next time it opens the port.
#pragma once

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/com_port_map.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/zm_spin_helper.h"
#include "toolkit/ui/zm_win_data_exchange.h"

class QTabWidget;

// What both pages share: they load their controls from the settings copy when made, and
// store them back when left or on OK. A value that is no number or out of range beeps,
// gets the focus and a message naming the range, and keeps the page open.
class CDlgCommSetupPage : public QWidget, public CZmWinDataExchange {
  Q_OBJECT

 public:
  CDlgCommSetupPage(int dialogId, CSysSettings& settings, QWidget* parent);

  // Reads the controls into the settings copy; false when one was refused.
  virtual bool StoreControls() = 0;

 protected:
  // DdxInt with the range remembered for the message of a refused value.
  bool ExchangeInt(int id, std::int32_t& value, DdxDirection direction, std::int32_t minimum,
                   std::int32_t maximum);
  void OnDataExchangeError(int id, Failure failure) override;

  CSysSettings& settings_;
  CZmSpinHelper spin_;

 private:
  std::map<int, std::pair<std::int32_t, std::int32_t>> ranges_;
};

// "Basic" (dialog 2386): port list 1163, baud-rate list 1164, address "Default" 21001 /
// "Other:" 21002 with edit 2336 and its spin 21202 inside the frame 1211.
class CDlgCommSetupPage1 : public CDlgCommSetupPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 2386;
  enum ControlId : int {
    kPortList = 1163,
    kBaudList = 1164,
    kAddressDefault = 21001,
    kAddressOther = 21002,
    kAddressEdit = 2336,
    kAddressSpin = 21202,
    kAddressFrame = 1211,
  };
  static constexpr std::int32_t kDefaultAddress = 127;
  static constexpr int kBaudRates[] = {9600, 19200, 38400, 57600};
  static constexpr int kDefaultBaudRate = 19200;

  CDlgCommSetupPage1(CSysSettings& settings, const platform::ComPortMap& ports,
                     QWidget* parent = nullptr);

  bool StoreControls() override;
  // 0 "Default", 1 "Other".
  int AddressChoice() const { return addressChoice_; }

 private:
  void FillPortList(const platform::ComPortMap& ports);
  void FillBaudList();
  void OnAddressChoice(int choice);

  int addressChoice_ = 0;
};

// "Advanced" (dialog 2387): turn-around delay 1042 with spin 21201, and the reply
// time-outs for flash erase 1157, flash write 1188 and every other request 1190.
class CDlgCommSetupPage2 : public CDlgCommSetupPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 2387;
  enum ControlId : int {
    kTurnAroundEdit = 1042,
    kTurnAroundSpin = 21201,
    kWaitEraseFlashEdit = 1157,
    kWaitWriteFileEdit = 1188,
    kWaitOtherEdit = 1190,
  };

  explicit CDlgCommSetupPage2(CSysSettings& settings, QWidget* parent = nullptr);

  bool StoreControls() override;

 private:
  bool Exchange(DdxDirection direction);
};

class CDlgCommSetupSheet : public QDialog {
  Q_OBJECT

 public:
  // The settings copy is taken from the program-wide settings now. A null owner puts the
  // sheet over the active window.
  explicit CDlgCommSetupSheet(QWidget* owner = nullptr, const platform::ComPortMap& ports = {});

  // Runs the sheet modally; after OK the program-wide settings are reloaded from the
  // stored copy. IDOK or IDCANCEL.
  int Run();

  CSysSettings& Settings() { return settings_; }
  QTabWidget* Pages() const { return tabs_; }
  CDlgCommSetupPage1* BasicPage() const { return page1_; }
  CDlgCommSetupPage2* AdvancedPage() const { return page2_; }

  // OK: the page shown stores its controls and the copy is saved; a refused value, or a
  // save that failed (with a message), keeps the sheet open.
  void accept() override;

 private:
  void OnPageChanged(int index);

  CSysSettings settings_;
  QTabWidget* tabs_;
  CDlgCommSetupPage1* page1_;
  CDlgCommSetupPage2* page2_;
  std::vector<CDlgCommSetupPage*> pages_;
  int currentPage_ = 0;
};

// The "Setup..." command: CDlgCommSetupSheet::Run over `owner`.
int RunCommSetup(QWidget* owner);

// Lets the communication worker offer the set-up when the configured port cannot be opened:
// the sheet then runs on the user-interface thread over the active window, the worker
// waiting for the answer.
void InstallCommSetupRunner();
