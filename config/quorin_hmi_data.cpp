#include "config/quorin_hmi_data.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "comm/flash_file_transfer.h"
#include "comm/target_data_mgr.h"
#include "config/config_file_dialogs.h"
#include "config/config_section.h"
#include "config/snapshot_file.h"
#include "config/unit_serial_text.h"
#include "config/xml_config_file.h"
#include "platform/compound_file.h"
#include "platform/paths.h"
#include "toolkit/id_exception.h"
#include "toolkit/logging.h"
#include "toolkit/prompt.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui_hooks.h"

namespace {

// The order in which the seven XML sections are taken and stored.
constexpr int kXmlSectionOrder[] = {10, 6, 5, 4, 7, 9, 19};

constexpr const char* kTemplateType = "RT_XMLDATA";
constexpr const char* kTemplateName = "XML_CONFIG";

// Downloads from a data set never touch the run-time and factory files below this id.
constexpr int kFirstDownloadFileId = kFirstConfigurationFileId;

bool IsSectionId(int fileId) { return fileId >= 0 && fileId < kFileIdCount; }

// A name part made safe for a file name on any system: letters, digits, '-', '_' and '.'
// are kept, blanks become '_', anything else is dropped ("<Not Valid>" gives "Not_Valid").
std::string SafeFileNamePart(const std::string& text) {
  std::string safe;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      safe += static_cast<char>(c);
    } else if (c == ' ') {
      safe += '_';
    }
  }
  const auto edge = [](char c) { return c == '_' || c == '.'; };
  while (!safe.empty() && edge(safe.front())) safe.erase(safe.begin());
  while (!safe.empty() && edge(safe.back())) safe.pop_back();
  return safe.empty() ? std::string("Unknown") : safe;
}

std::string LocalTimeText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}

std::string ProgramTemplateText() {
  std::string text = ResourceData(kTemplateType, kTemplateName).GetAsText();
  return text.empty() ? RenderConfigTemplate() : text;
}

Logging::LogStream& ErrorLog() {
  static Logging::LogStream log(Logging::ErrIndex);
  return log;
}

// Runs `call` on the user-interface thread and waits; false when it could not run there.
template <class Call>
bool OnUiThread(Call&& call, bool& result) {
  result = false;
  return UiSend([&] { result = call(); });
}

}  // namespace

bool IsDirectFileEditor(const GUID& id) { return id == kDirectFileEditorId; }
bool IsDirectFileEditor(const HmiPluginInfo& info) { return IsDirectFileEditor(info.id); }

CQuorinHmiData::CQuorinHmiData(ModuleHandle resourceModule)
    : CQuorinHmiData(resourceModule, GetTargetDataMgr()) {}

CQuorinHmiData::CQuorinHmiData(ModuleHandle resourceModule, CTargetDataMgr* data)
    : resourceModule_(resourceModule), data_(data) {
  if (data_ && data_->IsUnitValid()) unitInfo_ = data_->GetUnitInfo();
  const QuorinFileMgrPtr instrument = data_ ? data_->GetFileMgr() : nullptr;
  moduleSet_ = instrument ? instrument->CloneFileMgr() : CQuorinFileMgr::CreateBlankFileMgr();
  // A generation-2 set that takes every record: the layout every section operation and
  // every plug-in reads, whatever the instrument's generation.
  workingSet_ = CQuorinFileMgr::CreateBlankFileMgr();
  SyncFileMgr(*moduleSet_, *workingSet_);
}

CQuorinHmiData::~CQuorinHmiData() = default;

void CQuorinHmiData::IsManufacturingSupport(std::uint8_t* enabled) {
  if (enabled) *enabled = IsManufacturingSupportEnabled() ? 1 : 0;
}

bool CQuorinHmiData::CanEditData(HmiParentWindow) { return true; }

// --- sections ----------------------------------------------------------------------------------
// The working set belongs to this data set alone, so its records may be changed in place
// through the pointers handed out; every other set receives copies.

FlashFileRecord* CQuorinHmiData::FindSection(int fileId) {
  return IsSectionId(fileId) ? workingSet_->GetRecord(fileId).get() : nullptr;
}

FlashFileRecord* CQuorinHmiData::CreateSection(int fileId, std::size_t sizeBytes, int version) {
  if (!IsSectionId(fileId) || version < 0) return nullptr;
  FlashFileRecordPtr record;
  try {
    record = CreateFileRecord(fileId, sizeBytes, version);
  } catch (const std::invalid_argument&) {
    return nullptr;
  }
  SealFileRecord(record.get());
  workingSet_->SetRecord(fileId, record);
  return record.get();
}

void CQuorinHmiData::SetSection(FlashFileRecord* record, SectionCheck check) {
  if (!record || record->BufferSize() < kFileRecordHeaderBytes) return;
  if (check == SectionCheck::kRecompute) SealFileRecord(record);
  const int fileId = record->FileId();
  if (!IsSectionId(fileId)) return;
  // The block as its length word gives it; a block that claims more than it holds is
  // copied as held (and stays invalid).
  const std::size_t size = std::min(FileRecordSize(record), record->BufferSize());
  auto copy = std::make_shared<FlashFileRecord>(
      std::vector<std::uint8_t>(record->Data(), record->Data() + size));
  workingSet_->SetRecord(fileId, std::move(copy));
}

void CQuorinHmiData::RefreshChecksums() {
  for (int id = 0; id < kFileIdCount; ++id) {
    if (const FlashFileRecordPtr record = workingSet_->GetRecord(id)) SealFileRecord(record.get());
  }
}

bool CQuorinHmiData::WriteRegister(int index, std::uint16_t value) {
  if (data_ && index >= 0) data_->WriteHoldingRegister(static_cast<std::size_t>(index), value);
  return true;
}

// --- XML ---------------------------------------------------------------------------------------

bool CQuorinHmiData::TakeXmlSections(CXmlConfigFile& file) {
  bool taken = false;
  for (int id : kXmlSectionOrder) {
    const FlashFileRecordPtr loaded = file.GetRecord(id);
    const ConfigSection* section = FindConfigSection(id);
    if (!loaded || !section) continue;
    const std::size_t size = section->payloadBytes;
    const std::uint8_t* source = FileRecordPayload(loaded.get());
    if (!source || FileRecordPayloadBytes(loaded.get()) < size) continue;

    FlashFileRecord* target = FindSection(id);
    if (!target || FileRecordPayloadBytes(target) < size || !FileRecordPayload(target) ||
        target->Version() != section->layoutVersion) {
      target = CreateSection(id, size, section->layoutVersion);
    }
    if (!target) continue;
    // A larger existing section keeps the bytes after the XML's part.
    std::memcpy(FileRecordPayload(target), source, size);
    SealFileRecord(target);
    taken = true;
  }
  return taken;
}

void CQuorinHmiData::PutXmlSections(CXmlConfigFile& file) {
  for (int id : kXmlSectionOrder) {
    const FlashFileRecord* record = FindSection(id);
    const ConfigSection* section = FindConfigSection(id);
    if (!record || !section) continue;
    // A section shorter than the XML's part is written zero-padded, never read past.
    std::vector<std::uint8_t> bytes(section->payloadBytes, 0);
    if (const std::uint8_t* payload = FileRecordPayload(record)) {
      std::copy_n(payload, std::min(bytes.size(), FileRecordPayloadBytes(record)), bytes.begin());
    }
    file.SetSection(id, bytes);
  }
}

std::string CQuorinHmiData::TemplateText() const {
  if (resourceModule_) {
    std::string text = ResourceData(kTemplateType, kTemplateName, resourceModule_).GetAsText();
    if (!text.empty()) return text;
  }
  return ProgramTemplateText();
}

const char* CQuorinHmiData::GetXmlText() {
  try {
    CXmlConfigFile file;
    PutXmlSections(file);
    std::ostringstream out;
    file.ExportText(out, TemplateText().c_str(), "\n");
    exportText_ = out.str();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
    exportText_.clear();
  }
  return exportText_.c_str();
}

bool CQuorinHmiData::LoadXmlText(const char* text) {
  try {
    CXmlConfigFile file;
    file.LoadText(text);
    return TakeXmlSections(file);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
    return false;
  }
}

bool CQuorinHmiData::LoadDefaultConfig(const char* name, DefaultTemplates templates) {
  bool taken = false;
  if (templates == DefaultTemplates::kProgramAndNamed)
    taken = LoadXmlText(ProgramTemplateText().c_str());
  const std::string named =
      ResourceData(kTemplateType, name ? name : kTemplateName, resourceModule_).GetAsText();
  if (LoadXmlText(named.c_str())) taken = true;
  return taken;
}

// --- files -------------------------------------------------------------------------------------

bool CQuorinHmiData::SaveToFile() {
  const bool xml = HeldKeys().shift;
  ConfigFileQuestion question;
  question.save = true;
  question.defaultExtension = xml ? "xml" : "qfd";
  question.filter = xml ? kXmlConfigFilter : kSnapshotConfigFilter;
  question.folderKey = kConfigFilesDirKey;
  const std::optional<std::string> path = AskConfigFilePath(question);
  if (!path) return false;
  return xml ? SaveXml(*path) : SaveSnapshot(*path);
}

bool CQuorinHmiData::SaveXml(const std::string& path) {
  try {
    CXmlConfigFile file;
    PutXmlSections(file);
    file.SaveFile(path, TemplateText().c_str());
    return true;
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
    return false;
  }
}

bool CQuorinHmiData::SaveSnapshot(const std::string& path) {
  try {
    // The sections as they stand (a plug-in saves its edits), in the instrument's layout
    // and with its unit information.
    const QuorinFileMgrPtr set = moduleSet_->CloneFileMgr();
    SyncFileMgr(*workingSet_, *set);
    SaveFileSetSnapshot(path, *set);
    return true;
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
    return false;
  }
}

bool CQuorinHmiData::LoadFromFile(const char* path) {
  if (IsUiThread()) return LoadOnThisThread(path);
  const std::string copy = path ? path : "";
  bool loaded = false;
  if (!OnUiThread([&] { return LoadOnThisThread(path ? copy.c_str() : nullptr); }, loaded)) {
    return false;
  }
  return loaded;
}

bool CQuorinHmiData::LoadOnThisThread(const char* path) {
  std::string chosen;
  if (path) {
    chosen = path;
  } else {
    ConfigFileQuestion question;
    question.filter = kOpenConfigFilter;
    question.folderKey = kConfigFilesDirKey;
    const std::optional<std::string> asked = AskConfigFilePath(question);
    if (!asked) return false;
    chosen = *asked;
  }
  try {
    if (std::string problem = platform::FileReadProblem(chosen); !problem.empty()) {
      throw IdException(kTextUnableToOpenFile, "cannot read " + chosen).WithFile(chosen, problem);
    }
    // By what the file is, not by its name: a snapshot saved under an ".xml" name loads.
    if (!platform::CompoundFile::HasSignature(chosen)) {
      CXmlConfigFile file;
      if (!file.LoadFile(chosen)) return false;
      return TakeXmlSections(file);
    }
    const QuorinFileMgrPtr loaded = LoadFileSetSnapshot(chosen);
    // Every section is replaced, those the file lacks become absent; a file of the older
    // generation arrives in the working set's layout.
    QuorinFileMgrPtr working = CQuorinFileMgr::CreateBlankFileMgr();
    SyncFileMgr(*loaded, *working);
    workingSet_ = std::move(working);
    return true;
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
    return false;
  }
}

bool CQuorinHmiData::AutoSave(std::string& path) {
  try {
    const std::filesystem::path folder = platform::DataSubDir(kAutoSaveFolder);
    if (folder.empty()) {
      throw IdException(kTextUnableToOpenFile, "no folder for automatic saves");
    }
    const std::string name =
        SafeFileNamePart(UnitSerialText(unitInfo_)) + "_" + LocalTimeText("%y%m%d_%H%M%S") + ".qfd";
    path = (folder / name).string();
    SaveFileSetSnapshot(path, *moduleSet_);
    return true;
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
    return false;
  }
}

bool CQuorinHmiData::WriteSnapshot(const char* path) {
  // The remote caller learns of a failure from the result; no box waits for an operator.
  try {
    if (!path || !*path) throw IdException(kTextUnableToOpenFile, "no path");
    SaveFileSetSnapshot(path, *moduleSet_);
    return true;
  } catch (const std::exception& error) {
    ErrorLog() << Logging::LinePrefix << "Snapshot '" << (path ? path : "")
               << "': " << ExceptionText(error) << Logging::EndLine;
    return false;
  }
}

// --- download ----------------------------------------------------------------------------------

bool CQuorinHmiData::DownloadToModule(DownloadForce force, FlashErase erase) {
  if (IsUiThread()) return DownloadOnThisThread(force, erase);
  bool downloaded = false;
  if (!OnUiThread([&] { return DownloadOnThisThread(force, erase); }, downloaded)) {
    return false;
  }
  return downloaded;
}

bool CQuorinHmiData::DownloadOnThisThread(DownloadForce force, FlashErase erase) {
  if (!data_) return false;
  try {
    // Created without a pending download, so that a failure while files are queued
    // sends nothing.
    FlashFileTransfer transfer(*data_, PendingDownload::kNone, erase, HardwareConfig::kProtected);
    transfer.SetKeyModifiers(HeldKeys());
    SyncFileMgr(*workingSet_, *moduleSet_);
    for (int id = kFirstDownloadFileId; id < kFileIdCount; ++id) {
      const FlashFileRecordPtr record = moduleSet_->GetRecord(id);
      if (IsValidFileRecord(record.get())) transfer.QueueFileDownload(id, record, force);
    }
    const bool downloaded = transfer.DownloadFiles(TransferProgress::kShown);
    transfer.Finish();
    return downloaded;
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
    return false;
  }
}
