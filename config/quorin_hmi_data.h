// CQuorinHmiData: the configuration data set made for one operation (load or save a
// configuration file, run a configuration plug-in, save before a firmware upgrade, the
// IPC server's load and snapshot). It copies the instrument data object's files twice:
// the module set keeps them as the instrument holds them, the working set is what every
// section operation reads and changes, and what a download sends.
#pragma once

#include <cstdint>
#include <string>

#include "comm/flash_file_transfer.h"
#include "comm/quorin_file_mgr.h"
#include "comm/unit_info.h"
#include "config/quorin_hmi_plugin.h"
#include "toolkit/resource_data.h"

class CTargetDataMgr;
class CXmlConfigFile;

// Dialog filters and the remembered folder of the configuration file dialogs.
inline constexpr const char* kConfigFilesDirKey = "ConfigFilesDir";
inline constexpr const char* kSnapshotConfigFilter =
    "Quorin Config Files (*.qfd)|*.qfd|All Files (*.*)|*.*|";
inline constexpr const char* kXmlConfigFilter =
    "Xml Config Files (*.xml)|*.xml|All Files (*.*)|*.*|";
inline constexpr const char* kOpenConfigFilter =
    "Quorin Config Files (*.qfd)|*.qfd|Xml Config Files (*.xml)|*.xml|All Files (*.*)|*.*|";
// The folder of DataDir() that automatic saves go to.
inline constexpr const char* kAutoSaveFolder = "AutoSave";

class CQuorinHmiData final : public IQuorinHmiData {
 public:
  // Copies the unit information (zero unless the data object holds a valid one) and the
  // data object's file set. `resourceModule` (null: the program) holds the templates of
  // XML exports and defaults. Without a data object the sets start empty.
  explicit CQuorinHmiData(ModuleHandle resourceModule = nullptr);
  CQuorinHmiData(ModuleHandle resourceModule, CTargetDataMgr* data);
  ~CQuorinHmiData();
  CQuorinHmiData(const CQuorinHmiData&) = delete;
  CQuorinHmiData& operator=(const CQuorinHmiData&) = delete;

  void IsManufacturingSupport(std::uint8_t* enabled) override;
  bool CanEditData(HmiParentWindow owner) override;
  const UnitInfo* GetUnitInfo() override { return &unitInfo_; }
  // Shift held: the XML form, else the snapshot form; each with its save dialog.
  bool SaveToFile() override;
  // Off the user-interface thread the whole load runs there (it may show boxes).
  bool LoadFromFile(const char* path) override;
  const char* GetXmlText() override;
  bool LoadXmlText(const char* text) override;
  void SetSection(FlashFileRecord* record, SectionCheck check) override;
  FlashFileRecord* FindSection(int fileId) override;
  FlashFileRecord* CreateSection(int fileId, std::size_t sizeBytes, int version) override;
  bool WriteRegister(int index, std::uint16_t value) override;

  // Which templates a default configuration comes from; a bool in the virtual's signature.
  enum class DefaultTemplates : bool { kProgramAndNamed, kNamedOnly };
  // The program's template (unless kNamedOnly), then the resource module's template of
  // that name (null: "XML_CONFIG"); true when either took a section.
  virtual bool LoadDefaultConfig(const char* name = nullptr,
                                 DefaultTemplates templates = DefaultTemplates::kProgramAndNamed);

  // Writes the module set to a new snapshot file DataDir()/AutoSave/<serial>_<time>.qfd,
  // handing its path back. Any failure (folder, file) is shown, and the result is false.
  bool AutoSave(std::string& path);
  // Sends the working set's valid files of ids 4 to 19 to the instrument in one transfer:
  // kAlways sends files the instrument already holds unchanged, kEraseFirst erases the
  // file flash first. The transfer's result; false (shown) on an error or without a data
  // object. Off the user-interface thread it runs there, with its progress window.
  bool DownloadToModule(DownloadForce force, FlashErase erase);
  // Reseals every section.
  void RefreshChecksums();
  // Writes the module set to a snapshot file; false (shown) when that fails.
  bool WriteSnapshot(const char* path);

  const QuorinFileMgrPtr& ModuleSet() const { return moduleSet_; }
  const QuorinFileMgrPtr& WorkingSet() const { return workingSet_; }

 private:
  bool SaveSnapshot(const std::string& path);
  bool SaveXml(const std::string& path);
  bool LoadOnThisThread(const char* path);
  bool DownloadOnThisThread(DownloadForce force, FlashErase erase);
  // Takes the seven XML sections the file holds; true when one was taken.
  bool TakeXmlSections(CXmlConfigFile& file);
  void PutXmlSections(CXmlConfigFile& file);
  std::string TemplateText() const;

  ModuleHandle resourceModule_;
  CTargetDataMgr* data_;
  UnitInfo unitInfo_;
  QuorinFileMgrPtr moduleSet_;
  QuorinFileMgrPtr workingSet_;
  std::string exportText_;
};

// Whether a plug-in's editor is the advanced editor.
bool IsDirectFileEditor(const GUID& id);
bool IsDirectFileEditor(const HmiPluginInfo& info);
