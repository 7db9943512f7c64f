// Typed access to one section of a configuration data set, as the plug-ins and the
// calibration tools reach the instrument files they edit. Header only, so that a plug-in
// carries its own copy and needs nothing of the program but the data set it is handed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "comm/instrument_files.h"
#include "config/quorin_hmi_plugin.h"
#include "platform/byte_codec.h"

namespace hmi_section_detail {

// The payload of a record as its length word gives it: null for a length of 0 or a
// record that does not hold that many bytes.
inline std::uint8_t* Payload(FlashFileRecord* record, std::size_t& bytes) {
  bytes = 0;
  if (!record || record->BufferSize() < kFileRecordHeaderBytes) return nullptr;
  bytes = 2u * std::size_t{platform::ReadLe16({record->Data(), record->BufferSize()},
                                              quorin::kOffRecordLength)};
  if (bytes == 0 || kFileRecordHeaderBytes + bytes > record->BufferSize()) return nullptr;
  return record->Data() + kFileRecordHeaderBytes;
}

}  // namespace hmi_section_detail

// Whether reaching a missing (or too short) section creates it.
enum class SectionAccess { kExisting, kCreate };

template <int FileId, std::size_t MinimumBytes, int Version>
class CHmiSection {
 public:
  static constexpr int kFileId = FileId;
  static constexpr std::size_t kMinimumBytes = MinimumBytes;
  static constexpr int kVersion = Version;

  explicit CHmiSection(IQuorinHmiData* data) : data_(data) {}

  // The section's payload, at least kMinimumBytes long. A section that is missing or
  // shorter gives null, or with kCreate a new zero-filled section of the minimum size
  // (the shorter one's content is lost).
  std::uint8_t* Access(SectionAccess access) const { return Bytes(access).data(); }

  // The same with the payload's whole length (at least kMinimumBytes; empty when missing).
  std::span<std::uint8_t> Bytes(SectionAccess access) const {
    if (!data_) return {};
    FlashFileRecord* record = data_->FindSection(FileId);
    std::size_t bytes = 0;
    std::uint8_t* payload = hmi_section_detail::Payload(record, bytes);
    if (!record || bytes < MinimumBytes) {
      if (access == SectionAccess::kExisting) return {};
      record = data_->CreateSection(FileId, MinimumBytes, Version);
      payload = hmi_section_detail::Payload(record, bytes);
    }
    if (!payload) return {};
    return {payload, bytes};
  }

 private:
  IQuorinHmiData* data_;
};

// The section of a catalogued file, at the size and version this program writes.
template <const InstrumentFile& File>
using CFileSection = CHmiSection<File.id, File.bytes, File.version>;

using CSysAuxCfgSection = CFileSection<kSysAuxConfigFile>;
using CSysAuxParamSection = CFileSection<kSysAuxParamFile>;
using CSysConfigSection = CFileSection<kSysConfigFile>;
using CSysOutputSection = CFileSection<kSysOutputFile>;
using CUserDataSection = CFileSection<kUserData1File>;
using CSysParamSection = CFileSection<kSysParamFile>;
using CLinearTableSection = CFileSection<kLinearTableFile>;
