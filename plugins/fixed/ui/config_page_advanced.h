// CQuorinConfigPageAdvanced: acquisition settings, the manual overrides of receiver and
// transmitter, historical data and the instrument's two serial ports (sections 4, 5, 6
// and 10). The transmit divider is fractional on firmware newer than 2008.0900.
#pragma once

#include "plugins/fixed/ui/fixed_page.h"

inline constexpr std::uint32_t kFractionalDividerFirmware = 0x07D80384;  // 2008.0900
inline constexpr std::uint32_t kFlowRatePrefFirmware = 0x07D8020C;       // 2008.0524

class CQuorinConfigPageAdvanced : public CFixedPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 107;

  CQuorinConfigPageAdvanced(IQuorinHmiData* dataSet, QWidget* parent);

  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;

  // A click on a check box or button of the page.
  void OnButtonClicked(int id);

 private:
  bool ExchangeDivider(SectionView& aux, DdxDirection direction);
  bool ExchangePort(SectionView& ports, std::size_t config, std::size_t turnaround, int addressId,
                    int baudId, int delayId, DdxDirection direction);
  bool fractional_ = false;
};
