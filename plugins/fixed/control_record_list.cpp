#include "plugins/fixed/control_record_list.h"

#include <algorithm>

#include "comm/flash_file_record.h"
#include "comm/instrument_files.h"
#include "config/hmi_section.h"
#include "platform/byte_codec.h"

namespace {

constexpr int kSectionId = kCalcDataFile.id;
constexpr int kSectionVersion = kCalcDataFile.version;
constexpr std::size_t kHeaderBytes = calc_data::kBlockHeaderBytes;
constexpr std::size_t kTerminatorBytes = calc_data::kChainEndBytes;

std::span<std::uint8_t> SectionBytes(IQuorinHmiData* data) {
  std::size_t bytes = 0;
  std::uint8_t* payload = hmi_section_detail::Payload(data->FindSection(kSectionId), bytes);
  return payload ? std::span<std::uint8_t>(payload, bytes) : std::span<std::uint8_t>();
}

}  // namespace

ControlRecordList WalkControlRecords(std::span<const std::uint8_t> section) {
  ControlRecordList list;
  std::size_t offset = 0;
  if (section.size() < kHeaderBytes) {
    list.wellFormed = true;
    return list;
  }
  while (section.size() - offset >= kHeaderBytes) {
    const std::size_t bytes = 2u * platform::ReadLe16(section, offset + calc_data::kBlockLength);
    if (bytes == 0) {
      list.wellFormed = true;
      list.end = offset;
      return list;
    }
    if (bytes < kHeaderBytes || bytes > section.size() - offset) return list;
    list.records.push_back(
        {platform::ReadLe16(section, offset + calc_data::kBlockType), {offset, bytes}});
    offset += bytes;
  }
  // No terminator: only the exact end of the section closes a list.
  list.wellFormed = offset == section.size();
  list.end = offset;
  return list;
}

std::optional<std::vector<std::uint8_t>> ReadControlRecord(IQuorinHmiData* data, std::uint16_t id,
                                                           std::size_t expectedBytes) {
  if (!data) return std::nullopt;
  const std::span<const std::uint8_t> section = SectionBytes(data);
  const ControlRecordList list = WalkControlRecords(section);
  for (const auto& [recordId, place] : list.records) {
    if (recordId != id) continue;
    if (place.bytes != expectedBytes) return std::nullopt;
    return std::vector<std::uint8_t>(
        section.begin() + static_cast<std::ptrdiff_t>(place.offset),
        section.begin() + static_cast<std::ptrdiff_t>(place.offset + place.bytes));
  }
  return std::nullopt;
}

StoreRecordResult StorePidRecord(IQuorinHmiData* data, std::span<const std::uint8_t> record) {
  if (!data || record.size() < kHeaderBytes || record.size() % 2 != 0 ||
      2u * platform::ReadLe16(record, calc_data::kBlockLength) != record.size()) {
    return StoreRecordResult::kBadRecord;
  }
  const std::uint16_t id = platform::ReadLe16(record, calc_data::kBlockType);
  const std::span<std::uint8_t> section = SectionBytes(data);
  const ControlRecordList list = WalkControlRecords(section);
  if (!list.wellFormed) return StoreRecordResult::kMalformedList;

  for (const auto& [recordId, place] : list.records) {
    if (recordId == id && place.bytes == record.size()) {
      std::copy(record.begin(), record.end(),
                section.begin() + static_cast<std::ptrdiff_t>(place.offset));
      return StoreRecordResult::kStored;
    }
  }

  // Rebuilt: the other records, the new one, the terminator, then whatever followed the
  // old terminator.
  std::vector<std::uint8_t> rebuilt;
  for (const auto& [recordId, place] : list.records) {
    if (recordId == id) continue;
    const auto begin = section.begin() + static_cast<std::ptrdiff_t>(place.offset);
    rebuilt.insert(rebuilt.end(), begin, begin + static_cast<std::ptrdiff_t>(place.bytes));
  }
  rebuilt.insert(rebuilt.end(), record.begin(), record.end());
  rebuilt.insert(rebuilt.end(), kTerminatorBytes, 0);
  const std::size_t tail =
      section.size() >= kHeaderBytes ? list.end + kTerminatorBytes : section.size();
  if (tail < section.size()) {
    rebuilt.insert(rebuilt.end(), section.begin() + static_cast<std::ptrdiff_t>(tail),
                   section.end());
  }
  if (rebuilt.size() % 2 != 0) rebuilt.push_back(0);  // a section is a whole number of words

  FlashFileRecordPtr stored = CreateFileRecord(kSectionId, rebuilt.size(), kSectionVersion);
  std::copy(rebuilt.begin(), rebuilt.end(), FileRecordPayload(stored.get()));
  data->SetSection(stored.get(), SectionCheck::kRecompute);
  return StoreRecordResult::kStored;
}
