// Transmit waveform files (".qtw": a compound file in the snapshot format holding only the
// stream of instrument file 12) and burst import files (whitespace-separated samples).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "comm/flash_file_record.h"

constexpr std::size_t kMinImportedSamples = 2;
constexpr std::size_t kMaxImportedSamples = 2000;

// IdException 18283 "Unable to load transmit waveform" for a file that cannot be read or
// holds no valid file 12 record.
FlashFileRecordPtr LoadTxWaveformFile(const std::filesystem::path& path);
// IdException 18278 without a record; the snapshot writer's errors otherwise.
void SaveTxWaveformFile(const std::filesystem::path& path, const FlashFileRecordPtr& record);

// The samples of an import file: 16-bit integers up to the first item that is not one.
// IdException 18103 "Invalid Linearization table" for fewer than 2 or more than 2000.
std::vector<std::int16_t> ParseTxBurstText(std::string_view text);
// As ParseTxBurstText; IdException 18284 "Unable to open file" when it cannot be read.
std::vector<std::int16_t> LoadTxBurstFile(const std::filesystem::path& path);
