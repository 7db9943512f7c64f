// Pieces of the data object's tests: instrument file records and directory entries as the
// instrument sends them (built here byte by byte, apart from the program's record code),
// and a recorder of every notification.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "comm/crc16.h"
#include "platform/byte_codec.h"
#include "toolkit/db_notify.h"

using RecordBytes = std::vector<std::uint8_t>;

// Magic, descriptor (version | id << 8 | temporary << 15), length in words, magic, the
// payload (padded to whole words), CRC-16 low byte first.
inline RecordBytes MakeRecordBytes(int fileId, int version, std::vector<std::uint8_t> payload,
                                   Persistence persistence = Persistence::kPermanent) {
  const bool temporary = persistence == Persistence::kTemporary;
  if (payload.size() % 2) payload.push_back(0);
  const auto descriptor =
      static_cast<std::uint16_t>(version | fileId << 8 | (temporary ? 0x8000 : 0));
  const auto words = static_cast<std::uint16_t>(payload.size() / 2);
  RecordBytes bytes = {0x44,
                       0x54,
                       static_cast<std::uint8_t>(descriptor),
                       static_cast<std::uint8_t>(descriptor >> 8),
                       static_cast<std::uint8_t>(words),
                       static_cast<std::uint8_t>(words >> 8),
                       0x44,
                       0x54};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  const std::uint16_t crc = Crc16(bytes.data(), bytes.size());
  bytes.push_back(static_cast<std::uint8_t>(crc));
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
  return bytes;
}

inline std::uint16_t RecordCheckWord(const RecordBytes& record) {
  return static_cast<std::uint16_t>(record[record.size() - 2] | record[record.size() - 1] << 8);
}

// The directory entry the instrument reports for a record: its header and check word.
inline std::vector<std::uint8_t> DirectoryEntryOf(const RecordBytes& record) {
  std::vector<std::uint8_t> entry(record.begin(), record.begin() + 6);
  entry.push_back(record[record.size() - 2]);
  entry.push_back(record[record.size() - 1]);
  return entry;
}

// The entry of a file the instrument does not hold.
inline std::vector<std::uint8_t> AbsentDirectoryEntry() {
  return std::vector<std::uint8_t>(8, 0xFF);
}

// Every notification delivered while it lives, in order.
class NotificationRecorder : public CDbNotify {
 public:
  void OnDbNotify(std::uint32_t id, std::int32_t data) override {
    std::lock_guard lock(mutex_);
    seen_.emplace_back(id, data);
  }
  std::vector<std::pair<std::uint32_t, std::int32_t>> All() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // The data words of one id.
  std::vector<std::int32_t> Of(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    std::vector<std::int32_t> data;
    for (const auto& [i, d] : seen_)
      if (i == id) data.push_back(d);
    return data;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint32_t, std::int32_t>> seen_;
};
