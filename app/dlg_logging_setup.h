// The "Logging Setup" dialog (dialog 215): whether run-data logging is on, its interval in
// seconds and the folder the daily log files go to.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/sys_settings.h"
#include "toolkit/ui/zm_win_data_exchange.h"

class CDlgLoggingSetup : public QDialog, public CZmWinDataExchange {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 215;
  enum ControlId : int {
    kEnable = 21224,
    kInterval = 1051,
    kDirectory = 1052,
    kBrowse = 1136,
  };
  static constexpr int kMaxInterval = 3600;

  // Asks for a folder over the dialog: the chosen one, or nothing when cancelled.
  using FolderChooser = std::function<std::optional<std::string>(QWidget* parent)>;

  // Edits `settings` (the program settings when null). `chooseFolder` defaults to the
  // file-system folder browser in the folder remembered as "LoggingFileDir" (the choice
  // itself is not remembered).
  explicit CDlgLoggingSetup(QWidget* parent = nullptr, CSysSettings* settings = nullptr,
                            FolderChooser chooseFolder = {});

  // OK: an interval that is no number beeps and takes the focus. With logging enabled, an
  // interval outside 0 to 3600 or an empty folder is refused with a message. Refused
  // values keep the dialog open and the settings as they were; accepted ones are stored,
  // saved and handed to the logger.
  void accept() override;

 private:
  void Browse();

  CSysSettings* settings_;
  FolderChooser chooseFolder_;
};

// Runs the dialog modally over the active window: IDOK when the settings were saved.
int RunLoggingSetup();
