// What the program and its configuration plug-ins (the "QuorinHmi*.so" libraries) share:
// the configuration data set interface a plug-in edits, the record a plug-in describes
// each of its editors with, and the three plain C exports the program binds by name.
//
// Both sides are built from this header, so the records may hold pointers; they never
// reach a file. The data set's operations keep their order, which plug-ins rely on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "comm/flash_file_record.h"
#include "comm/unit_info.h"
#include "platform/guid.h"

// The owner window of a plug-in's modal dialogs (a QWidget* in the shell); null means the
// main window.
using HmiParentWindow = void*;

// Whether SetSection reseals the caller's record (recomputes its check word) before storing
// a copy. A bool underneath, as the plug-ins built before it pass one.
enum class SectionCheck : bool { kKeep = false, kRecompute = true };

// The configuration data set: a working copy of the instrument's configuration files
// (sections, one record per file id 0 to 19) that a plug-in finds, changes and creates.
// A section pointer handed out is the record itself (header and payload), owned by the
// data set and valid until that section is replaced or the data set ends. The object is
// never deleted through this interface.
class IQuorinHmiData {
 public:
  // Stores 1 when the program's manufacturing-support option is on, else 0.
  virtual void IsManufacturingSupport(std::uint8_t* enabled) = 0;
  // Whether the data may be edited: always true.
  virtual bool CanEditData(HmiParentWindow owner) = 0;
  // The unit information of the instrument the data set was copied from (all zero when
  // there was none).
  virtual const UnitInfo* GetUnitInfo() = 0;
  // Saves the configuration to a file the operator chooses; true when saved.
  virtual bool SaveToFile() = 0;
  // Loads a configuration file (".xml", else a snapshot), asking for one when `path` is
  // null; true when loaded.
  virtual bool LoadFromFile(const char* path) = 0;
  // The configuration as XML text, owned by the data set until the next call; an empty
  // text after an error, never null.
  virtual const char* GetXmlText() = 0;
  // Takes the sections the XML text holds; true when at least one was taken.
  virtual bool LoadXmlText(const char* text) = 0;
  // Stores a copy of `record` as the section of the file id in its header, first
  // resealing the caller's record with SectionCheck::kRecompute. Null does nothing.
  virtual void SetSection(FlashFileRecord* record, SectionCheck check) = 0;
  // The section of a file id, or null.
  virtual FlashFileRecord* FindSection(int fileId) = 0;
  // A new zero-filled section of that file id, payload size and layout version, replacing
  // any section there; null for a file id outside 0 to 19 or a size no record can have.
  virtual FlashFileRecord* CreateSection(int fileId, std::size_t sizeBytes, int version) = 0;
  // Writes one holding register of the instrument; true.
  virtual bool WriteRegister(int index, std::uint16_t value) = 0;

 protected:
  ~IQuorinHmiData() = default;
};

// One editor a plug-in offers. The texts are 8-bit, owned by the plug-in and valid while
// it is loaded; `wizardName` is null or empty when the plug-in has no set-up wizard.
struct HmiPluginInfo {
  const char* name;
  const char* description;
  const char* wizardName;
  GUID id;
};

// The identifier of the advanced editor, which edits every section directly.
inline constexpr GUID kDirectFileEditorId =
    platform::MakeGuid("{49D1597E-2F8F-4155-9AA7-ADA11E27D9BF}");

// The plug-in's exports. QuorinHmiGetInfo answers 0 and fills `info` for each editor
// index it offers, counted from 0, and anything else past the last. QuorinHmiConfig and
// the optional QuorinHmiWizard run the editor or the set-up wizard modally on the data
// set (reserved is 0): 0 when the operator accepted (the data set holds the changes), 1
// when cancelled, a negative HRESULT on failure.
extern "C" {
using QuorinHmiGetInfoFunction = std::int32_t(std::int32_t index, HmiPluginInfo* info);
using QuorinHmiConfigFunction = std::int32_t(std::int32_t reserved, HmiParentWindow parent,
                                             IQuorinHmiData* data);
using QuorinHmiWizardFunction = QuorinHmiConfigFunction;
}

inline constexpr char kQuorinHmiGetInfoExport[] = "QuorinHmiGetInfo";
inline constexpr char kQuorinHmiConfigExport[] = "QuorinHmiConfig";
inline constexpr char kQuorinHmiWizardExport[] = "QuorinHmiWizard";
