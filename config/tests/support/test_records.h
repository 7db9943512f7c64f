// Instrument file records and unit information for the snapshot tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/unit_info.h"

// A sealed record of `payloadBytes` whose payload bytes follow a pattern of the seed.
inline FlashFileRecordPtr MakeRecord(int fileId, std::size_t payloadBytes, int version = 1,
                                     unsigned seed = 1) {
  FlashFileRecordPtr record = CreateFileRecord(fileId, payloadBytes, version);
  std::uint8_t* payload = FileRecordPayload(record.get());
  for (std::size_t i = 0; i < payloadBytes; ++i)
    payload[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
  SealFileRecord(record.get());
  return record;
}

// A 52-byte identification of a generation-2 instrument (firmware 2010.0401).
inline UnitInfo MakeUnitInfo(std::uint16_t generation = 2, std::uint16_t year = 2010,
                             std::uint16_t monthDay = 401) {
  std::array<std::uint8_t, UnitInfo::kBytes> b{};
  auto put16 = [&b](std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::memcpy(b.data(), "QRNE", 4);
  put16(4, UnitInfo::kFormatVersion);
  put16(8, generation);
  put16(12, year);
  put16(14, monthDay);
  for (std::size_t i = 16; i < 30; ++i) b[i] = static_cast<std::uint8_t>(0xA0 + i);
  put16(38, 4);
  put16(46, 0x4000);
  return UnitInfo(b);
}

// The record block of a valid record as plain bytes (empty otherwise).
inline std::vector<std::uint8_t> BlockOf(const FlashFileRecordPtr& record) {
  const auto block = FileRecordBlock(record.get());
  return std::vector<std::uint8_t>(block.begin(), block.end());
}
