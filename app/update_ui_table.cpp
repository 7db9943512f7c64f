#include "app/update_ui_table.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

#include "app/command_ids.h"

void CUpdateUiTable::SetEnabled(int commandId, bool enabled) {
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
    if (it == states_.end()) continue;
    if (it->second.enabled) action->setEnabled(*it->second.enabled);
    if (it->second.checked) {
      action->setCheckable(true);
      action->setChecked(*it->second.checked);
    }
  }
}

int CommandIdOf(const QAction* action) {
  return action ? action->property(kCommandIdProperty).toInt() : 0;
}

void SetCommandId(QAction* action, int commandId) {
  action->setProperty(kCommandIdProperty, commandId);
}
