// What the main-window tests share: the Qt application (offscreen, set by the test
// environment) and folders of the test program's own for the registry, the program's ini
// file and written files; scripted answers to the file questions and the Shift and Ctrl
// keys; and the prompt script.
#pragma once

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "app/qt_ui_dispatcher.h"
#include "app/shell_services.h"
#include "app/update_ui_table.h"
#include "comm/flash_file_record.h"
#include "config/config_file_dialogs.h"
#include "sim/testing/private_registry.h"
#include "sim/unit_info.h"
#include "toolkit/db_notify.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/tests/support/test_application.h"

// The application and the folders live from before the first test to after the last.
class FrameTestEnvironment : public PrivateRegistryEnvironment {
 public:
  FrameTestEnvironment() : PrivateRegistryEnvironment("frame-test") {}
  void SetUp() override {
    PrivateRegistryEnvironment::SetUp();
    ::setenv("QUORIN_DATA_DIR", (Dir() / "data").c_str(), 1);
    application_.Make();
  }
  void TearDown() override {
    application_.Destroy();
    PrivateRegistryEnvironment::TearDown();
  }
  static std::filesystem::path Folder() { return Dir(); }

 private:
  TestApplication application_{"frame_test"};
};

inline testing::Environment* const kFrameTestEnvironment =
    testing::AddGlobalTestEnvironment(new FrameTestEnvironment);

// The file questions answered from a script (Cancel once it runs out) and the keys a test
// holds down; every question is recorded.
class ScriptedFileQuestions : public IConfigFileDialogs {
 public:
  KeyModifiers HeldKeys() override {
    std::lock_guard lock(mutex_);
    return keys_;
  }
  std::optional<std::string> AskPath(const ConfigFileQuestion& question) override {
    std::lock_guard lock(mutex_);
    asked_.push_back(question);
    if (paths_.empty()) return std::nullopt;
    std::string path = std::move(paths_.front());
    paths_.pop_front();
    return path;
  }

  void Hold(KeyModifiers keys) {
    std::lock_guard lock(mutex_);
    keys_ = keys;
  }
  void Answer(std::string path) {
    std::lock_guard lock(mutex_);
    paths_.push_back(std::move(path));
  }
  std::vector<ConfigFileQuestion> Asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  mutable std::mutex mutex_;
  KeyModifiers keys_;
  std::deque<std::string> paths_;
  std::vector<ConfigFileQuestion> asked_;
};

// The shell's services as the line tests install them: the Qt dispatcher, scripted boxes
// (No unless told otherwise), scripted file questions and an empty set of shell services.
struct FrameShellScopes {
  std::shared_ptr<QtUiDispatcher> dispatcher_ = std::make_shared<QtUiDispatcher>();
  UiDispatcherScope dispatcherScope_{dispatcher_};
  std::shared_ptr<ScriptedPrompt> prompts_ = std::make_shared<ScriptedPrompt>(IDNO);
  PromptServiceScope promptScope_{prompts_};
  std::shared_ptr<ScriptedFileQuestions> dialogs_ = std::make_shared<ScriptedFileQuestions>();
  ConfigFileDialogsScope dialogsScope_{dialogs_};
  std::shared_ptr<ShellServices> services_ = std::make_shared<ShellServices>();
  ShellServicesScope servicesScope_{services_};
};

// Runs the event loop until `done` holds; false when the time ran out first.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The texts of the boxes asked, by their string ids (0 for a literal text).
inline std::vector<std::uint32_t> AskedTextIds(const ScriptedPrompt& prompts) {
  std::vector<std::uint32_t> ids;
  for (const PromptRequest& request : prompts.Asked()) ids.push_back(request.textId);
  return ids;
}

// The program settings the frame reads when it is made.
struct FrameSettings {
  bool expert = true;
  bool wizardConfig = true;
  bool manufacturing = false;
};

inline void ApplyFrameSettings(const FrameSettings& wanted) {
  CSysSettings& settings = GetSysSettings();
  settings.expertModeMenu = wanted.expert ? 1 : 0;
  settings.enableWizardConfig = wanted.wizardConfig ? 1 : 0;
  settings.manufacturingSupport = wanted.manufacturing ? 1 : 0;
}

inline MainFrameOptions TestFrameOptions(std::int32_t kavix = 1, std::int32_t channelMenu = 1) {
  MainFrameOptions options;
  options.edition.kavix = kavix;
  options.channelMenu = channelMenu;
  return options;
}

// Every action below `window` (its own and those of its menus and toolbars) that carries
// a command id.
inline QList<QAction*> CommandActions(const QWidget* window) {
  QList<QAction*> actions;
  for (QAction* action : window->findChildren<QAction*>())
    if (CommandIdOf(action) != 0) actions.append(action);
  return actions;
}

// Every action of the frame that carries the command id.
inline QList<QAction*> ActionsOf(const QWidget& frame, int commandId) {
  QList<QAction*> found;
  for (QAction* action : CommandActions(&frame))
    if (CommandIdOf(action) == commandId) found.append(action);
  return found;
}

// The actions of the menu bar's popups (and their submenus) with that id.
inline QList<QAction*> MenuItemsOf(const QMainWindow& frame, int commandId) {
  QList<QAction*> found;
  QList<QAction*> pending = frame.menuBar()->actions();
  while (!pending.isEmpty()) {
    QAction* action = pending.takeFirst();
    if (QMenu* menu = action->menu()) {
      pending.append(menu->actions());
    } else if (CommandIdOf(action) == commandId) {
      found.append(action);
    }
  }
  return found;
}

// The identification reply of an instrument.
inline std::vector<std::uint8_t> UnitBytes(const sim::UnitInfoConfig& unit) {
  return sim::EncodeUnitInfo(unit, 0);
}

// A valid record of a file id with a zero payload.
inline FlashFileRecordPtr MakeSealedRecord(int fileId, std::size_t payloadBytes, int version = 1) {
  FlashFileRecordPtr record = CreateFileRecord(fileId, payloadBytes, version);
  SealFileRecord(record.get());
  return record;
}

// The notifications delivered while it lives.
class NotificationLog : public CDbNotify {
 public:
  void OnDbNotify(std::uint32_t id, std::int32_t data) override {
    std::lock_guard lock(mutex_);
    seen_.emplace_back(id, data);
  }
  bool Saw(std::uint32_t id, std::int32_t data) const {
    std::lock_guard lock(mutex_);
    return std::find(seen_.begin(), seen_.end(), std::pair{id, data}) != seen_.end();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint32_t, std::int32_t>> seen_;
};
