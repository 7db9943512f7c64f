/*
 * Shows the two set-point schedules as text grids and turns the cells back into the section's
 * binary rows. A working copy stands between them: RefreshWorkingCopies loads it from the section
 * and fills the grids, and ExchangeData parses the grids into a second copy. Only when every row
 * has parsed does that replace the working copy and go to the section. The parsers report a bad
 * cell by throwing, and ExchangeData turns the exception into a message and a refusal.
 */
#include "plugins/fixed/ui/config_page_setpoint.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QTableWidget>
#include <cstring>

#include "platform/text.h"
#include "plugins/fixed/fixed_messages.h"
#include "plugins/fixed/fixed_sections.h"
#include "plugins/fixed/fixed_strings.h"
#include "toolkit/id_exception.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_number_text.h"

namespace {

constexpr int kEnable = 1014;
constexpr std::size_t kFlags = setpoint_schedule::kFlags;
// The automatic and manual rows lie in separate blocks but share the row size and the offset of
// the set point. The duration has a different constant in each.
constexpr std::size_t kAutomatic = setpoint_schedule::kWindows;
constexpr std::size_t kManual = setpoint_schedule::kManualWindows;
constexpr std::size_t kRowBytes = setpoint_schedule::kWindowBytes;
constexpr std::size_t kStart = setpoint_schedule::kWindowStart;
constexpr std::size_t kDuration = setpoint_schedule::kWindowDuration;
constexpr std::size_t kSetpoint = setpoint_schedule::kWindowSetpoint;
constexpr std::size_t kManualDuration = setpoint_schedule::kManualDuration;

// The row is counted from 1, as callers pass row + 1. Because this never returns, callers may use
// the parsed value right after their check.
[[noreturn]] void BadTime(const std::string& text, int row) {
  throw StreamingException() << "Invalid time or duration value '" << text << "' row (" << row
                             << ")";
}

// A decimal integer at `at` (blanks before it skipped); nothing when there is none.
std::optional<long> ReadInteger(const std::string& text, std::size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  const std::size_t start = at;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  const std::size_t digits = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  // A sign without digits is no number. Nine digits at most keep std::stol in range even where
  // long has 32 bits, since 999999999 is below 2147483647. On failure `at` has already moved, so
  // the caller must give up the text.
  if (at == digits || at - digits > 9) return std::nullopt;
  return std::stol(text.substr(start, at - start));
}

// The grid has exactly kRows rows, the number of windows in the section, so a grid row serves
// directly as a window index.
QTableWidget* MakeGrid(QWidget* parent, int id, const QStringList& columns) {
  auto* grid = new QTableWidget(CQuorinConfigPageProgSetpoint::kRows,
                                static_cast<int>(columns.size()), parent);
  SetControlId(grid, id);
  grid->setHorizontalHeaderLabels(columns);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

// A cell that was never given an item has a null item and reads as empty text.
QString Cell(QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

}  // namespace

std::uint16_t ParseSetpointTime(const std::string& text, int row) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  // A cell of blanks counts as empty, so it gives 0 and no error.
  if (at == text.size()) return 0;
  const std::optional<long> a = ReadInteger(text, at);
  if (!a) BadTime(text, row);
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  long value = *a;
  if (at < text.size()) {
    if (text[at] != ':') BadTime(text, row);
    ++at;
    const std::optional<long> b = ReadInteger(text, at);
    // Nothing may follow the second number, not even a blank: "1:30 " is refused, while "90 "
    // passes because blanks after the first number are skipped.
    if (!b || at != text.size()) BadTime(text, row);
    // "1:30" gives 1 * 60 + 30 = 90. The second part may exceed 59, so "1:75" gives 135 and is
    // later shown as "2:15". The largest value that fits is "1092:15", 65520 + 15 = 65535.
    value = *a * 60 + *b;
  }
  // A time the field cannot hold is refused rather than wrapped.
  if (value < 0 || value > 0xFFFF) BadTime(text, row);
  return static_cast<std::uint16_t>(value);
}

double ParseSetpointFlow(const std::string& text, int row) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  // An empty cell has to be caught here, since the number parser's lack of a result is reported as
  // an error below.
  if (at == text.size()) return 0;
  const std::optional<double> value = ParseWindowDouble(text);
  if (!value)
    throw StreamingException() << "Invalid flow rate value '" << text << "' row (" << row << ")";
  return *value;
}

std::string SetpointTimeText(int value) {
  // 59 stays "59", 60 becomes "1:00" and 65 becomes "1:05"; without the added zero, 65 would read
  // "1:5". ParseSetpointTime turns each of these back into the same value.
  if (value > 59)
    return platform::FormatInt(value / 60) + ":" + (value % 60 < 10 ? "0" : "") +
           platform::FormatInt(value % 60);
  return platform::FormatInt(value);
}

CQuorinConfigPageProgSetpoint::CQuorinConfigPageProgSetpoint(IQuorinHmiData* dataSet,
                                                             QWidget* parent)
    : CFixedPage(dataSet, parent, ParseFailure::kBeep, ApplyRule::kNothing) {
  QGroupBox* automatic = AddGroup(0, "Automatic Setpoint");
  AddCheck(kEnable, "Enable", automatic);
  automatic_ = MakeGrid(automatic, 1047,
                        {QString::fromStdString(LoadText(fixed_text::kStartTimeColumn)),
                         QString::fromStdString(LoadText(fixed_text::kDurationColumn)),
                         QString::fromStdString(LoadText(fixed_text::kFlowRate))});
  automatic->layout()->addWidget(automatic_);
  QGroupBox* manual = AddGroup(0, "Manual Setpoint");
  AddCheck(1015, "Enable", manual);
  manual_ = MakeGrid(manual, 1048,
                     {QString::fromStdString(LoadText(fixed_text::kDurationColumn)),
                      QString::fromStdString(LoadText(fixed_text::kFlowRate))});
  manual->layout()->addWidget(manual_);
}

void CQuorinConfigPageProgSetpoint::RefreshWorkingCopies() {
  // Zeroing first makes a missing or shorter section read as zero durations, which FillGrids shows
  // as empty rows.
  copy_.fill(0);
  SectionView section = AccessSection<CSetpointSection>(Data(), SectionAccess::kExisting);
  if (!section.IsNull())
    std::memcpy(copy_.data(), section.Bytes().data(), std::min(section.Size(), copy_.size()));
  FillGrids();
}

// The grids are filled by the refresh; the exchange after it only sets the check box.
void CQuorinConfigPageProgSetpoint::InitControls() {
  RefreshWorkingCopies();
  ExchangeData(DdxDirection::kToControls, kAllControls);
}

void CQuorinConfigPageProgSetpoint::FillGrids() {
  SectionView copy{std::span<std::uint8_t>(copy_)};
  // The grid owns its items and deletes the one it replaces, so filling it again does not leak.
  auto put = [](QTableWidget* grid, int row, int column, const std::string& text) {
    grid->setItem(row, column, new QTableWidgetItem(QString::fromStdString(text)));
  };
  for (int row = 0; row < kRows; ++row) {
    const std::size_t a = kAutomatic + kRowBytes * static_cast<std::size_t>(row);
    // A zero duration marks an unused row. Its cells are left blank whatever start or flow the row
    // holds, and saving blank cells writes zeros to the whole row.
    const bool automaticEmpty = copy.U16(a + kDuration) == 0;
    put(automatic_, row, 0, automaticEmpty ? "" : SetpointTimeText(copy.U16(a + kStart)));
    put(automatic_, row, 1, automaticEmpty ? "" : SetpointTimeText(copy.U16(a + kDuration)));
    put(automatic_, row, 2,
        automaticEmpty ? "" : platform::FormatFixed(copy.F64(a + kSetpoint), 2));
    const std::size_t m = kManual + kRowBytes * static_cast<std::size_t>(row);
    const bool manualEmpty = copy.U16(m + kManualDuration) == 0;
    put(manual_, row, 0, manualEmpty ? "" : SetpointTimeText(copy.U16(m + kManualDuration)));
    put(manual_, row, 1, manualEmpty ? "" : platform::FormatFixed(copy.F64(m + kSetpoint), 2));
  }
}

// Loading sets only the check box. Saving reads both grids in full, whichever control was named.
bool CQuorinConfigPageProgSetpoint::ExchangeData(DdxDirection direction, int) {
  const bool save = direction == DdxDirection::kFromControls;
  SectionView copy{std::span<std::uint8_t>(copy_)};
  std::uint16_t flags = copy.U16(kFlags);
  if (!DdxCheckFlag<std::uint16_t>(kEnable, flags, 1, direction)) return false;
  if (!save) return true;
  // Edits go to a second copy, so a bad cell in a late row leaves copy_ and the section with none
  // of the earlier rows changed.
  std::array<std::uint8_t, setpoint_schedule::kBytes> edited = copy_;
  SectionView next{std::span<std::uint8_t>(edited)};
  next.SetU16(kFlags, flags);
  try {
    for (int row = 0; row < kRows; ++row) {
      const std::size_t a = kAutomatic + kRowBytes * static_cast<std::size_t>(row);
      // The whole row is cleared before its fields are set, so a row emptied in the grid keeps
      // nothing of its old contents.
      std::memset(edited.data() + a, 0, kRowBytes);
      const std::string start = Cell(automatic_, row, 0).toStdString();
      const std::string duration = Cell(automatic_, row, 1).toStdString();
      const std::string flow = Cell(automatic_, row, 2).toStdString();
      if (!(start.empty() && duration.empty() && flow.empty())) {
        next.SetU16(a + kStart, ParseSetpointTime(start, row + 1));
        next.SetU16(a + kDuration, ParseSetpointTime(duration, row + 1));
        next.SetF64(a + kSetpoint, ParseSetpointFlow(flow, row + 1));
      }
      const std::size_t m = kManual + kRowBytes * static_cast<std::size_t>(row);
      std::memset(edited.data() + m, 0, kRowBytes);
      const std::string manualDuration = Cell(manual_, row, 0).toStdString();
      const std::string manualFlow = Cell(manual_, row, 1).toStdString();
      if (!(manualDuration.empty() && manualFlow.empty())) {
        next.SetU16(m + kManualDuration, ParseSetpointTime(manualDuration, row + 1));
        next.SetF64(m + kSetpoint, ParseSetpointFlow(manualFlow, row + 1));
      }
    }
  } catch (const std::exception& error) {
    ShowTextMessage(FixedExceptionText(error), MB_OK, this);
    return false;
  }
  copy_ = edited;
  SectionView section = AccessSection<CSetpointSection>(Data(), SectionAccess::kCreate);
  if (!section.IsNull())
    std::memcpy(section.Bytes().data(), copy_.data(), std::min(section.Size(), copy_.size()));
  return true;
}
