// The main window's menu resources: 128, the expert menu, and 1008, the standard one,
// which lacks the items only experts use. Each item becomes a QAction carrying its command
// id; the frame connects them.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

constexpr int kExpertMenuResource = 128;
constexpr int kStandardMenuResource = 1008;

// Positions of the top-level menus in both resources.
enum MainMenuPosition : int {
  kMenuFile = 0,
  kMenuView = 1,
  kMenuOperations = 2,
  kMenuPid = 3,
  kMenuCalibration = 4,
  kMenuLogging = 5,
  kMenuChannel = 6,
  kMenuComm = 7,
  kMenuHelp = 8,
};

// The resource's top-level popups in order, made as children of `parent`. Items start
// disabled: the frame and the command processors enable what they serve.
QList<QMenu*> LoadMenuResource(int resourceId, QWidget* parent);

// Deletes every item with the command id, in `menu` and its submenus.
void RemoveMenuCommand(QMenu* menu, int commandId);

// Applies `translate` to the title of `menu` and the text of every item, recursively.
void TranslateMenuTexts(QMenu* menu, QString (*translate)(const QString& text));
