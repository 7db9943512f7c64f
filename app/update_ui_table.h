// The state table of menu items and toolbar buttons: enabled and checked states kept by
// command id, applied to every QAction that carries one of those ids. An id the table has
// not been told about, or a state it has not been told, is left as the action has it.
#pragma once

#include <QList>
#include <map>
#include <optional>
#include <span>

class QAction;
class QMenu;

// An action with the command id it carries, looked up once.
struct CommandAction {
  QAction* action;
  int commandId;
};

class CUpdateUiTable {
 public:
  void SetEnabled(int commandId, bool enabled);
  void SetChecked(int commandId, bool checked);
  std::optional<bool> Enabled(int commandId) const;
  std::optional<bool> Checked(int commandId) const;

  // To the items of one popup menu (not its submenus), as it is about to open.
  void ApplyTo(const QMenu* menu) const;
  void ApplyTo(const QList<QAction*>& actions) const;
  void ApplyTo(std::span<const CommandAction> actions) const;

 private:
  struct State {
    std::optional<bool> enabled;
    std::optional<bool> checked;
  };
  void Apply(QAction& action, const State& state) const;

  std::map<int, State> states_;
};

// The command id a QAction carries; 0 for none (separators, submenus).
int CommandIdOf(const QAction* action);
void SetCommandId(QAction* action, int commandId);
