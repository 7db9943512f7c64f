// CSubViewRunData: the run-data strip, a row of labelled value fields with the latest
// measurements of the instrument. It never asks the instrument for anything: it redraws
// from the data object's stored files whenever file 0, 1 or 7 is announced as refreshed.
#pragma once

#include <QWidget>
#include <cstdint>

#include "toolkit/db_notify.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/display_pacer.h"
#include "toolkit/ui/startup_aware.h"

class CSubViewRunData : public QWidget, public IStartupAware {
  Q_OBJECT

 public:
  // The strip's layouts.
  static constexpr int kTemplateOneLine = 1006;   // rate, total, signal, sound speed, outputs
  static constexpr int kTemplateTwoLines = 2407;  // the same and four fluid properties
  static constexpr int kTemplateA2d = 1014;       // rate, delta T, signal, travel time, CPS

  // A negative number chooses the edition's layout (two lines when its option "NEV" is
  // set, else one line); any other is used as given.
  explicit CSubViewRunData(int templateNumber = -1, QWidget* parent = nullptr);

  int TemplateNumber() const { return template_; }

  // Notification 5 (a refreshed file) redraws the LEDs, and for file 0 or 1 the values,
  // each at most at the display's pace (the first of a burst at once).
  void OnRunDataNotify(std::uint32_t id, std::int32_t file);
  // Draws what the data object holds now.
  void OnAppStartup() override;

  // The edition's run-data layout option ("NEV"), set by the start-up code.
  static void SetAltRunDataLayout(std::int32_t value);
  static std::int32_t AltRunDataLayout();

 private:
  void BuildLayout();

  ControlIndex controls_{nullptr};  // the strip's controls, which stay as they are built
  // The run data comes with most replies; each part is shown anew at the display's pace.
  // Made before the subscription and gone after it: no notification finds them missing.
  DisplayPacer leds_;
  DisplayPacer runData_;
  DisplayPacer runDataExtended_;
  CDbNotifyT<CSubViewRunData> notify_;
  int template_;
};
