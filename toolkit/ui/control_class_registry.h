// Window classes by name: dialog definitions that name a control by its class ("StaticLed",
// "PopupEdit") create it here. Class names compare without case, as Win32 class names do.
#pragma once

#include <QWidget>
#include <functional>
#include <string_view>

using ControlFactory = std::function<QWidget*(QWidget* parent)>;

// False when the name is empty, the factory empty, or the name already registered.
bool RegisterControlClass(std::string_view className, ControlFactory factory);
// A new control of that class under `parent`; null for an unknown class.
QWidget* CreateControlOfClass(std::string_view className, QWidget* parent);

// The toolkit's classes, registered once while the program starts; a later call answers
// the first one's result without registering again.
bool RegisterStaticLedClass();
bool RegisterPopupEditClass();
