// CQuorinConfigPageAnalogOut: the Output page (section 7), a frame for four child dialogs:
// the analog-output range or, for the PID control output, the PID dialog in the "Analog
// Output Mode" group, and one digital-output dialog in each digital-output group.
#pragma once

#include <array>
#include <cstdint>

#include "comm/instrument_files.h"
#include "plugins/fixed/ui/fixed_page.h"

struct DigitalOutputMode;

inline constexpr std::uint32_t kAnalogInputRangeFirmware = 0x07D703A2;  // 2007.0930

// The analog output's flow range and, in frequency mode, its frequency range (dialog 112).
class CQuorinConfigPageAnalogOutSection : public CFixedPage {
  Q_OBJECT

 public:
  explicit CQuorinConfigPageAnalogOutSection(IQuorinHmiData* dataSet, QWidget* parent = nullptr);
  bool ExchangeData(DdxDirection direction, int control) override;
  // The groups the mode needs are shown.
  void OnGroupChange();
};

// The PID parameters of firmware up to 2006.1103 (dialog 118, kept as record 1 of section
// 15); newer firmware has the PID Control page, and this dialog only points to it (121).
class CQuorinConfigPageAnalogOutPid : public CFixedPage {
  Q_OBJECT

 public:
  explicit CQuorinConfigPageAnalogOutPid(IQuorinHmiData* dataSet, QWidget* parent = nullptr);
  int DialogId() const { return dialogId_; }
  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;

 private:
  int dialogId_;
  std::array<std::uint8_t, calc_data::kPidBlockBytes> record_{};
};

// One digital output (dialog 113): its mode, polarity and operands.
class CQuorinConfigPageDigitalOutSection : public CFixedPage {
  Q_OBJECT

 public:
  CQuorinConfigPageDigitalOutSection(IQuorinHmiData* dataSet, int output,
                                     QWidget* parent = nullptr);
  void SetOther(CQuorinConfigPageDigitalOutSection* other) { other_ = other; }
  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;
  QString LabelText(char letter) const override;
  void OnModeChange();
  std::uint16_t ModeWord() const;

 private:
  std::size_t Offset() const;
  const DigitalOutputMode* SelectedRow() const;

  int output_;
  CQuorinConfigPageDigitalOutSection* other_ = nullptr;
};

class CQuorinConfigPageAnalogOut : public CFixedPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 105;

  CQuorinConfigPageAnalogOut(IQuorinHmiData* dataSet, QWidget* parent);

  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;
  void OnModeChange();

  CQuorinConfigPageAnalogOutSection* AnalogSection() const { return analog_; }
  CQuorinConfigPageAnalogOutPid* PidDialog() const { return pid_; }
  CQuorinConfigPageDigitalOutSection* Digital(int n) const { return digital_[n]; }

 private:
  CQuorinConfigPageAnalogOutSection* analog_ = nullptr;
  CQuorinConfigPageAnalogOutPid* pid_ = nullptr;
  std::array<CQuorinConfigPageDigitalOutSection*, 2> digital_{};
};
