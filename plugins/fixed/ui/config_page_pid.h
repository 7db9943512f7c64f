// CQuorinConfigPagePidCtrl: the instrument's flow-control loop (record 1 of section 15 and
// the set point of section 4), for firmware newer than 2006.1103. Saved when left.
#pragma once

#include <array>

#include "comm/instrument_files.h"
#include "plugins/fixed/ui/fixed_page.h"

inline constexpr std::uint32_t kPidOutputForceFirmware = 0x07D800D7;  // 2008.0215

class CQuorinConfigPagePidCtrl : public CFixedPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 120;

  CQuorinConfigPagePidCtrl(IQuorinHmiData* dataSet, QWidget* parent);

  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;
  void OnSetActive() override;
  void RefreshWorkingCopies() override;

  void OnSourceChange();
  // The range the analog input is read over, as the page states it.
  std::string InputRangeText() const;

 private:
  void ReadRecord();
  bool supported_ = false;
  std::array<std::uint8_t, calc_data::kPidBlockBytes> record_{};
};
