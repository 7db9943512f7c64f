/*
 * Keeps one instrument's configuration files as versioned records in slots and translates between
 * the generation 1 and generation 2 layouts. The unit information decides the generation, and a
 * manager below generation 2 also owns a generation 2 peer that holds files in their version-2
 * form. ReadFileData and WriteFileData use the manager's own slots when the versions match and
 * otherwise go through ReadConverted and WriteConverted, which bring the two managers into step
 * with SyncFileMgr. Changes run under one lock shared by all managers, and new contents go into a
 * new record, so whoever holds an old record keeps it unchanged.
 */
#include "comm/quorin_file_mgr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "comm/hresult_error.h"
#include "platform/byte_codec.h"
#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"
#include "toolkit/ui_hooks.h"

namespace {

// Packed like FirmwareDate: the word at offset 12 in the high half, the word at offset 14 in the
// low half. Words 2005 and 1214 still give generation 1; 2005 and 1215 do not.
constexpr std::uint32_t kFirstGeneration2Date = (2005u << 16) + 1215;
// Must stay above 2004, or WriteConverted would refuse files for a blank manager.
constexpr std::uint16_t kBlankFirmwareYear = 3001;

// Guards the two installed handlers below. It is not recursive, so it is held only while a handler
// is copied or swapped, never while one runs.
std::mutex handlersMutex;

void DefaultUnsupportedGeneration() {
  // The worker thread meets the instrument first; the message and the end of the program
  // belong to the user-interface thread. One message, however many managers are made.
  static std::atomic<bool> reported{false};
  if (reported.exchange(true)) return;
  UiPost([] {
    MessageBoxText(kUnsupportedGenerationText, MB_OK | MB_ICONINFORMATION);
    std::exit(1);
  });
}

UnsupportedGenerationHandler& UnsupportedGeneration() {
  static UnsupportedGenerationHandler handler = DefaultUnsupportedGeneration;
  return handler;
}

// Empty until one is installed, so SyncFileMgr tests it before the call.
LinearizationUnitsNormalizer& LinearizationNormalizer() {
  static LinearizationUnitsNormalizer normalizer;
  return normalizer;
}

}  // namespace

CQuorinFileMgr::CQuorinFileMgr(std::span<const std::uint8_t> unitInfo, int generation)
    : generation_(generation) {
  std::copy_n(unitInfo.begin(), std::min(unitInfo.size(), unitInfo_.size()), unitInfo_.begin());
  expectedVersions_.fill(1);
  expectedVersions_[kCalcDataFile.id] = kCalcDataFile.version;
  if (generation_ >= 2) {
    expectedVersions_[kSysAuxConfigFile.id] = kSysAuxConfigFile.version;
    expectedVersions_[kHrdwrCfgFile.id] = kHrdwrCfgFile.version;
  } else {
    // The peer is built with generation 2, takes the other branch and gets no peer of its own,
    // which ends the recursion.
    peer_ = std::make_shared<CQuorinFileMgr>(unitInfo, 2);
  }
}

CQuorinFileMgr::~CQuorinFileMgr() = default;

// Recursive because the calls nest on one thread: StoreRecord, WriteConverted, SyncFileMgr and
// StoreRecord again each take it. One lock for all managers also means that a sync between two of
// them has no lock order to get wrong.
std::recursive_mutex& CQuorinFileMgr::ClassLock() {
  static std::recursive_mutex lock;
  return lock;
}

void CQuorinFileMgr::CheckFileId(int fileId) {
  if (fileId < 0 || fileId >= kFileIdCount) throw StreamingException("Bad file id");
}

// If the unsupported-generation handler returns, the manager is still built, with the generation
// number that was read.
QuorinFileMgrPtr CQuorinFileMgr::CreateFileMgr(std::span<const std::uint8_t> unitInfo) {
  return std::make_shared<CQuorinFileMgr>(unitInfo, FileMgrGeneration(unitInfo));
}

QuorinFileMgrPtr CQuorinFileMgr::CreateBlankFileMgr() {
  std::array<std::uint8_t, kUnitInfoBytes> unitInfo{};
  platform::WriteLe16(unitInfo, 8, kNewestFileGeneration);
  platform::WriteLe16(unitInfo, 12, kBlankFirmwareYear);
  return std::make_shared<CQuorinFileMgr>(unitInfo, kNewestFileGeneration);
}

// Both managers have the same generation, so the sync passes the files through StoreRecord and
// runs no generation conversion.
QuorinFileMgrPtr CQuorinFileMgr::CloneFileMgr() {
  auto clone = std::make_shared<CQuorinFileMgr>(unitInfo_, generation_);
  SyncFileMgr(*this, *clone);
  return clone;
}

int CQuorinFileMgr::ExpectedVersion(int fileId) const {
  CheckFileId(fileId);
  return expectedVersions_[fileId];
}

int CQuorinFileMgr::FirmwareYear() const { return platform::ReadLe16(unitInfo_, 12); }

std::uint32_t CQuorinFileMgr::FirmwareDate() const {
  return (static_cast<std::uint32_t>(platform::ReadLe16(unitInfo_, 12)) << 16) +
         platform::ReadLe16(unitInfo_, 14);
}

// Takes no class lock: the caller gets the record the slot holds at this moment, and a later
// SetRecord does not change it.
FlashFileRecordPtr CQuorinFileMgr::GetRecord(int fileId) const {
  CheckFileId(fileId);
  return slots_[fileId].load();
}

// Makes no check of version or validity; that is left to the callers. The lock keeps a replacement
// from falling into the middle of a sync on another thread.
void CQuorinFileMgr::SetRecord(int fileId, FlashFileRecordPtr record) {
  CheckFileId(fileId);
  std::lock_guard lock(ClassLock());
  slots_[fileId].store(std::move(record));
}

bool CQuorinFileMgr::StoreRecord(int fileId, const FlashFileRecordPtr& record) {
  CheckFileId(fileId);
  if (!IsValidFileRecord(record.get())) return false;
  std::lock_guard lock(ClassLock());
  const FlashFileRecordPtr current = GetRecord(fileId);
  if (IsValidFileRecord(current.get()) && current->Version() == record->Version() &&
      current->LengthWords() == record->LengthWords()) {
    // The slot's file with the new contents, as a new block: whoever holds the old record
    // (a transfer comparing what it sent, a reader on another thread) keeps it unchanged.
    FlashFileRecordPtr updated = CopyFileRecord(current.get());
    // The equal version and length tested above are what let the incoming payload fit the copied
    // block.
    if (const std::size_t bytes = FileRecordPayloadBytes(record.get()); bytes > 0) {
      std::memcpy(FileRecordPayload(updated.get()), FileRecordPayload(record.get()), bytes);
    }
    SetFileRecordTemporary(updated.get(), record->IsTemporary());
    SetRecord(fileId, std::move(updated));
    return true;
  }
  // An empty slot, or a record of another version or length, takes this way.
  if (!WriteConverted(fileId, record->Version(), FileRecordPayload(record.get()),
                      FileRecordPayloadBytes(record.get()))) {
    return false;
  }
  // A file of this manager's own layout keeps the caller's temporary flag, so that a trial
  // file is not sent on as a permanent one.
  const FlashFileRecordPtr stored = GetRecord(fileId);
  if (record->Version() == expectedVersions_[fileId] && stored &&
      stored->IsTemporary() != record->IsTemporary()) {
    FlashFileRecordPtr flagged = CopyFileRecord(stored.get());
    SetFileRecordTemporary(flagged.get(), record->IsTemporary());
    SetRecord(fileId, std::move(flagged));
  }
  return true;
}

// With an expected version of 1, version 1 goes straight into the slot, version 2 goes through the
// peer and version 3 throws. A version below the expected one, or a firmware year up to 2004, is
// refused with false instead.
bool CQuorinFileMgr::WriteConverted(int fileId, int version, const std::uint8_t* data,
                                    std::size_t size) {
  CheckFileId(fileId);
  std::lock_guard lock(ClassLock());
  const int expected = expectedVersions_[fileId];
  if (version < expected) return false;
  if (FirmwareYear() <= 2004) return false;
  if (version != expected && version != 2) throw HResultError(E_FAIL);

  FlashFileRecordPtr record = CreateFileRecord(fileId, size, version);
  if (size > 0) std::memcpy(FileRecordPayload(record.get()), data, size);
  // Done before the record reaches a slot, because GetRecord can hand it to another thread as soon
  // as it is there.
  SealFileRecord(record.get());

  if (version == expected) {
    SetRecord(fileId, std::move(record));
    return true;
  }
  if (!peer_) throw HResultError(E_FAIL);
  // The peer holds the version-2 layout; the sync back fills this manager's own layout
  // once the peer holds every file the conversion needs (file 4 and file 19).
  SyncFileMgr(*this, *peer_);
  // Stored after the first sync: that sync derives the peer's version-2 files from this manager's
  // old ones and would overwrite the new record.
  peer_->SetRecord(fileId, std::move(record));
  // The result is not needed: while one of the two files is missing, the peer keeps the record and
  // this manager's layout stays as it was.
  SyncFileMgr(*peer_, *this);
  return true;
}

bool CQuorinFileMgr::ReadConverted(int fileId, int version, std::uint8_t* buffer,
                                   std::size_t size) {
  CheckFileId(fileId);
  std::lock_guard lock(ClassLock());
  // Only version 2 of a file that this manager keeps in another version can be converted for
  // reading, and only with a peer.
  if (version != 2 || expectedVersions_[fileId] == 2 || !peer_) throw HResultError(E_FAIL);
  SyncFileMgr(*this, *peer_);
  const FlashFileRecordPtr record = peer_->GetRecord(fileId);
  if (!IsValidFileRecord(record.get()) || record->Version() != 2) return false;
  const std::size_t bytes = std::min(size, FileRecordPayloadBytes(record.get()));
  if (bytes > 0) std::memcpy(buffer, FileRecordPayload(record.get()), bytes);
  return true;
}

// A size of 0 means defaultSize, and the buffer must hold that many bytes. It is zeroed first, so
// reading 10 bytes from a 6-byte payload returns true with the last 4 bytes zero.
bool CQuorinFileMgr::ReadFileData(int fileId, int version, std::size_t defaultSize,
                                  std::uint8_t* buffer, std::size_t size) {
  CheckFileId(fileId);
  if (size == 0) size = defaultSize;
  std::lock_guard lock(ClassLock());
  std::memset(buffer, 0, size);
  const FlashFileRecordPtr record = GetRecord(fileId);
  // This manager's own slot must hold a valid record even when the answer would come from the
  // peer.
  if (!IsValidFileRecord(record.get())) return false;
  if (record->Version() != version) return ReadConverted(fileId, version, buffer, size);
  const std::size_t bytes = std::min(size, FileRecordPayloadBytes(record.get()));
  if (bytes > 0) std::memcpy(buffer, FileRecordPayload(record.get()), bytes);
  return true;
}

// Writing 4 bytes over a 10-byte payload of the same version replaces the first 4 and keeps the
// other 6; over a shorter payload it makes a new record of the given size.
bool CQuorinFileMgr::WriteFileData(int fileId, int version, std::size_t defaultSize,
                                   const std::uint8_t* data, Persistence persistence,
                                   std::size_t size) {
  CheckFileId(fileId);
  if (size == 0) size = defaultSize;
  std::lock_guard lock(ClassLock());
  if (expectedVersions_[fileId] != version) return WriteConverted(fileId, version, data, size);
  const FlashFileRecordPtr current = GetRecord(fileId);
  // A longer record keeps its bytes past `size`; the new contents go into a new block.
  FlashFileRecordPtr record = IsValidFileRecord(current.get()) && current->Version() == version &&
                                      FileRecordPayloadBytes(current.get()) >= size
                                  ? CopyFileRecord(current.get())
                                  : CreateFileRecord(fileId, size, version);
  if (size > 0) std::memcpy(FileRecordPayload(record.get()), data, size);
  SetFileRecordTemporary(record.get(), persistence == Persistence::kTemporary);
  SetRecord(fileId, std::move(record));
  return true;
}

// Generation 1 decides by file id alone. Later generations look into the system parameter file: a
// restart is needed when the word at offset 0, 2 or 6 is not zero, or when the file cannot be
// read. The word at offset 4 plays no part.
bool CQuorinFileMgr::NeedsRestart(int fileId) {
  CheckFileId(fileId);
  if (generation_ == 1) return fileId == kSysAuxParamFile.id || fileId == kSysParamFile.id;
  if (fileId == kSysParamFile.id) {
    std::uint8_t sysParam[kSysParamFile.bytes];
    if (!ReadFile(kSysParamFile, sysParam, sizeof sysParam)) return true;
    return platform::ReadLe16(sysParam, 0) != 0 || platform::ReadLe16(sysParam, 2) != 0 ||
           platform::ReadLe16(sysParam, 6) != 0;
  }
  return fileId == kSysAuxParamFile.id || fileId == kHrdwrCfgFile.id;
}

bool CQuorinFileMgr::IsHardwareConfigFile(int fileId) const {
  return fileId == kHrdwrCfgFile.id && generation_ != 1;
}

// Missing bytes count as zero, so unit information that ends before offset 12 gives date 0 and
// generation 1, while an empty span gives the newest generation.
int FileMgrGeneration(std::span<const std::uint8_t> unitInfo) {
  if (unitInfo.empty()) return kNewestFileGeneration;
  std::array<std::uint8_t, kUnitInfoBytes> bytes{};
  std::copy_n(unitInfo.begin(), std::min(unitInfo.size(), bytes.size()), bytes.begin());
  const std::uint32_t date = (static_cast<std::uint32_t>(platform::ReadLe16(bytes, 12)) << 16) +
                             platform::ReadLe16(bytes, 14);
  // Tested before the generation word is read: for earlier firmware that word is ignored, whatever
  // it holds.
  if (date < kFirstGeneration2Date) return 1;
  const int generation = platform::ReadLe16(bytes, 8);
  if (generation > kNewestFileGeneration) {
    UnsupportedGenerationHandler handler;
    {
      std::lock_guard lock(handlersMutex);
      handler = UnsupportedGeneration();
    }
    // Called without handlersMutex, so the handler may install another one. The default handler
    // only posts its message and returns, and the caller then goes on with the number read.
    if (handler) handler();
  }
  return generation;
}

// Returns the previous handler, so that a caller can put it back later.
UnsupportedGenerationHandler SetUnsupportedGenerationHandler(UnsupportedGenerationHandler handler) {
  std::lock_guard lock(handlersMutex);
  std::swap(UnsupportedGeneration(), handler);
  return handler;
}

LinearizationUnitsNormalizer SetLinearizationUnitsNormalizer(
    LinearizationUnitsNormalizer normalizer) {
  std::lock_guard lock(handlersMutex);
  std::swap(LinearizationNormalizer(), normalizer);
  return normalizer;
}

// Copies the files both sides keep in the same version, converts the rest if the generations
// differ, then normalizes the linearization table. The result speaks for the conversion alone; a
// record that StoreRecord refuses leaves the target's slot as it was.
bool SyncFileMgr(CQuorinFileMgr& source, CQuorinFileMgr& target) {
  std::lock_guard lock(CQuorinFileMgr::ClassLock());
  for (int id = 0; id < kFileIdCount; ++id) {
    if (source.ExpectedVersion(id) == target.ExpectedVersion(id)) {
      target.StoreRecord(id, source.GetRecord(id));
    }
  }

  bool converted = true;
  if (source.Generation() != target.Generation()) {
    if (source.Generation() == 1) {
      converted = ConvertToGeneration2(source, target);
    } else if (source.Generation() == 2) {
      converted = ConvertToGeneration1(source, target);
    } else {
      converted = false;
    }
  }

  // The source's table only decides whether there is work and how large the buffer is; the data
  // normalized is the target's, after the copying above.
  const FlashFileRecordPtr table = source.GetRecord(kLinearTableFile.id);
  if (const std::size_t bytes = FileRecordPayloadBytes(table.get());
      IsValidFileRecord(table.get()) && bytes > 0) {
    LinearizationUnitsNormalizer normalizer;
    {
      std::lock_guard handlers(handlersMutex);
      normalizer = LinearizationNormalizer();
    }
    std::vector<std::uint8_t> payload(bytes);
    // Runs under the class lock but not under handlersMutex. The table is written back only when
    // the normalizer returns true.
    if (normalizer && target.ReadFile(kLinearTableFile, payload.data(), payload.size()) &&
        normalizer(payload)) {
      target.WriteFile(kLinearTableFile, payload.data(), Persistence::kPermanent, payload.size());
    }
  }
  return converted;
}

// Splits the one version-1 file into two generation 2 files. With no version-1 file to read there
// is nothing to convert, which counts as success.
bool ConvertToGeneration2(CQuorinFileMgr& source, CQuorinFileMgr& target) {
  std::lock_guard lock(CQuorinFileMgr::ClassLock());
  std::uint8_t v1[kSysAuxConfigV1File.bytes];
  if (!source.ReadFile(kSysAuxConfigV1File, v1, sizeof v1)) return true;

  std::uint8_t v2[kSysAuxConfigFile.bytes] = {};
  std::memcpy(v2, v1, 7);           // words 0, 2, 4 and byte 6; byte 7 stays 0
  std::memcpy(v2 + 8, v1 + 8, 20);  // floats 8 to 24
  std::memcpy(v2 + 28, v1 + 48, 4);
  std::memcpy(v2 + 32, v1 + 52, 4);
  if (!target.WriteFile(kSysAuxConfigFile, v2, Persistence::kPermanent, sizeof v2)) return false;

  // Only offsets 12 to 17 have a source in the version-1 file; the rest is written as zero.
  std::uint8_t hardware[kHrdwrCfgFile.bytes] = {};
  const std::uint16_t flags = platform::ReadLe16(v1, 40);
  // Bit 1 moves to bit 0 and bits 2 to 6 move to bits 1 to 5; the others are dropped. Flags 0x2E
  // become 0x17, and ConvertToGeneration1 turns 0x17 back into 0x2E.
  platform::WriteLe16(
      hardware, 12, static_cast<std::uint16_t>(((flags >> 1) & 0x1) | ((flags >> 2) & 0x1F) << 1));
  platform::WriteLe16(hardware, 14, platform::ReadLe16(v1, 42));
  platform::WriteLe16(hardware, 16, PeriodWord(platform::ReadLe16(v1, 44)));
  return target.WriteFile(kHrdwrCfgFile, hardware, Persistence::kPermanent, sizeof hardware);
}

// Needs both generation 2 files, since the version-1 file is put together from them; if either is
// missing, the target is left untouched.
bool ConvertToGeneration1(CQuorinFileMgr& source, CQuorinFileMgr& target) {
  std::lock_guard lock(CQuorinFileMgr::ClassLock());
  std::uint8_t v2[kSysAuxConfigFile.bytes];
  std::uint8_t hardware[kHrdwrCfgFile.bytes];
  if (!source.ReadFile(kSysAuxConfigFile, v2, sizeof v2) ||
      !source.ReadFile(kHrdwrCfgFile, hardware, sizeof hardware)) {
    return false;
  }

  // Bytes 7, 28 to 39, 46 and 47 have no source in the generation 2 files and stay zero.
  std::uint8_t v1[kSysAuxConfigV1File.bytes] = {};
  std::memcpy(v1, v2, 7);  // words 0, 2, 4 and the low byte of word 6
  std::memcpy(v1 + 8, v2 + 8, 20);
  std::memcpy(v1 + 48, v2 + 28, 4);
  std::memcpy(v1 + 52, v2 + 32, 4);
  const std::uint16_t flags = platform::ReadLe16(hardware, 12);
  platform::WriteLe16(v1, 40,
                      static_cast<std::uint16_t>((flags & 0x1) << 1 | ((flags >> 1) & 0x1F) << 2));
  platform::WriteLe16(v1, 42, platform::ReadLe16(hardware, 14));
  // The word is taken as signed, so 0x8000 and above turn negative and give 4095.
  platform::WriteLe16(v1, 44,
                      PeriodWord(static_cast<std::int16_t>(platform::ReadLe16(hardware, 16))));
  if (!target.WriteFile(kSysAuxConfigV1File, v1, Persistence::kPermanent, sizeof v1)) return false;

  // These records are handed over as they are, without conversion. The version-1 file carries only
  // three words of the hardware file, so its full record is kept beside it.
  for (int id : {kCalcDataFile.id, kHrdwrCfgFile.id}) {
    if (FlashFileRecordPtr record = source.GetRecord(id)) target.SetRecord(id, std::move(record));
  }
  return true;
}

// Scaled reciprocal, rounded down: 4000 gives 4194 and 3000 gives 5592, the largest result. The
// lower bound also keeps zero and negative values out of the division.
std::uint16_t PeriodWord(std::int32_t x) {
  if (x < 3000) return 4095;
  return static_cast<std::uint16_t>(16777216 / x);
}
