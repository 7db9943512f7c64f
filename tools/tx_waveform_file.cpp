/*
 * Loads and saves transmit waveforms as one instrument file record inside a snapshot storage, and
 * turns text files of numbers into burst samples. A record is checked after a load and before a
 * save; parsed text is checked for its sample count once reading has ended. Failures detected here
 * leave as IdException, whose id selects the operator's message.
 */
#include "tools/tx_waveform_file.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "config/snapshot_storage.h"
#include "toolkit/id_exception.h"
#include "tools/tx_waveform.h"

namespace {
constexpr std::uint32_t kIdsLoadFailed = 18283;    // "Unable to load transmit waveform"
constexpr std::uint32_t kIdsCreateFailed = 18278;  // "Unable to create transmit Waveform file"
constexpr std::uint32_t kIdsOpenFailed = 18284;    // "Unable to open file"
constexpr std::uint32_t kIdsInvalidBurst = 18103;  // "Invalid Linearization table"

// '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return, so CR LF line
// ends separate items too.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

FlashFileRecordPtr LoadTxWaveformFile(const std::filesystem::path& path) {
  FlashFileRecordPtr record;
  try {
    const SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kRead);
    record = storage.ReadFileStream(kTxWaveformFileId);
  } catch (const std::exception&) {
    // A failed read falls into the check below, so it gives the same error as an invalid record.
    record.reset();
  }
  if (!IsValidFileRecord(record)) throw IdException(kIdsLoadFailed);
  return record;
}

void SaveTxWaveformFile(const std::filesystem::path& path, const FlashFileRecordPtr& record) {
  // Checked before the storage is opened for creation, so a refused record creates no file.
  if (!IsValidFileRecord(record)) throw IdException(kIdsCreateFailed);
  SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kCreate);
  storage.WriteFileStream(record.get());
  storage.Close();
}

std::vector<std::int16_t> ParseTxBurstText(std::string_view text) {
  std::vector<std::int16_t> samples;
  std::size_t at = 0;
  // Runs up to 2001 samples, one past the limit, so the final check can tell a list that is too
  // long from one of exactly 2000.
  while (samples.size() <= kMaxImportedSamples) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !IsSpace(text[end])) ++end;
    if (end == at) break;
    // One item is one integer and nothing else ("1,2" ends the reading at its comma).
    std::string_view item = text.substr(at, end - at);
    // std::from_chars accepts a minus sign but no plus sign.
    if (item.front() == '+') item.remove_prefix(1);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    // An item without a number, or one outside 16 bits such as 70000, ends the reading and adds no
    // sample.
    if (ec != std::errc{} || value < INT16_MIN || value > INT16_MAX) break;
    samples.push_back(static_cast<std::int16_t>(value));
    // The number before a foreign character is kept: "7 1,2 9" gives 7 and 1, and the 9 is not
    // reached.
    if (ptr != item.data() + item.size()) break;
    at = end;
  }
  if (samples.size() < kMinImportedSamples || samples.size() > kMaxImportedSamples)
    throw IdException(kIdsInvalidBurst);
  return samples;
}

std::vector<std::int16_t> LoadTxBurstFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IdException(kIdsOpenFailed);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ParseTxBurstText(text);
}
