// One page of the "Transmit Waveform" sheet ("Coarse DeltaT" or "Fine DeltaT"): the burst
// created from its parameters or imported from a file, shown with its autocorrelation.
// The page edits a burst of the sheet's model; its controls exist only after it was first
// shown, and only then are values taken from them.
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>

#include "toolkit/a2d_correlation.h"
#include "toolkit/ui/zm_spin_helper.h"
#include "tools/tx_waveform_editor.h"

class CGraphWindow;
class QMenu;

class CTargetTxWaveform : public QWidget {
 public:
  // Control ids of the page.
  enum : int {
    kIdGraph = 1000,
    kIdFileName = 1028,
    kIdFrequency = 1029,
    kIdModulationParam = 1030,
    kIdDuration = 1031,
    kIdEnvelope = 1033,
    kIdModulationArea = 1044,
    kIdImportGroup = 1045,
    kIdCreateGroup = 1067,
    kIdLoad = 1068,
    kIdEnvelopeArea = 1124,
    kIdModulation = 1162,
    kIdEnvelope1 = 1181,
    kIdEnvelope2 = 1183,
    kIdEnvelope3 = 1185,
    kIdCreateRadio = 21001,
    kIdImportRadio = 21002,
  };
  // The graph's context-menu commands, in the order of the display modes.
  enum : int { kCmdShowTxWaveform = 32807, kCmdShowBoth = 32809, kCmdShowAutoCorrelation = 32812 };
  enum DisplayMode : int { kModeTxWaveform = 0, kModeAutoCorrelation = 1, kModeBoth = 2 };

  CTargetTxWaveform(const QString& title, TxBurst& burst, QWidget* parent = nullptr);
  ~CTargetTxWaveform() override;

  const QString& Title() const { return title_; }
  const TxBurst& Burst() const { return burst_; }
  bool HasWindow() const { return opened_; }
  // Makes the controls, shows the block and synthesises the burst anew; once.
  void Open();

  // The block into the controls, without reacting to the changes that makes.
  void ShowValues();
  // The controls into the block (only while the controls exist); never fails.
  void TakeValues();
  // After the sheet applied a record: the block's values and the samples it brought.
  void ShowAppliedRecord();

  // Reads a burst import file into the imported samples; a failure is shown and changes
  // nothing. True when the samples were taken.
  bool ImportFile(const std::filesystem::path& path);

  DisplayMode GetDisplayMode() const { return mode_; }
  // A command of the graph's context menu; others change nothing.
  void OnGraphCommand(int command);
  // The context menu "TxWaveformPopup", the current mode's item checked.
  std::unique_ptr<QMenu> MakeGraphMenu(QWidget* parent) const;
  CGraphWindow* Graph() const { return graph_; }
  // The scaled autocorrelation of the samples shown.
  const std::vector<std::int32_t>& AutoCorrelation() const { return correlation_.Values(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Synthesize();
  void SynthesizeAndShow();
  void ShowSamples();
  void UpdateEnabling();
  void ApplyDisplayMode();
  void OnSourceClicked();
  // A text or the envelope changed.
  void OnValueChanged();
  void OnEditFinished();
  void OnModulationChanged();
  void Import();

  QString title_;
  TxBurst& burst_;
  bool opened_ = false;
  bool showing_ = false;  // the controls are being filled: their changes are not edits
  int shownModulation_ = kModNone;
  DisplayMode mode_ = kModeTxWaveform;
  CZmSpinHelper spins_;
  CGraphWindow* graph_ = nullptr;
  A2dCorrelation correlation_;
};
