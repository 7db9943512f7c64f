// The main window's toolbar resources and the pictures of their buttons, which the menu
// items of the same commands show too.
#pragma once

#include <QIcon>
#include <cstdint>
#include <span>

class QStyle;

constexpr int kMainToolbarResource = 128;
constexpr int kCommToolbarResource = 1002;
constexpr int kChannelToolbarResource = 2397;

struct ToolbarButton {
  int commandId;              // 0: a separator
  std::uint32_t labelTextId;  // the label's string id; 0 for a literal or no label
  const char* literalLabel;   // used when labelTextId is 0; null: picture only
};

// The buttons of a toolbar resource in order; empty for an unknown one.
std::span<const ToolbarButton> ToolbarResource(int resourceId);

// The picture of a command's button; a null icon for commands without one.
QIcon CommandImage(int commandId, const QStyle* style);
