// The "Transmit Waveform" sheet: the instrument's transmit waveform record (file 12) with a
// page per burst, "Coarse DeltaT" and "Fine DeltaT"; whole records load from and save to
// ".qtw" files. The main frame runs it and downloads what it returns; the program's
// exported transmit-waveform object builds default records and edits records with it.
#pragma once

#include <QDialog>
#include <filesystem>

#include "comm/flash_file_record.h"
#include "tools/tx_waveform_editor.h"

class CTargetDataMgr;
class CTargetTxWaveform;
class QTabWidget;

class CTargetTxWaveformSheet : public QDialog {
 public:
  static constexpr int kLoadButtonId = 1156;
  static constexpr int kSaveButtonId = 1159;
  // What RunAndDownload returns.
  static constexpr int kDownloaded = 1;
  static constexpr int kNotDownloaded = 2;

  // Edits a copy of `record`; without one, a copy of the instrument's (the data object's
  // file 12), when there is one.
  explicit CTargetTxWaveformSheet(CTargetDataMgr* target, const FlashFileRecord* record = nullptr,
                                  QWidget* parent = nullptr);
  ~CTargetTxWaveformSheet() override;

  // Applies the sheet's record to the pages and runs the sheet: after OK the record built
  // from the pages, after Cancel null.
  FlashFileRecordPtr RunModal();
  // The default record for a transducer frequency, without showing anything.
  FlashFileRecordPtr CreateDefault(int frequencyKHz);
  // RunModal, then the result downloaded into the instrument: kDownloaded when the
  // instrument took it, else kNotDownloaded (after Cancel, or a failure told the operator).
  int RunAndDownload();

  // "Load..." and "Save..." on a chosen file; failures are shown and change nothing.
  bool LoadFile(const std::filesystem::path& path);
  bool SaveFile(const std::filesystem::path& path);

  CTargetTxWaveform* Page(TxBurstIndex which) const { return pages_[which]; }
  const FlashFileRecordPtr& Record() const { return record_; }
  const TxWaveformEditor& Editor() const { return editor_; }

 private:
  void ApplyRecord();
  void TakeValues();
  // The record of the pages' values; std::exception (with the text to show) when a page's
  // block cannot be synthesised or the bursts do not fit a record.
  FlashFileRecordPtr BuildRecord();
  void OnOk();
  void Load();
  void Save();

  CTargetDataMgr* data_;
  TxWaveformEditor editor_;
  FlashFileRecordPtr record_;
  FlashFileRecordPtr result_;
  QTabWidget* tabs_;
  std::array<CTargetTxWaveform*, 2> pages_{};
};
