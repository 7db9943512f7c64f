// CQuorinWizardSheet: the set-up wizard of a new installation, four steps over the data
// set: communication and units, transducer and pipe (with its transmit waveform), fluid,
// maximum flow. Next and Finish save the step and stay on it when the save fails; Back
// saves too, except on the transducer step.
#pragma once

#include <QTimer>
#include <QWizard>
#include <array>

#include "config/quorin_link_objects.h"
#include "plugins/fixed/ui/fixed_page.h"

class CPropertyDatabase;

// One reference to an object of the program's factory; empty when it has none.
template <class T>
class HostObject {
 public:
  explicit HostObject(QuorinLinkObjType type);
  ~HostObject() {
    if (object_) object_->Release();
  }
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// A wizard step: a page of the editor that also answers the wizard's Next and Back.
class CWizardStep : public CFixedPage {
  Q_OBJECT

 public:
  CWizardStep(IQuorinHmiData* dataSet, QWidget* parent, QString title, QString subtitle);
  const QString& Title() const { return title_; }
  const QString& Subtitle() const { return subtitle_; }
  // Next or Finish: false stays.
  virtual bool OnWizardNext() { return ExchangeData(DdxDirection::kFromControls, kAllControls); }
  // The step is left backwards: false stays.
  virtual bool OnWizardBack() { return OnKillActive(); }

 private:
  QString title_;
  QString subtitle_;
};

class CQuorinWizardPageIntroduction : public CWizardStep {
  Q_OBJECT

 public:
  explicit CQuorinWizardPageIntroduction(IQuorinHmiData* dataSet, QWidget* parent = nullptr);
  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;
  bool OnWizardNext() override;
  // One poll of the communication state.
  void OnTimer();
  bool Communicating() const;

 private:
  HostObject<IQuorinLinkObjComm> comm_;
  QTimer timer_;
};

class CQuorinWizardPageTransducer : public CWizardStep {
  Q_OBJECT

 public:
  explicit CQuorinWizardPageTransducer(IQuorinHmiData* dataSet, QWidget* parent = nullptr);
  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;
  void OnSetActive() override;
  bool OnWizardBack() override { return true; }
  void OnTxWaveform();
  // Who asks for a new waveform: the page itself, or the operator (who may replace the one
  // the instrument already has).
  enum class WaveformRequest : bool { kAutomatic = false, kByOperator = true };
  // A new waveform for the frequency entered, when it is a real one and differs from the
  // one made last; a request kByOperator also replaces a waveform the instrument has.
  void RefreshWaveform(WaveformRequest request);

 private:
  HostObject<IQuorinLinkObjTxWaveform> waveform_;
  CPropertyDatabase& database_;
  std::int32_t madeFor_ = -1;
};

class CQuorinWizardPageFluid : public CWizardStep {
  Q_OBJECT

 public:
  explicit CQuorinWizardPageFluid(IQuorinHmiData* dataSet, QWidget* parent = nullptr);
  bool ExchangeData(DdxDirection direction, int control) override;
  void InitControls() override;
  void OnSetActive() override;

 private:
  CPropertyDatabase& database_;
};

class CQuorinWizardPageFlow : public CWizardStep {
  Q_OBJECT

 public:
  explicit CQuorinWizardPageFlow(IQuorinHmiData* dataSet, QWidget* parent = nullptr);
  bool ExchangeData(DdxDirection direction, int control) override;
};

class CQuorinWizardSheet : public QWizard {
  Q_OBJECT

 public:
  explicit CQuorinWizardSheet(IQuorinHmiData* dataSet, QWidget* owner = nullptr);

  // The step at `index` (0 to 3), null while it was never shown.
  CWizardStep* Step(int index) const;
  // Back, as the wizard's button does it: the step is asked first.
  void GoBack();

 private:
  IQuorinHmiData* data_;
  std::array<CWizardStep*, 4> steps_{};
};

// Runs the wizard modally: 1 when the operator finished it.
int RunFixedWizard(IQuorinHmiData* data, QWidget* owner);
