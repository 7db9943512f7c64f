// Transmit waveform files (.qtw) and burst import files as they come from disk. A file
// that loads holds a valid record whose bursts lie inside it, and saves and loads again
// unchanged; a file that does not gives the one load message. The editor takes what
// loads, synthesises its blocks anew and builds a valid record or refuses with its message.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "support/fuzz_check.h"
#include "support/scratch_file.h"
#include "toolkit/id_exception.h"
#include "tools/tx_waveform.h"
#include "tools/tx_waveform_editor.h"
#include "tools/tx_waveform_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto path = fuzz::WriteScratchFile("input.qtw", bytes);
  try {
    const FlashFileRecordPtr record = LoadTxWaveformFile(path);
    FUZZ_CHECK(IsValidFileRecord(record) && record->FileId() == kTxWaveformFileId);
    if (const auto set = ReadTxWaveformRecord(record.get())) {
      const std::size_t samples = set->coarseSamples.size() + set->fineSamples.size();
      FUZZ_CHECK(kTxSamplesOffset + 2 * samples <= FileRecordPayloadBytes(record.get()));
      const FlashFileRecordPtr rebuilt = BuildTxWaveformRecord(*set);
      FUZZ_CHECK(IsValidFileRecord(rebuilt));
    }
    TxWaveformEditor editor;
    if (editor.Apply(record.get())) {
      for (TxBurstIndex which : {kCoarseBurst, kFineBurst}) editor.Burst(which).Synthesize();
      try {
        FUZZ_CHECK(IsValidFileRecord(editor.Build()));
      } catch (const IdException& e) {
        FUZZ_CHECK(e.TextId() == 18278);  // bursts too long for one record
      }
    }
    const auto again = fuzz::ScratchDir() / "again.qtw";
    SaveTxWaveformFile(again, record);
    const FlashFileRecordPtr back = LoadTxWaveformFile(again);
    const auto a = FileRecordBlock(record.get());
    const auto b = FileRecordBlock(back.get());
    FUZZ_CHECK(std::equal(a.begin(), a.end(), b.begin(), b.end()));
  } catch (const IdException& e) {
    FUZZ_CHECK(e.TextId() == 18283);
  }

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<std::int16_t> burst = ParseTxBurstText(text);
    FUZZ_CHECK(burst.size() >= kMinImportedSamples && burst.size() <= kMaxImportedSamples);
  } catch (const IdException& e) {
    FUZZ_CHECK(e.TextId() == 18103);
  }
  return 0;
}
