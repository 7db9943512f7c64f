/*
 * Builds a grid of captions and value widgets from a table of label and control ids, then keeps
 * the values current. The control ids tie the two halves together: they are set on the widgets
 * during building, and the drawing functions receive an index of the finished strip's controls. A
 * notification draws nothing itself but puts a request to one of three pacers, whose callbacks do
 * the drawing. Only the start-up call draws directly.
 */
#include "views/sub_view_run_data.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <atomic>
#include <initializer_list>
#include <vector>

#include "comm/instrument_files.h"
#include "comm/target_data_mgr.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/static_led.h"
#include "views/run_data_display.h"
#include "views/run_data_value_field.h"
#include "views/table_text.h"
#include "views/view_text_ids.h"

namespace {

// One value for all strips. The constructor only asks whether it is zero, which means one line.
std::atomic<std::int32_t> altRunDataLayout{0};

// One labelled field of a layout; the LED pair of the digital outputs has control id 0.
struct Field {
  std::uint32_t labelId;
  int controlId;
};

// Only a marker for BuildLayout: the widget holding the pair gets no control id, its two LEDs have
// their own.
constexpr int kLedPair = 0;

// The outer vector holds the grid's rows from top to bottom, the inner ones the fields from left
// to right.
std::vector<std::vector<Field>> LayoutRows(int templateNumber) {
  const std::vector<Field> mainLine = {{kTextLabelRate, kIdFlowRate},
                                       {kTextLabelTotal, kIdTotal},
                                       {kTextLabelSigStr, kIdSignalStrength},
                                       {kTextLabelSoundSpeed, kIdSoundSpeed},
                                       {kTextLabelDigOut, kLedPair}};
  switch (templateNumber) {
    case CSubViewRunData::kTemplateTwoLines:
      return {mainLine,
              {{kTextLabelSpecGrav, kIdSpecificGravity},
               {kTextLabelTemp, kIdTemperature},
               {kTextLabelDielectric, kIdDielectric},
               {kTextLabelViscosity, kIdViscosity}}};
    case CSubViewRunData::kTemplateA2d:
      return {{{kTextLabelRate, kIdFlowRate},
               {kTextLabelFiltDeltaT, kIdFilteredDeltaT},
               {kTextLabelDeltaT, kIdDeltaT},
               {kTextLabelSigStr, kIdSignalStrength},
               {kTextLabelTravelTime, kIdTravelTime},
               {kTextLabelCps, kIdCalcsPerSecond}}};
    // kTemplateOneLine ends here, and so does a number that names no layout; TemplateNumber()
    // still returns the number that was given.
    default: return {mainLine};
  }
}

QLabel* MakeValueField(QWidget* parent, int controlId) {
  auto* field = new CRunDataValueField(parent);
  SetControlId(field, controlId);
  field->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  field->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A minimum width taken from a long reading keeps the columns steady while shorter values come
  // and go.
  const QString widest = QStringLiteral("-0000.000 ml/min");
  field->setMinimumWidth(field->fontMetrics().horizontalAdvance(widest));
  field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return field;
}

QWidget* MakeLedPair(QWidget* parent) {
  auto* pair = new QWidget(parent);
  auto* layout = new QHBoxLayout(pair);
  layout->setContentsMargins(0, 0, 0, 0);
  for (int id : {kIdDigitalOutputLed0, kIdDigitalOutputLed1}) {
    auto* led = new CStaticLed(pair);
    SetControlId(led, id);
    layout->addWidget(led);
  }
  return pair;
}

}  // namespace

// The pacers' callbacks capture this and read controls_ when they run, so it may still be empty
// while they are made. The template has to be settled before the body, because BuildLayout reads
// it.
CSubViewRunData::CSubViewRunData(int templateNumber, QWidget* parent)
    : QWidget(parent),
      leds_(this, [this] { UpdateDigitalOutputLeds(controls_); }),
      runData_(this, [this] { ShowRunData(controls_); }),
      runDataExtended_(this, [this] { ShowRunDataExtended(controls_); }),
      notify_(this, &CSubViewRunData::OnRunDataNotify),
      template_(templateNumber >= 0            ? templateNumber
                : altRunDataLayout.load() != 0 ? kTemplateTwoLines
                                               : kTemplateOneLine) {
  BuildLayout();
  SetValueFieldsBold(this);
  // Comes last, since the index is to cover the widgets that BuildLayout has just made.
  controls_ = ControlIndex(this);
}

void CSubViewRunData::BuildLayout() {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(2);
  const std::vector<std::vector<Field>> rows = LayoutRows(template_);
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    for (int i = 0; i < static_cast<int>(rows[row].size()); ++i) {
      const Field& field = rows[row][i];
      // Captions carry no control id: SetValueFieldsBold leaves them as they are.
      auto* caption = new QLabel(TableQText(field.labelId), this);
      caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // Field i takes columns 2i and 2i + 1: the third field (i = 2) has its caption in column 4
      // and its value in column 5. Rows share these columns, so their fields line up.
      grid->addWidget(caption, row, 2 * i);
      QWidget* value =
          field.controlId == kLedPair ? MakeLedPair(this) : MakeValueField(this, field.controlId);
      grid->addWidget(value, row, 2 * i + 1);
      // Spare width goes to the value fields; the LEDs and the captions keep their own size.
      grid->setColumnStretch(2 * i + 1, field.controlId == kLedPair ? 0 : 1);
    }
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CSubViewRunData::OnRunDataNotify(std::uint32_t id, std::int32_t file) {
  if (id != kDbNotifyFileRefreshed || !GetTargetDataMgr()) return;
  // Requested for every refreshed file, which is how file 7 is served: it has no line of its own
  // below.
  leds_.Request();
  if (file == kRunTimeDataFile.id) runData_.Request();
  if (file == kAuxDataFile.id) runDataExtended_.Request();
}

// Bypasses the pacers, so all three parts are drawn by the time this returns. Without a data
// object the fields stay as they were built.
void CSubViewRunData::OnAppStartup() {
  if (!GetTargetDataMgr()) return;
  UpdateDigitalOutputLeds(controls_);
  ShowRunData(controls_);
  ShowRunDataExtended(controls_);
}

// Affects strips built from now on; an existing one keeps the layout chosen in its constructor.
void CSubViewRunData::SetAltRunDataLayout(std::int32_t value) { altRunDataLayout.store(value); }

std::int32_t CSubViewRunData::AltRunDataLayout() { return altRunDataLayout.load(); }
