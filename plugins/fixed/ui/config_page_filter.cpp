/*
 * Lets the operator edit filter values, of which the output filter time lies in the output section
 * and the others in the configuration section. A parameter table drives the building of the rows,
 * and its ids let InitControls find the labels and help texts again. ExchangeData moves values
 * between the edits and the two sections and stops at the first one refused. The defaults button
 * picks a preset and writes it into the edits; it stores nothing in a section itself.
 */
#include "plugins/fixed/ui/config_page_filter.h"

#include <QAction>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/text.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/ui/fixed_combos.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"

namespace {

constexpr int kPrefilter = 2068;
constexpr int kDamping = 1033;
constexpr int kHysteresis = 2056;
constexpr int kMinHysteresis = 2061;
constexpr int kSensitivity = 2057;
constexpr int kTimeDomain = 2051;
constexpr int kBadData = 2059;
constexpr int kOutputFilter = 1036;
constexpr int kFactoryDefaults = 1019;

struct Parameter {
  int id;
  const char* label;
  const char* unit;
  int labelId;
  std::uint32_t help;
};
// In the order the page shows them.
constexpr Parameter kParameters[] = {
    {kTimeDomain, "T&ime Domain Filter:", "", 21011, 21021},
    {kBadData, "&Bad Data Rejection:", "", 21012, 21022},
    {kPrefilter, "PreFilter Average Time:", "ms", 21013, 21023},
    {kDamping, "Flow Damping:", "sec", 21014, 21024},
    {kSensitivity, "Sensi&tivity:", "", 21015, 21025},
    {kHysteresis, "&Hysteresis:", "%", 21016, 21026},
    {kMinHysteresis, "Min H&ysteresis:", "psec", 21017, 21027},
    {kOutputFilter, "Output and Display:", "sec", 21019, 21029},
};

}  // namespace

CQuorinConfigPageFilter::CQuorinConfigPageFilter(IQuorinHmiData* dataSet, QWidget* parent)
    : CFixedPage(dataSet, parent, ParseFailure::kMessage, ApplyRule::kSave) {
  for (const Parameter& p : kParameters) {
    AddEdit(p.id, p.label, p.unit, EditSpin::kWithSpin);
    // The label of the new edit is found through its buddy link and gets a control number, by
    // which InitControls sets it bold.
    for (QLabel* label : findChildren<QLabel*>())
      if (label->buddy() == FindControl(this, p.id)) SetControlId(label, p.labelId);
    // The help text starts empty. Its control number is also its string number, so one id serves
    // both lookups in InitControls.
    AddText(static_cast<int>(p.help), {});
  }
  AddButton(kFactoryDefaults, "Factory Defaults");
}

void CQuorinConfigPageFilter::InitControls() {
  QFont help("Arial");
  help.setPixelSize(10);
  help.setStyleHint(QFont::SansSerif);
  for (std::uint32_t id = fixed_text::kFilterHelpFirst; id <= fixed_text::kFilterHelpLast; ++id) {
    QWidget* text = FindControl(this, static_cast<int>(id));
    // The table has no help 21028, so a number within the range may have no control.
    if (!text) continue;
    SetWindowText(text, QString::fromStdString(LoadText(id)));
    text->setFont(help);
  }
  for (const Parameter& p : kParameters) {
    if (QWidget* label = FindControl(this, p.labelId)) {
      QFont bold = label->font();
      bold.setBold(true);
      label->setFont(bold);
    }
  }
  AddStepTableSpin(kPrefilter);
  Spins().AddSpin(kDamping, 0, 100, 0.1, 1);
  Spins().AddSpinInt(kTimeDomain, 0, 10, 1);
  Spins().AddSpinInt(kHysteresis, 0, 20, 1);
  Spins().AddSpinInt(kMinHysteresis, 0, 32000, 1);
  Spins().AddSpinInt(kSensitivity, 0, 10, 1);
  Spins().AddSpinInt(kBadData, 0, 10, 1);
  Spins().AddSpin(kOutputFilter, 0, 30, 0.1, 1);
  ExchangeData(DdxDirection::kToControls, kAllControls);
  initialised_ = true;
  // Sensitivity 0 switches the speed-up off, and with it both hysteresis values.
  connect(FindControlAs<QLineEdit>(this, kSensitivity), &QLineEdit::textChanged, this,
          [this](const QString& text) {
            if (!initialised_) return;
            // toInt gives 0 for text that is no integer, so an emptied edit greys both hysteresis
            // rows too; "3" enables them again.
            const bool on = text.trimmed().toInt() != 0;
            for (int id : {kHysteresis, kMinHysteresis}) {
              EnableControl(FindControl(this, id), on);
              Spins().EnableSpin(id, on);
            }
          });
  connect(FindControlAs<QPushButton>(this, kFactoryDefaults), &QPushButton::clicked, this,
          [this] { OnFactoryDefaults(); });
}

bool CQuorinConfigPageFilter::ExchangeData(DdxDirection direction, int control) {
  const bool save = direction == DdxDirection::kFromControls;
  SectionView config = AccessSection<CSysConfigSection>(Data(), SectionAccess::kCreate);
  SectionView output = AccessSection<CSysOutputSection>(Data(), SectionAccess::kCreate);
  // Both helpers answer true for a control that was not asked for, so the && chain below runs on
  // to the one that was. A refused entry returns before the store and leaves its field alone.
  auto word = [&](int id, SectionView& section, std::size_t at, int maximum) {
    if (!Includes(control, id)) return true;
    int value = section.U16(at);
    if (!DdxInt<int>(id, value, direction, 0, maximum)) return false;
    if (save) section.SetU16(at, static_cast<std::uint16_t>(value));
    return true;
  };
  // For fields kept in tenths: a damping of 2.5 sec is stored as 25.
  auto tenths = [&](int id, SectionView& section, std::size_t at, double maximum) {
    if (!Includes(control, id)) return true;
    std::uint16_t value = section.U16(at);
    if (!DdxTenths(id, value, direction, maximum)) return false;
    if (save) section.SetU16(at, value);
    return true;
  };
  namespace mc = measurement_config;
  return word(kPrefilter, config, mc::kPrefilterAverageTime, 5000) &&
         tenths(kDamping, config, mc::kDamping, 100) &&
         word(kHysteresis, config, mc::kFilterHysteresis, 20) &&
         word(kMinHysteresis, config, mc::kFilterMinHysteresis, 32000) &&
         word(kSensitivity, config, mc::kFilterSensitivity, 10) &&
         word(kTimeDomain, config, mc::kTimeDomainFilter, 1000) &&
         word(kBadData, config, mc::kBadDataRejection, 10) &&
         tenths(kOutputFilter, output, output_config::kOutputFilterTime, 60);
}

// Fills the edits and leaves the output filter time as it is. A changed sensitivity text also runs
// the handler from InitControls, so a preset with sensitivity 0 greys the hysteresis rows while
// their numbers are still written.
void CQuorinConfigPageFilter::ApplyPreset(const FilterPreset& preset) {
  auto put = [this](int id, const QString& text) { SetWindowText(FindControl(this, id), text); };
  put(kTimeDomain, QString::number(preset.TimeDomain));
  put(kBadData, QString::number(preset.BadData));
  put(kPrefilter, QString::number(preset.PreFilter));
  put(kSensitivity, QString::number(preset.Sensitivity));
  put(kHysteresis, QString::number(preset.Hysteresis));
  put(kMinHysteresis, QString::number(preset.MinHysteresis));
  put(kDamping, QString::fromStdString(platform::FormatFixed(preset.Damping, 1)));
}

void CQuorinConfigPageFilter::OnFactoryDefaults() {
  std::vector<FilterPreset> presets;
  // A preset file that cannot be read is shown and changes nothing.
  if (!LoadFilterPresetsOrReport(presets, presetFile_)) return;
  // A file that was read but gave no presets falls back on a default-constructed one, so the
  // member defaults of FilterPreset act as the factory values.
  if (presets.empty()) {
    ApplyPreset(FilterPreset{});
    return;
  }
  if (presets.size() == 1) {
    ApplyPreset(presets.front());
    return;
  }
  // A chooser that has been set replaces the menu. The answer is checked against the list: with
  // two presets 0 and 1 are taken, while -1 or 2 changes nothing.
  const int chosen = choose_ ? choose_(presets) : ChooseFromMenu(presets);
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < presets.size())
    ApplyPreset(presets[chosen]);
}

// Blocks until the menu closes. The entries carry their position as data, so presets with equal
// names stay distinct; Cancel carries -1.
int CQuorinConfigPageFilter::ChooseFromMenu(const std::vector<FilterPreset>& presets) {
  QMenu menu(this);
  for (std::size_t i = 0; i < presets.size(); ++i)
    menu.addAction(QString::fromStdString(presets[i].Name))->setData(static_cast<int>(i));
  menu.addSeparator();
  menu.addAction(QString::fromStdString(LoadText(fixed_text::kCancel)))->setData(-1);
  QWidget* button = FindControl(this, kFactoryDefaults);
  const QPoint corner = button->mapToGlobal(QPoint(0, 0));
  const QSize size = menu.sizeHint();
  // Opens upward from the button's top edge: a corner at y 700 and a menu 120 high give y 580.
  QPoint at(corner.x(), corner.y() - size.height());
  if (QScreen* screen = QGuiApplication::screenAt(corner) ? QGuiApplication::screenAt(corner)
                                                          : button->screen()) {
    const QRect area = screen->availableGeometry();
    // For an area from 0 to 1919 and a menu 300 wide, x ends at 1619 at most. The inner max covers
    // a menu wider than the screen, since std::clamp is undefined when the upper bound lies below
    // the lower one.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
  }
  QAction* action = menu.exec(at);
  // Closing the menu without a choice gives a null action, which counts as Cancel.
  return action ? action->data().toInt() : -1;
}
