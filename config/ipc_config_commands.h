// The remote-control commands that need configuration files: load a configuration file and
// download it to the instrument, and write the instrument's configuration to a snapshot
// file. Both run on the calling (server) thread; whatever they show, and the notifications
// of the changed files, reach the user interface through UiSend.
#pragma once

#include <string>

class CTargetDataMgr;

class CIpcConfigCommands {
 public:
  explicit CIpcConfigCommands(CTargetDataMgr* data) : data_(data) {}

  // Loads the file into a new data set and, when it loaded, downloads it (forced, flash
  // erased first; its own outcome does not change the result) and announces files 0 to 19
  // as refreshed. True when the file loaded.
  bool LoadAndDownload(const std::string& path);
  // True when the snapshot file was written.
  bool WriteSnapshot(const std::string& path);

 private:
  CTargetDataMgr* data_;
};
