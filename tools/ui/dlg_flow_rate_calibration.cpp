/*
 * Collects calibration points, shows them in an editable grid and builds the linearization record
 * from them. The points live in calibration_ and the grid is a copy of them: code that changes the
 * points calls RefreshGrid afterwards, and saving or downloading calls ReadGrid first to take in
 * the operator's edits. The unit box's index is also the row in kFlowUnitTable, which ties the
 * box, the measuring run and the built record together. Download only builds the record and closes
 * the dialog; the caller fetches it through Result.
 */
#include "tools/ui/dlg_flow_rate_calibration.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <fstream>
#include <iterator>

#include "comm/instrument_files.h"
#include "comm/quorin_file_mgr.h"
#include "comm/target_data_mgr.h"
#include "config/config_file_error.h"
#include "config/linearization_table.h"
#include "config/program_objects.h"
#include "platform/byte_codec.h"
#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/file_dialog_zm.h"
#include "toolkit/ui/zm_set_dir.h"
#include "tools/flow_unit_table.h"
#include "tools/ui/dlg_flow_rate_calibration_helper.h"

namespace {

enum : std::uint32_t {
  kIdsAreYouSure = 18029,
  kIdsDeltaTColumn = 18058,
  kIdsFlowRateColumn = 18090,
  kIdsFileFilter = 18116,
  kIdsEnterMeasured = 18171,
  kIdsTravelTimeColumn = 18269,
  kIdsOpenFailed = 18284,
};
constexpr const char* kStartOverText =
    "The Sound speed (travel time) has changed more than 2%. It is recommended that you start "
    "over.\n"
    "Do you want to start over?";
constexpr std::size_t kRunDataBytes = kRunTimeDataFile.bytes;

// Translated strings are decoded as UTF-8, unlike the unit names in the constructor, which go
// through the local 8-bit code page.
QString Text(std::uint32_t id) { return QString::fromUtf8(GetTranslatedString(id)); }

// An empty optional marks text that is not a number, so callers can tell a blank field from a
// typed 0.
std::optional<float> Number(const QLineEdit* edit) {
  bool ok = false;
  const float value = edit->text().trimmed().toFloat(&ok);
  return ok ? std::optional<float>(value) : std::nullopt;
}

// Runs one button's work: its failures are shown, never passed on.
template <typename Work>
bool Guarded(Work work) {
  // The IdException handler stands first so that such an error is shown by its text id; other
  // standard exceptions show their what() text. The result tells the caller whether the work ran
  // to its end.
  try {
    work();
    return true;
  } catch (const IdException& e) {
    MessageBoxById(e.TextId(), MB_ICONINFORMATION);
  } catch (const std::exception& e) {
    MessageBoxText(e.what(), MB_ICONINFORMATION);
  }
  return false;
}

}  // namespace

// Builds the controls, connects them, then fills the dialog from the instrument's current record.
// Without a target, a file manager or a valid record the dialog still opens, with the first unit
// selected.
CDlgFlowRateCalibration::CDlgFlowRateCalibration(CTargetDataMgr* target, QWidget* parent,
                                                 QuorinLinkCreateObjFn* features)
    : QDialog(parent), data_(target) {
  setWindowTitle(QStringLiteral("Flow Rate Calibration"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  units_ = new QComboBox(this);
  // Grams per minute only where the program offers mass units.
  const std::size_t rows = QuerySpecialFeatures(features).enableMassUnits != 0 ? 6 : 5;
  for (std::size_t row = 0; row < rows; ++row)
    units_->addItem(QString::fromLocal8Bit(
        MapFeatureText(std::string(kFlowUnitTable[row].flowRateUnit), features).c_str()));
  unitLabel_ = new QLabel(this);
  deltaT_ = new QLineEdit(this);
  flowRate_ = new QLineEdit(this);
  form->addRow(QStringLiteral("Units:"), units_);
  form->addRow(QStringLiteral("Calculated Delta T:"), deltaT_);
  auto* flowRow = new QHBoxLayout;
  flowRow->addWidget(flowRate_);
  flowRow->addWidget(unitLabel_);
  form->addRow(QStringLiteral("Measured Flow Rate:"), flowRow);
  layout->addLayout(form);
  auto* pointButtons = new QHBoxLayout;
  auto* measure = new QPushButton(QStringLiteral("Measure..."), this);
  auto* addPoint = new QPushButton(QStringLiteral("Add Point"), this);
  pointButtons->addWidget(measure);
  pointButtons->addWidget(addPoint);
  pointButtons->addStretch();
  layout->addLayout(pointButtons);
  // The column order delta T, flow rate, travel time is repeated in RefreshGrid and ReadGrid; all
  // three must change together.
  grid_ = new QTableWidget(0, 3, this);
  grid_->setHorizontalHeaderLabels(
      {Text(kIdsDeltaTColumn), Text(kIdsFlowRateColumn), Text(kIdsTravelTimeColumn)});
  grid_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grid_);
  auto* buttons = new QHBoxLayout;
  clear_ = new QPushButton(QStringLiteral("Clear"), this);
  auto* load = new QPushButton(QStringLiteral("Load..."), this);
  save_ = new QPushButton(QStringLiteral("Save..."), this);
  auto* download = new QPushButton(QStringLiteral("Download"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  for (QPushButton* b : {clear_, load, save_, download, cancel}) buttons->addWidget(b);
  layout->addLayout(buttons);

  connect(units_, &QComboBox::currentIndexChanged, this,
          [this] { unitLabel_->setText(units_->currentText()); });
  connect(measure, &QPushButton::clicked, this, [this] { Measure(); });
  connect(addPoint, &QPushButton::clicked, this, [this] { AddPoint(); });
  connect(clear_, &QPushButton::clicked, this, [this] { Clear(); });
  connect(load, &QPushButton::clicked, this, [this] { Load(); });
  connect(save_, &QPushButton::clicked, this, [this] { Save(); });
  connect(download, &QPushButton::clicked, this, [this] { Download(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  if (data_) {
    const QuorinFileMgrPtr files = data_->GetFileMgr();
    const FlashFileRecordPtr current = files ? files->GetRecord(kLinearTableFileId) : nullptr;
    // Load reports the record's unit as a table row here. With five units offered, row 4 is
    // selected as it is, while row 5 falls back to index 0.
    std::size_t row = 0;
    if (IsValidFileRecord(current) &&
        calibration_.Load({FileRecordPayload(current.get()), FileRecordPayloadBytes(current.get())},
                          row))
      // A unit the combo box does not offer (grams without mass units) selects the first.
      units_->setCurrentIndex(static_cast<int>(row) < units_->count() ? static_cast<int>(row) : 0);
  }
  // Set by hand because the combo box signals only a change of index: the first item became
  // current before the signal was connected, so a record with unit 0, or no record, would leave
  // the label blank.
  unitLabel_->setText(units_->currentText());
  RefreshGrid();
}

// Rewrites the rows from calibration_ and lets Clear and Save be pressed only while there are
// points.
void CDlgFlowRateCalibration::RefreshGrid() {
  const auto& points = calibration_.Points();
  grid_->setRowCount(static_cast<int>(points.size()));
  for (int r = 0; r < static_cast<int>(points.size()); ++r) {
    const CalibrationPoint& p = points[static_cast<std::size_t>(r)];
    // QString::number gives six significant digits by default, so 1234.567 appears as 1234.57. It
    // writes a decimal point whatever the locale, which is the form toFloat in ReadGrid expects.
    const std::array<float, 3> values{p.deltaT, p.flowRate, p.travelTime};
    for (int c = 0; c < 3; ++c)
      grid_->setItem(r, c,
                     new QTableWidgetItem(QString::number(values[static_cast<std::size_t>(c)])));
  }
  clear_->setEnabled(!points.empty());
  save_->setEnabled(!points.empty());
}

// Copies the cell texts back into the points, row for row. It throws on a cell that is not a
// number, so it has to run inside Guarded, as SaveFile and Download do.
void CDlgFlowRateCalibration::ReadGrid() {
  auto& points = calibration_.Points();
  for (int r = 0; r < grid_->rowCount() && r < static_cast<int>(points.size()); ++r) {
    // Pointers into the point itself, in column order, let the loop below write each field by its
    // column number.
    std::array<float*, 3> fields{&points[static_cast<std::size_t>(r)].deltaT,
                                 &points[static_cast<std::size_t>(r)].flowRate,
                                 &points[static_cast<std::size_t>(r)].travelTime};
    for (int c = 0; c < 3; ++c) {
      bool ok = false;
      // ok stays false when the cell has no item, so a missing cell is refused just like
      // unreadable text.
      const float v = grid_->item(r, c) ? grid_->item(r, c)->text().toFloat(&ok) : 0.0f;
      if (!ok) throw std::runtime_error("BUG: Problem with grid GetValue");
      *fields[static_cast<std::size_t>(c)] = v;
    }
  }
}

void CDlgFlowRateCalibration::Measure() {
  // currentIndex is -1 when nothing is selected; max turns that into row 0 before the cast to an
  // unsigned index.
  const FlowUnit& unit =
      kFlowUnitTable[static_cast<std::size_t>(std::max(0, units_->currentIndex()))];
  CDlgFlowRateCalibrationHelper helper(data_, std::string(unit.flowRateUnit),
                                       std::string(unit.totalUnit), this);
  // Cancelling the run leaves both edits as they were.
  if (helper.exec() != QDialog::Accepted) return;
  // The edits receive two decimals, and AddPoint reads that text, so a measured 12.346 enters the
  // table as 12.35.
  deltaT_->setText(QString::asprintf("%.2f", helper.GetDeltaT()));
  flowRate_->setText(QString::asprintf("%.2f", helper.GetFlowRate(unit.secondsPerTimeUnit)));
}

// Adds a point from the two edits. A flow rate is required, while a delta T that does not read
// counts as 0. The travel time in the run data decides whether the new point still fits the
// earlier ones.
void CDlgFlowRateCalibration::AddPoint() {
  const std::optional<float> flowRate = Number(flowRate_);
  if (!flowRate) {
    MessageBoxById(kIdsEnterMeasured, MB_ICONINFORMATION);
    return;
  }
  const float deltaT = Number(deltaT_).value_or(0.0f);
  std::array<std::uint8_t, kRunDataBytes> run{};
  const QuorinFileMgrPtr files = data_ ? data_->GetFileMgr() : nullptr;
  // Without run data the point is added all the same, and the reference travel time stays
  // unchanged.
  if (files && files->ReadFile(kRunTimeDataFile, run.data(), run.size())) {
    const float travelTime = platform::ReadLeFloat(run, run_time_data::kTravelTime);
    // The first point of a set fixes the reference travel time that later points are compared
    // with.
    if (calibration_.Points().empty()) {
      calibration_.SetReferenceTravelTime(travelTime);
    } else if (calibration_.TravelTimeChanged(travelTime) &&
               MessageBoxText(kStartOverText, MB_YESNO | MB_ICONQUESTION) == IDYES) {
      // Yes drops the earlier points and makes the new travel time the reference, so the point
      // added below starts a new set. No keeps both the points and the old reference.
      calibration_.Clear();
      calibration_.SetReferenceTravelTime(travelTime);
    }
  }
  calibration_.AddPoint(deltaT, *flowRate);
  RefreshGrid();
}

// Once the points are gone, the next AddPoint that can read run data sets a new reference travel
// time.
void CDlgFlowRateCalibration::Clear() {
  if (MessageBoxById(kIdsAreYouSure, MB_YESNO) != IDYES) return;
  calibration_.Clear();
  RefreshGrid();
}

bool CDlgFlowRateCalibration::LoadFile(const std::filesystem::path& path) {
  return Guarded([&] {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IdException(kIdsOpenFailed);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Parsed into a local list first, so a parser exception leaves the present points and grid
    // untouched.
    const std::vector<CalibrationPoint> points = ParseCalibrationCsv(text);
    calibration_.Points() = points;
    // The first point's travel time becomes the reference for points added later; front() needs a
    // list that is not empty.
    calibration_.SetReferenceTravelTime(points.front().travelTime);
    RefreshGrid();
  });
}

bool CDlgFlowRateCalibration::SaveFile(const std::filesystem::path& path) {
  return Guarded([&] {
    // Comes before the file is opened, because opening truncates it: an unreadable cell must not
    // cost the operator the old file.
    ReadGrid();
    const std::string text = FormatCalibrationCsv(calibration_.Points());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then, on a full disk for example, is
    // still seen by the test below.
    out.close();
    // A file that cannot be written is reported, not passed over in silence.
    if (!out) throw std::runtime_error("Unable to write the file " + path.string());
  });
}

void CDlgFlowRateCalibration::Load() {
  const CZmSetDir folder("ConfigFilesDir", FolderMemory::kRemember);
  const std::string filter = GetTranslatedString(kIdsFileFilter);
  CFileDialogZm dialog(FileDialogKind::kOpen, nullptr, nullptr, OFN_HIDEREADONLY, filter.c_str(),
                       this);
  // The result can be ignored because LoadFile has already shown its error.
  if (dialog.DoModal() == IDOK) LoadFile(dialog.GetPathName());
}

void CDlgFlowRateCalibration::Save() {
  const CZmSetDir folder("ConfigFilesDir", FolderMemory::kRemember);
  const std::string filter = GetTranslatedString(kIdsFileFilter);
  CFileDialogZm dialog(FileDialogKind::kSave, ".csv", nullptr,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
  if (dialog.DoModal() == IDOK) SaveFile(dialog.GetPathName());
}

void CDlgFlowRateCalibration::Download() {
  Guarded([&] {
    ReadGrid();
    // accept follows only a successful build. If reading the grid or building throws, the message
    // is shown, the dialog stays open and result_ keeps its value.
    result_ = BuildLinearizationRecord(
        calibration_.Points(), static_cast<std::size_t>(std::max(0, units_->currentIndex())));
    accept();
  });
}
