// CQuorinConfigPageFilter: the flow filter chain (sections 6 and 7) with a help text beside
// each parameter, and "Factory Defaults", which writes a filter preset into the edits.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "plugins/fixed/filter_presets.h"
#include "plugins/fixed/ui/fixed_page.h"

class CQuorinConfigPageFilter : public CFixedPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 119;

  CQuorinConfigPageFilter(IQuorinHmiData* dataSet, QWidget* parent);

  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;

  // The button: the presets of the file; with two or more the operator picks one from a
  // menu (`choose` gets the names and answers a position, or -1 for none).
  void OnFactoryDefaults();
  void ApplyPreset(const FilterPreset& preset);

  using PresetChooser = std::function<int(const std::vector<FilterPreset>& presets)>;
  void SetPresetChooser(PresetChooser choose) { choose_ = std::move(choose); }
  // The preset file (empty: the program folder's).
  void SetPresetFile(std::filesystem::path file) { presetFile_ = std::move(file); }

 private:
  int ChooseFromMenu(const std::vector<FilterPreset>& presets);

  PresetChooser choose_;
  std::filesystem::path presetFile_;
  bool initialised_ = false;
};
