/*
 * Builds a two-tab settings dialog and moves values between its controls and a working copy of the
 * program settings. A page loads its controls when constructed and stores them when its tab is
 * left or OK is pressed; a refused value stops either step. OK saves the copy, after which Run
 * reloads the program-wide settings from the store. The last function lets the communication
 * thread ask for the sheet and get back whether it was accepted.
 */
#include "comm/ui/dlg_comm_setup_sheet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "comm/modbus_thread.h"
#include "comm/target_data_texts.h"
#include "comm/ui/comm_ui_text_ids.h"
#include "toolkit/prompt.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "toolkit/ui/dialog_ok_cancel.h"
#include "toolkit/ui/up_down_ctrl.h"
#include "toolkit/ui_hooks.h"

namespace {

QString Text(std::uint32_t id) { return QString::fromUtf8(GetTranslatedString(id)); }

template <typename W>
W* Control(QWidget* parent, int id) {
  // The exchange, spin and enabling helpers find a control by this id, so a control they handle
  // must not be made without one.
  auto* control = new W(parent);
  SetControlId(control, id);
  return control;
}

QLabel* Label(QWidget* parent, std::uint32_t textId) { return new QLabel(Text(textId), parent); }

// A numeric edit with its spin right after it (the spin helper finds it there), in a row
// of their own.
QWidget* EditWithSpin(QWidget* parent, int editId, int spinId, QWidget** edit = nullptr) {
  auto* row = new QWidget(parent);
  // Qt keeps children in creation order, so making the edit first is what puts the spin right
  // after it.
  auto* line = Control<QLineEdit>(row, editId);
  auto* spin = Control<CUpDownCtrl>(row, spinId);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(line);
  layout->addWidget(spin);
  if (edit) *edit = line;
  return row;
}

}  // namespace

// --- both pages ------------------------------------------------------------------------------

CDlgCommSetupPage::CDlgCommSetupPage(int dialogId, CSysSettings& settings, QWidget* parent)
    : QWidget(parent), CZmWinDataExchange(this), settings_(settings), spin_(this) {
  // settings_ is a reference: both pages write into the one copy that the sheet owns and later
  // saves as a whole.
  SetControlId(this, dialogId);
}

bool CDlgCommSetupPage::ExchangeInt(int id, std::int32_t& value, DdxDirection direction,
                                    std::int32_t minimum, std::int32_t maximum) {
  // Recorded before the exchange, because a refused value leads to OnDataExchangeError, which
  // needs the range for its message.
  ranges_[id] = {minimum, maximum};
  return DdxInt(id, value, direction, minimum, maximum);
}

void CDlgCommSetupPage::OnDataExchangeError(int id, Failure failure) {
  // With kNoControl there is no typed value to complain about, so it makes no beep and, below,
  // shows no message.
  FocusFailedControl(id,
                     failure != Failure::kNoControl ? FailureSound::kBeep : FailureSound::kSilent);
  auto range = ranges_.find(id);
  if (failure == Failure::kNoControl || range == ranges_.end()) return;
  // For the address the bounds are 1 and 127, so the message asks for a whole number from 1 to
  // 127.
  ReportExchangeFailureText(id, FormatText(GetTranslatedString(kTextIntegerRange),
                                           {static_cast<long long>(range->second.first),
                                            static_cast<long long>(range->second.second)}));
}

// --- Basic -----------------------------------------------------------------------------------

CDlgCommSetupPage1::CDlgCommSetupPage1(CSysSettings& settings, const platform::ComPortMap& ports,
                                       QWidget* parent)
    : CDlgCommSetupPage(kDialogId, settings, parent),
      addressChoice_(settings.comPortAddress != kDefaultAddress ? 1 : 0) {
  auto* portList = Control<QComboBox>(this, kPortList);
  auto* baudList = Control<QComboBox>(this, kBaudList);
  auto* useDefault = Control<QRadioButton>(this, kAddressDefault);
  auto* useOther = Control<QRadioButton>(this, kAddressOther);
  useDefault->setText(Text(kTextAddressDefault));
  useOther->setText(Text(kTextAddressOther));
  // The button ids arrive in OnAddressChoice as the choice, so they must match the values of
  // addressChoice_. A stored address of 127 starts with 0, a stored 5 with 1.
  auto* choice = new QButtonGroup(this);
  choice->addButton(useDefault, 0);
  choice->addButton(useOther, 1);
  // The frame only groups the address edit and its spin; it draws nothing.
  auto* frame = Control<QFrame>(this, kAddressFrame);
  frame->setFrameShape(QFrame::NoFrame);
  auto* frameLayout = new QHBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->addWidget(EditWithSpin(frame, kAddressEdit, kAddressSpin));

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label(this, kTextCommPortLabel), 0, 0);
  grid->addWidget(portList, 0, 1, 1, 3);
  grid->addWidget(Label(this, kTextBaudRateLabel), 1, 0);
  grid->addWidget(baudList, 1, 1, 1, 3);
  grid->addWidget(Label(this, kTextAddressLabel), 2, 0);
  grid->addWidget(useDefault, 2, 1);
  grid->addWidget(useOther, 2, 2);
  grid->addWidget(frame, 2, 3);
  // Row 3 is empty and takes the spare height, which keeps the rows above it together at the top.
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(3, 1);

  spin_.AddSpinInt(kAddressEdit, 1, 127, 1);
  EnableControlsInFrame(this, kAddressFrame, addressChoice_ == 1);
  // The lists have to be filled before the exchange below, which selects an entry by its item data
  // and would find nothing in an empty list.
  FillPortList(ports);
  FillBaudList();
  DdxComboItemData(kPortList, settings_.comPort, DdxDirection::kToControls);
  DdxComboItemData(kBaudList, settings_.comPortBaudRate, DdxDirection::kToControls);
  DdxRadio(kAddressDefault, addressChoice_, DdxDirection::kToControls);
  ExchangeInt(kAddressEdit, settings_.comPortAddress, DdxDirection::kToControls, 1, 127);

  // Connected after the controls are loaded, so that loading cannot run OnAddressChoice and
  // overwrite the address edit.
  QObject::connect(choice, &QButtonGroup::idClicked, this, [this](int id) { OnAddressChoice(id); });
}

void CDlgCommSetupPage1::FillPortList(const platform::ComPortMap& ports) {
  auto* list = FindControlAs<QComboBox>(this, kPortList);
  // The automatic entry carries its number as item data just as the real ports do, so one exchange
  // serves both kinds.
  list->addItem(Text(kTextAutoPort), kComPortAuto);
  for (const platform::ComPortInfo& port : ports.PresentPorts())
    list->addItem(QString::fromStdString(port.displayName), port.number);
}

void CDlgCommSetupPage1::FillBaudList() {
  auto* list = FindControlAs<QComboBox>(this, kBaudList);
  for (int rate : kBaudRates) {
    QString text = QString::number(rate);
    if (rate == kDefaultBaudRate) text += Text(kTextDefaultBaudSuffix);
    list->addItem(text, rate);
  }
  // A rate from the command line that is none of the list's is shown, so that the sheet
  // says what is in use and OK keeps it.
  const int inUse = settings_.comPortBaudRate;
  if (inUse > 0 && list->findData(inUse) < 0) {
    // Finds the place that keeps the rates ascending: 28800 passes 9600 and 19200 and goes in at
    // index 2, before 38400. A rate above 57600 passes them all and is appended.
    int at = 0;
    while (at < list->count() && list->itemData(at).toInt() < inUse) ++at;
    list->insertItem(at, QString::number(inUse), inUse);
  }
}

void CDlgCommSetupPage1::OnAddressChoice(int choice) {
  addressChoice_ = choice;
  EnableControlsInFrame(this, kAddressFrame, choice == 1);
  // StoreControls reads the edit whichever button is chosen, so the default address has to be
  // written into it; otherwise the old number would be stored again.
  if (choice == 0) SetWindowText(FindControl(this, kAddressEdit), QString::number(kDefaultAddress));
}

bool CDlgCommSetupPage1::StoreControls() {
  // The port and rate reach the working copy before the address is checked. If the address is
  // refused they stay there, but nothing is saved until OK succeeds.
  DdxComboItemData(kPortList, settings_.comPort, DdxDirection::kFromControls);
  DdxComboItemData(kBaudList, settings_.comPortBaudRate, DdxDirection::kFromControls);
  DdxRadio(kAddressDefault, addressChoice_, DdxDirection::kFromControls);
  return ExchangeInt(kAddressEdit, settings_.comPortAddress, DdxDirection::kFromControls, 1, 127);
}

// --- Advanced --------------------------------------------------------------------------------

CDlgCommSetupPage2::CDlgCommSetupPage2(CSysSettings& settings, QWidget* parent)
    : CDlgCommSetupPage(kDialogId, settings, parent) {
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label(this, kTextTurnAroundLabel), 0, 0);
  grid->addWidget(EditWithSpin(this, kTurnAroundEdit, kTurnAroundSpin), 0, 1);
  grid->addWidget(Label(this, kTextMilliseconds), 0, 2);
  grid->addWidget(Label(this, kTextWaitForReplyLabel), 1, 0, 1, 3);
  const std::pair<std::uint32_t, int> waits[] = {{kTextFlashEraseLabel, kWaitEraseFlashEdit},
                                                 {kTextFlashWriteLabel, kWaitWriteFileEdit},
                                                 {kTextAddressOther, kWaitOtherEdit}};
  // Rows 0 and 1 hold the delay and the heading. After the three time-outs row is 5, the first
  // free row, which takes the spare height.
  int row = 2;
  for (const auto& [label, id] : waits) {
    grid->addWidget(Label(this, label), row, 0);
    grid->addWidget(Control<QLineEdit>(this, id), row, 1);
    ++row;
  }
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(3, 1);

  spin_.AddSpinInt(kTurnAroundEdit, 0, 100, 1);
  Exchange(DdxDirection::kToControls);
}

bool CDlgCommSetupPage2::StoreControls() { return Exchange(DdxDirection::kFromControls); }

bool CDlgCommSetupPage2::Exchange(DdxDirection direction) {
  // Loading and storing share this chain, so the limits cannot differ between them. It stops at
  // the first refused value: the user gets one message at a time, and the fields after it are not
  // read until that one is corrected.
  return ExchangeInt(kTurnAroundEdit, settings_.comQuorinTurnAround, direction, 0, 100) &&
         ExchangeInt(kWaitEraseFlashEdit, settings_.comQuorinWaitEraseFlash, direction, 200,
                     9000) &&
         ExchangeInt(kWaitWriteFileEdit, settings_.comQuorinWaitWriteFile, direction, 100, 5000) &&
         ExchangeInt(kWaitOtherEdit, settings_.comQuorinWait, direction, 50, 1000);
}

// --- the sheet -------------------------------------------------------------------------------

CDlgCommSetupSheet::CDlgCommSetupSheet(QWidget* owner, const platform::ComPortMap& ports)
    : QDialog(owner ? owner : QApplication::activeWindow()),
      settings_(GetSysSettings()),
      tabs_(new QTabWidget(this)),
      page1_(new CDlgCommSetupPage1(settings_, ports)),
      page2_(new CDlgCommSetupPage2(settings_)),
      pages_{page1_, page2_} {
  // settings_ is declared before the pages and therefore filled before their constructors load
  // controls from it; moving it below them in the class would break that.
  setWindowTitle(Text(kTextCommSetupCaption));
  // The pages were made without a parent; adding them to the tab widget gives them one, which also
  // deletes them.
  tabs_->addTab(page1_, Text(kTextBasicPage));
  tabs_->addTab(page2_, Text(kTextAdvancedPage));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  AddOkCancelButtons(this, layout);

  connect(tabs_, &QTabWidget::currentChanged, this, &CDlgCommSetupSheet::OnPageChanged);
}

void CDlgCommSetupSheet::OnPageChanged(int index) {
  // The signal comes after the tab has already switched, so currentPage_ still names the page
  // being left. A negative index means that no tab is current.
  if (index == currentPage_ || index < 0) return;
  // The page being left must let go first: go back to it while it stores its controls.
  {
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(currentPage_);
  }
  // On a refusal the old page is already back in front, so the control that was given the focus is
  // visible, and currentPage_ stays as it was.
  if (!pages_[static_cast<std::size_t>(currentPage_)]->StoreControls()) return;
  {
    // currentPage_ still holds the old page here, so an unblocked signal would start this whole
    // procedure again.
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(index);
  }
  currentPage_ = index;
}

void CDlgCommSetupSheet::accept() {
  // Storing the page in front is enough: the other one was stored when it was left, or still shows
  // what it loaded.
  if (!pages_[static_cast<std::size_t>(currentPage_)]->StoreControls()) return;
  // A choice that could not be stored must not look stored: say so and stay open.
  if (!settings_.SaveToRegistry()) {
    MessageBoxById(kTextSettingsNotStored, MB_OK | MB_ICONERROR, this);
    return;
  }
  QDialog::accept();
}

int CDlgCommSetupSheet::Run() {
  // Cancel drops the working copy together with the sheet; the program-wide settings are not
  // touched.
  if (exec() != QDialog::Accepted) return IDCANCEL;
  // accept has saved the copy by now, so reading the store back is what brings the new values into
  // the program-wide object.
  GetSysSettings().LoadFromRegistry();
  return IDOK;
}

int RunCommSetup(QWidget* owner) {
  CDlgCommSetupSheet sheet(owner);
  return sheet.Run();
}

void InstallCommSetupRunner() {
  CModbusThread::SetCommSetupRunner([] {
    // The inner lambda writes to this local by reference, so the code relies on UiSend returning
    // only after the sheet has closed. Starting from false makes anything but OK count as a
    // refusal.
    bool accepted = false;
    UiSend([&accepted] { accepted = RunCommSetup(nullptr) == IDOK; });
    return accepted;
  });
}
