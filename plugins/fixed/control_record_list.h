// Section 15: a list of variable-length records (16-bit length of the whole record in
// words, 16-bit id, data) closed by a 4-byte zero terminator. The section can come from a
// loaded file, so every walk stays inside its bytes and a list that does not hold together
// is reported, never followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "comm/instrument_files.h"
#include "config/quorin_hmi_plugin.h"

inline constexpr std::uint16_t kPidRecordId = calc_data::kPidBlockType;
inline constexpr std::size_t kPidRecordBytes = calc_data::kPidBlockBytes;

struct ControlRecordPlace {
  std::size_t offset = 0;
  std::size_t bytes = 0;
};

struct ControlRecordList {
  bool wellFormed = false;  // every record fits and a terminator (or the end) closes the list
  std::size_t end = 0;      // where the terminator is (or the list's end)
  std::vector<std::pair<std::uint16_t, ControlRecordPlace>> records;
};

// Walks a section's bytes. Shorter than 4 bytes: an empty, well-formed list.
ControlRecordList WalkControlRecords(std::span<const std::uint8_t> section);

// The bytes of record `id` when the data set's section 15 holds exactly one of
// `expectedBytes`; nothing otherwise.
std::optional<std::vector<std::uint8_t>> ReadControlRecord(IQuorinHmiData* data, std::uint16_t id,
                                                           std::size_t expectedBytes);

enum class StoreRecordResult {
  kStored,
  kBadRecord,      // the record's own length word does not match its bytes
  kMalformedList,  // section 15 does not hold together; nothing was changed
};

// Stores `record` (its id at offset 2) in section 15: over the record of that id when it
// has the same length, else the list is rebuilt without the old one and the new one put
// at the terminator. Bytes after the terminator are kept.
StoreRecordResult StorePidRecord(IQuorinHmiData* data, std::span<const std::uint8_t> record);
