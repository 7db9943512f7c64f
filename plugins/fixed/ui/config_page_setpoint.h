// CQuorinConfigPageProgSetpoint: the two programmed set-point schedules of section 14, ten
// automatic rows (start, duration, flow) and ten manual rows (duration, flow), edited in
// grids. Times are typed as minutes or seconds, or as "m:ss" / "h:mm".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "comm/instrument_files.h"
#include "plugins/fixed/ui/fixed_page.h"

class QTableWidget;

// A time cell: "a" or "a:b" (a × 60 + b), leading blanks and blanks after "a" allowed, an
// empty cell 0; throws StreamingException naming the cell and row otherwise, and for a
// value the 16-bit field cannot hold.
std::uint16_t ParseSetpointTime(const std::string& text, int row);
// A flow cell: a decimal number with leading blanks, an empty cell 0; throws otherwise.
double ParseSetpointFlow(const std::string& text, int row);
// A time as shown: "m:ss" above 59, else the number.
std::string SetpointTimeText(int value);

class CQuorinConfigPageProgSetpoint : public CFixedPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 124;
  static constexpr int kRows = static_cast<int>(setpoint_schedule::kWindowCount);

  CQuorinConfigPageProgSetpoint(IQuorinHmiData* dataSet, QWidget* parent);

  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;
  void RefreshWorkingCopies() override;

  QTableWidget* AutomaticGrid() const { return automatic_; }
  QTableWidget* ManualGrid() const { return manual_; }

 private:
  void FillGrids();

  std::array<std::uint8_t, setpoint_schedule::kBytes> copy_{};
  QTableWidget* automatic_ = nullptr;
  QTableWidget* manual_ = nullptr;
};
