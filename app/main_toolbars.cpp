#include "app/main_toolbars.h"

#include <QStyle>

#include "app/command_ids.h"

namespace {

constexpr ToolbarButton kMainToolbar[] = {
    {kCmdLoadConfig, 0, nullptr},
    {kCmdSaveConfig, 0, nullptr},
    {0, 0, nullptr},
    {kCmdConfiguration, 18046, nullptr},       // "Config"
    {kCmdLinearizationTable, 18115, nullptr},  // "Linearization"
    {0, 0, nullptr},
    {kCmdResetTotalizers, 18203, nullptr},  // "Reset Total"
};

constexpr ToolbarButton kCommToolbar[] = {
    {kCmdCommSetup, 18219, nullptr},  // "Setup"
    {kCmdCommDebug, 18056, nullptr},  // "Debug"
};

constexpr ToolbarButton kChannelToolbar[] = {
    {kCmdChannel1, 0, "1"}, {kCmdChannel2, 0, "2"}, {kCmdAllChannels, 18022, nullptr},  // "All"
};

}  // namespace

std::span<const ToolbarButton> ToolbarResource(int resourceId) {
  switch (resourceId) {
    case kMainToolbarResource: return kMainToolbar;
    case kCommToolbarResource: return kCommToolbar;
    case kChannelToolbarResource: return kChannelToolbar;
    default: return {};
  }
}

QIcon CommandImage(int commandId, const QStyle* style) {
  if (!style) return {};
  switch (commandId) {
    case kCmdLoadConfig: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case kCmdSaveConfig: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case kCmdConfiguration: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case kCmdLinearizationTable: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case kCmdResetTotalizers: return style->standardIcon(QStyle::SP_BrowserReload);
    case kCmdCommSetup: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case kCmdCommDebug: return style->standardIcon(QStyle::SP_FileDialogInfoView);
    default: return {};
  }
}
