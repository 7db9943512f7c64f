// Every text the monitor window shows, in one place.
#pragma once

namespace monitor::texts {

inline constexpr const char* kDefaultTitle = "Serial Line Monitor";
inline constexpr const char* kStatisticsTitle = "Com Statistics";
inline constexpr const char* kTxCount = "Tx Count:";
inline constexpr const char* kErrors = "Errors:";
inline constexpr const char* kCounterLabels[] = {
    "Tx Count:", "Tx Error Count:", "Rx Count:", "Rx Timeout Error Count:", "Rx CRC Error Count:"};
inline constexpr const char* kRefresh = "Refresh";
inline constexpr const char* kClear = "Clear";
inline constexpr const char* kOk = "OK";
inline constexpr const char* kBoxCaption = "VADODADA";
inline constexpr const char* kOpenFailed = "Failed to open file.";
inline constexpr const char* kWriteFailed = "Failed to write the file; it was not saved.";
// A line of the pane when host lines had to be dropped: %1 their number.
inline constexpr const char* kLinesDropped =
    "--- %1 lines dropped: the monitor could not keep up ---";

struct CommandText {
  int id;
  const char* name;       // the button's text
  const char* statusTip;  // "status text\ntooltip"
};
// The toolbar in its order; id 0 is a separator.
inline constexpr CommandText kToolbar[] = {
    {32771, "Save", "Save Messages\nSave Messages"},
    {32772, "Erase", "Erase Messages\nErase Messages"},
    {0, nullptr, nullptr},
    {32773, "Stop", "Stop\nStop"},
    {32774, "Go", "Run\nRun"},
    {0, nullptr, nullptr},
    {32775, "Step", "Step\nStep"},
    {0, nullptr, nullptr},
    {32776, "Font", "Font\nFont"},
    {32777, "Always on top", "Alway On Top\nAlways On Top"},
    {0, nullptr, nullptr},
    {32778, "Com Statistics", "Comm Information\nComm Information"},
};
inline constexpr CommandText kToggleStatusBar = {
    105, "Comm Status Bar", "Show or hide Comm Status Bar\nToggle Comm Status Bar"};

}  // namespace monitor::texts
