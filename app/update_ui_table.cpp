/*
 * Keeps the wanted enabled and checked states by command id and pushes them onto actions on
 * request. Setting a state changes only the table; an action follows at the next ApplyTo that
 * reaches it. The overloads differ in where the id comes from: the action's property, or the id
 * stored beside it.
 */
#include "app/update_ui_table.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

#include "app/command_ids.h"

void CUpdateUiTable::SetEnabled(int commandId, bool enabled) {
  // Creates the entry if needed, with the checked state left empty, so Apply does not touch the
  // check mark.
  states_[commandId].enabled = enabled;
}

void CUpdateUiTable::SetChecked(int commandId, bool checked) {
  states_[commandId].checked = checked;
}

std::optional<bool> CUpdateUiTable::Enabled(int commandId) const {
  const auto it = states_.find(commandId);
  return it == states_.end() ? std::nullopt : it->second.enabled;
}

std::optional<bool> CUpdateUiTable::Checked(int commandId) const {
  const auto it = states_.find(commandId);
  return it == states_.end() ? std::nullopt : it->second.checked;
}

void CUpdateUiTable::ApplyTo(const QMenu* menu) const {
  if (menu) ApplyTo(menu->actions());
}

void CUpdateUiTable::ApplyTo(const QList<QAction*>& actions) const {
  for (QAction* action : actions) {
    const auto it = states_.find(CommandIdOf(action));
    if (it != states_.end()) Apply(*action, it->second);
  }
}

void CUpdateUiTable::ApplyTo(std::span<const CommandAction> actions) const {
  for (const CommandAction& entry : actions) {
    const auto it = states_.find(entry.commandId);
    if (it != states_.end()) Apply(*entry.action, it->second);
  }
}

void CUpdateUiTable::Apply(QAction& action, const State& state) const {
  if (state.enabled) action.setEnabled(*state.enabled);
  if (state.checked) {
    // Comes first because only a checkable action shows a check mark; the action stays checkable
    // afterwards.
    action.setCheckable(true);
    action.setChecked(*state.checked);
  }
}

int CommandIdOf(const QAction* action) {
  return action ? action->property(kCommandIdProperty).toInt() : 0;
}

void SetCommandId(QAction* action, int commandId) {
  action->setProperty(kCommandIdProperty, commandId);
}
