// The A/D capture as comma-separated text: one line per sample, upstream then downstream,
// written as the signed numbers the instrument measured.
#pragma once

#include <filesystem>
#include <string>

struct A2dRecord;

enum class A2dCsvHeader { kNone, kUpDn };

// With kUpDn the text starts with the line "Up,Dn".
std::string A2dCsvText(const A2dRecord& record, A2dCsvHeader header);

// Writes the text to `path`, replacing the file only once it is complete. Raises
// IdException "Unable to write file" when that fails.
void ExportA2dCsv(const std::filesystem::path& path, const A2dRecord& record, A2dCsvHeader header);
