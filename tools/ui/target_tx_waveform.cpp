#include "tools/ui/target_tx_waveform.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "toolkit/ui/file_dialog_zm.h"
#include "toolkit/ui/graph_window.h"
#include "toolkit/ui/up_down_ctrl.h"
#include "toolkit/ui/zm_set_dir.h"
#include "tools/tx_waveform_file.h"

namespace {

constexpr std::uint32_t kIdsCsvFilter = 18044;  // "Comma Separated Value Files (*.csv)|..."
constexpr const char* kImportFolder = "TxWaveformFilesDir";
constexpr COLORREF kBurstColour = 0xFF40;
// The autocorrelation's largest magnitude: half the chart's 0 ... 256.
constexpr int kCorrelationHalfRange = 128;

// A numeric edit of the page: its field, its up-down control and how it shows.
struct NumericEdit {
  int id;
  int spinId;
  TxField field;
  double step;
  int decimals;
};
constexpr std::array<NumericEdit, 6> kNumericEdits{{
    {CTargetTxWaveform::kIdFrequency, 21201, TxField::kFrequency, 10, 0},
    {CTargetTxWaveform::kIdDuration, 21202, TxField::kDuration, 1, 0},
    {CTargetTxWaveform::kIdModulationParam, 21203, TxField::kModulationParam, 1, 1},
    {CTargetTxWaveform::kIdEnvelope1, 21204, TxField::kEnvelope1, 0.05, 2},
    {CTargetTxWaveform::kIdEnvelope2, 21205, TxField::kEnvelope2, 0.1, 1},
    {CTargetTxWaveform::kIdEnvelope3, 21206, TxField::kEnvelope3, 0.05, 2},
}};

template <typename T>
T* WithId(T* control, int id) {
  SetControlId(control, id);
  return control;
}

// An edit with its up-down control right after it (the spin helper pairs them so).
QLineEdit* AddEdit(QWidget* parent, QBoxLayout* row, const NumericEdit& edit) {
  auto* line = WithId(new QLineEdit(parent), edit.id);
  line->setMaximumWidth(70);
  auto* spin = WithId(new CUpDownCtrl(parent), edit.spinId);
  row->addWidget(line);
  row->addWidget(spin);
  return line;
}

void SelectCode(QComboBox* combo, int code) {
  combo->setCurrentIndex(combo->findData(code));  // none when no entry carries the code
}

std::optional<int> SelectedCode(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return std::nullopt;
  return combo->currentData().toInt();
}

template <std::size_t N>
void Fill(QComboBox* combo, const std::array<TxKindName, N>& kinds) {
  combo->clear();
  for (const TxKindName& kind : kinds)
    combo->addItem(QString::fromLatin1(kind.name.data(), static_cast<qsizetype>(kind.name.size())),
                   kind.code);
}

}  // namespace

CTargetTxWaveform::CTargetTxWaveform(const QString& title, TxBurst& burst, QWidget* parent)
    : QWidget(parent),
      title_(title),
      burst_(burst),
      spins_(this),
      correlation_(kCorrelationHalfRange) {}

CTargetTxWaveform::~CTargetTxWaveform() = default;

void CTargetTxWaveform::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Open();
}

void CTargetTxWaveform::Open() {
  if (opened_) return;
  opened_ = true;
  auto* layout = new QVBoxLayout(this);
  auto* create = WithId(new QRadioButton(QStringLiteral("Create Waveform:"), this), kIdCreateRadio);
  layout->addWidget(create);
  auto* createGroup = WithId(new QGroupBox(this), kIdCreateGroup);
  auto* grid = new QGridLayout(createGroup);
  auto row = [&](int at, const char* caption) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), createGroup), at, 0);
    auto* box = new QHBoxLayout;
    grid->addLayout(box, at, 1);
    return box;
  };
  QHBoxLayout* frequency = row(0, "Frequency:");
  AddEdit(createGroup, frequency, kNumericEdits[0]);
  frequency->addWidget(new QLabel(QStringLiteral("KHz"), createGroup));
  frequency->addStretch();
  QHBoxLayout* duration = row(1, "Duration:");
  AddEdit(createGroup, duration, kNumericEdits[1]);
  duration->addWidget(new QLabel(QStringLiteral("us"), createGroup));
  duration->addStretch();
  // A kind's combo box and the area of its parameter edits.
  auto kindRow = [&](int at, const char* caption, int comboId, int areaId, std::size_t first,
                     std::size_t last) {
    QHBoxLayout* box = row(at, caption);
    auto* combo = WithId(new QComboBox(createGroup), comboId);
    box->addWidget(combo);
    auto* area = WithId(new QWidget(createGroup), areaId);
    auto* edits = new QHBoxLayout(area);
    edits->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = first; i <= last; ++i) AddEdit(area, edits, kNumericEdits[i]);
    edits->addStretch();
    box->addWidget(area);
    box->addStretch();
    return combo;
  };
  QComboBox* modulationCombo = kindRow(2, "Modulation:", kIdModulation, kIdModulationArea, 2, 2);
  QComboBox* envelopeCombo = kindRow(3, "Envelope:", kIdEnvelope, kIdEnvelopeArea, 3, 5);
  layout->addWidget(createGroup);

  auto* import =
      WithId(new QRadioButton(QStringLiteral("Import From File:"), this), kIdImportRadio);
  layout->addWidget(import);
  auto* importGroup = WithId(new QGroupBox(this), kIdImportGroup);
  auto* importRow = new QHBoxLayout(importGroup);
  auto* load = WithId(new QPushButton(QStringLiteral("Load"), importGroup), kIdLoad);
  auto* fileName = WithId(new QLineEdit(importGroup), kIdFileName);
  fileName->setReadOnly(true);
  importRow->addWidget(load);
  importRow->addWidget(fileName, 1);
  layout->addWidget(importGroup);
  auto* sources = new QButtonGroup(this);
  sources->addButton(create, 0);
  sources->addButton(import, 1);

  graph_ = WithId(new CGraphWindow("Graph_TxWaveform", this), kIdGraph);
  graph_->setMinimumSize(420, 200);
  graph_->SetChannelColor(0, kBurstColour);
  graph_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(graph_, 1);

  for (const NumericEdit& edit : kNumericEdits) {
    const TxParamRange range = TxFieldRange(edit.field);
    spins_.AddSpin(edit.id, range.minimum, range.maximum, edit.step, edit.decimals);
    auto* line = FindControlAs<QLineEdit>(this, edit.id);
    connect(line, &QLineEdit::textChanged, this, [this] { OnValueChanged(); });
    connect(line, &QLineEdit::editingFinished, this, [this] { OnEditFinished(); });
  }
  Fill(modulationCombo, kTxModulationNames);
  Fill(envelopeCombo, kTxEnvelopeNames);
  connect(create, &QRadioButton::clicked, this, [this] { OnSourceClicked(); });
  connect(import, &QRadioButton::clicked, this, [this] { OnSourceClicked(); });
  connect(modulationCombo, &QComboBox::currentIndexChanged, this,
          [this] { OnModulationChanged(); });
  connect(envelopeCombo, &QComboBox::currentIndexChanged, this, [this] { OnValueChanged(); });
  connect(load, &QPushButton::clicked, this, [this] { Import(); });
  connect(graph_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const std::unique_ptr<QMenu> menu = MakeGraphMenu(this);
    if (const QAction* chosen = menu->exec(graph_->mapToGlobal(at)))
      OnGraphCommand(chosen->data().toInt());
  });

  // Made while the page is being shown: its children would appear only later.
  if (isVisible())
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();

  ShowValues();
  SynthesizeAndShow();
}

void CTargetTxWaveform::ShowValues() {
  if (!opened_) return;
  showing_ = true;
  const TxWaveformParams& p = burst_.params;
  FindControlAs<QRadioButton>(this, kIdCreateRadio)->setChecked(p.source == 0);
  FindControlAs<QRadioButton>(this, kIdImportRadio)->setChecked(p.source == 1);
  if (p.source != 0 && p.source != 1) {
    // An exclusive group keeps one button checked: neither shows a source of neither kind.
    auto* group = FindControlAs<QRadioButton>(this, kIdCreateRadio)->group();
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) button->setChecked(false);
    group->setExclusive(true);
  }
  SelectCode(FindControlAs<QComboBox>(this, kIdModulation), p.modulation);
  SelectCode(FindControlAs<QComboBox>(this, kIdEnvelope), p.envelope);
  shownModulation_ = p.modulation;
  // Each value with the decimals its up-down control steps in, so that showing a block
  // and taking it back changes nothing.
  for (const NumericEdit& edit : kNumericEdits) {
    if (edit.decimals == 0)
      SetItemTextF(this, edit.id, "%d", static_cast<int>(TxFieldValue(p, edit.field)));
    else
      SetItemTextF(this, edit.id, "%.*f", edit.decimals,
                   static_cast<double>(TxFieldValue(p, edit.field)));
  }
  showing_ = false;
}

void CTargetTxWaveform::TakeValues() {
  if (!opened_) return;
  TxWaveformParams& p = burst_.params;
  if (FindControlAs<QRadioButton>(this, kIdCreateRadio)->isChecked()) p.source = 0;
  if (FindControlAs<QRadioButton>(this, kIdImportRadio)->isChecked()) p.source = 1;
  if (const auto code = SelectedCode(FindControlAs<QComboBox>(this, kIdEnvelope)))
    p.envelope = static_cast<std::uint8_t>(*code);
  if (const auto code = SelectedCode(FindControlAs<QComboBox>(this, kIdModulation)))
    p.modulation = static_cast<std::uint8_t>(*code);
  for (const NumericEdit& edit : kNumericEdits)
    if (const std::optional<double> value = ReadItemFloat(this, edit.id))
      StoreTypedTxValue(p, edit.field, *value);
}

void CTargetTxWaveform::ShowAppliedRecord() {
  if (!opened_) return;
  ShowValues();
  UpdateEnabling();
  ShowSamples();
}

void CTargetTxWaveform::Synthesize() {
  TakeValues();
  burst_.Synthesize();
}

void CTargetTxWaveform::ShowSamples() {
  if (!graph_) return;
  graph_->ShowChannel(0, false);
  graph_->ShowChannel(1, false);
  const std::vector<std::int16_t>& samples = burst_.Current();
  if (!samples.empty()) {
    const int n = static_cast<int>(samples.size());
    graph_->SetChannelData(0, samples.data(), samples.size());
    graph_->SetDataRange(0, n, 0, 256);
    graph_->SetXScale("%.0f", 0, n, CZmGraphEx::ScaleLabels::kShown);
    const std::vector<std::int32_t>& correlation = correlation_.Compute(samples, samples);
    graph_->SetChannelData(1, correlation.data(), correlation.size());
    // Without samples both stay hidden: the old burst is no longer the page's.
    ApplyDisplayMode();
  }
  graph_->update();
}

void CTargetTxWaveform::ApplyDisplayMode() {
  graph_->ShowChannel(0, mode_ != kModeAutoCorrelation);
  graph_->ShowChannel(1, mode_ != kModeTxWaveform);
}

void CTargetTxWaveform::UpdateEnabling() {
  if (!opened_) return;
  const bool create = burst_.params.source == 0;
  const std::optional<int> modulation = SelectedCode(FindControlAs<QComboBox>(this, kIdModulation));
  const std::optional<int> envelope = SelectedCode(FindControlAs<QComboBox>(this, kIdEnvelope));
  EnableControl(FindControl(this, kIdCreateGroup), create);
  EnableControl(FindControl(this, kIdModulationArea), create && modulation.value_or(0) > 0);
  FindControl(this, kIdEnvelopeArea)->setVisible(create && envelope == kEnvPrecomp);
  EnableControl(FindControl(this, kIdImportGroup), burst_.params.source == 1);
}

void CTargetTxWaveform::OnSourceClicked() {
  if (showing_) return;
  if (FindControlAs<QRadioButton>(this, kIdCreateRadio)->isChecked()) burst_.params.source = 0;
  if (FindControlAs<QRadioButton>(this, kIdImportRadio)->isChecked()) burst_.params.source = 1;
  UpdateEnabling();
  ShowSamples();
}

void CTargetTxWaveform::OnValueChanged() {
  if (!showing_) SynthesizeAndShow();
}

void CTargetTxWaveform::SynthesizeAndShow() {
  Synthesize();
  UpdateEnabling();
  ShowSamples();
}

void CTargetTxWaveform::OnEditFinished() {
  // A typed value beyond a field's range was held to it: the edit says so when left.
  if (!showing_) ShowValues();
}

void CTargetTxWaveform::OnModulationChanged() {
  if (showing_) return;
  TxWaveformParams& p = burst_.params;
  // The parameter typed under the previous kind stays with the block...
  p.modulation = static_cast<std::uint8_t>(shownModulation_);
  if (const std::optional<double> value = ReadItemFloat(this, kIdModulationParam))
    StoreTypedTxValue(p, TxField::kModulationParam, *value);
  if (const auto code = SelectedCode(FindControlAs<QComboBox>(this, kIdModulation))) {
    p.modulation = static_cast<std::uint8_t>(*code);
    shownModulation_ = *code;
  }
  // ...and comes back under the new one.
  showing_ = true;
  SetItemTextF(this, kIdModulationParam, "%.2f", static_cast<double>(p.modulationParam));
  showing_ = false;
  SynthesizeAndShow();
}

bool CTargetTxWaveform::ImportFile(const std::filesystem::path& path) {
  try {
    burst_.imported = LoadTxBurstFile(path);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e, MB_ICONINFORMATION);
    return false;
  }
  if (opened_) SetWindowTextIfChanged(FindControl(this, kIdFileName), path.string());
  UpdateEnabling();
  ShowSamples();
  return true;
}

void CTargetTxWaveform::Import() {
  const CZmSetDir folder(kImportFolder, FolderMemory::kRemember);
  const std::string filter = GetTranslatedString(kIdsCsvFilter);
  CFileDialogZm dialog(FileDialogKind::kOpen, nullptr, nullptr,
                       OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
  if (dialog.DoModal() == IDOK) ImportFile(dialog.GetPathName());
}

std::unique_ptr<QMenu> CTargetTxWaveform::MakeGraphMenu(QWidget* parent) const {
  auto menu = std::make_unique<QMenu>(QStringLiteral("TxWaveformPopup"), parent);
  const std::array<std::pair<int, const char*>, 3> items{{
      {kCmdShowTxWaveform, "Show Tx Waveform"},
      {kCmdShowAutoCorrelation, "Show AutoCorrelation"},
      {kCmdShowBoth, "Show Both"},
  }};
  for (std::size_t i = 0; i < items.size(); ++i) {
    QAction* action = menu->addAction(QString::fromLatin1(items[i].second));
    action->setData(items[i].first);
    action->setCheckable(true);
    action->setChecked(static_cast<int>(i) == mode_);
  }
  return menu;
}

void CTargetTxWaveform::OnGraphCommand(int command) {
  switch (command) {
    case kCmdShowTxWaveform: mode_ = kModeTxWaveform; break;
    case kCmdShowAutoCorrelation: mode_ = kModeAutoCorrelation; break;
    case kCmdShowBoth: mode_ = kModeBoth; break;
    default: return;
  }
  if (graph_ && !burst_.Current().empty()) ApplyDisplayMode();
  if (graph_) graph_->update();
}
