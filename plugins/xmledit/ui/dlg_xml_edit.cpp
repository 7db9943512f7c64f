/*
 * Lets the operator edit the host's XML in a dialog: a tree of groups on the left, the selected
 * group's values in a list on the right. Text comes from the host through LoadDocument into
 * document_, and selecting a tree item copies one group into the list. Edits travel back in two
 * stages: WriteBack moves them from the list into document_ when the selection changes or on a
 * commit, and CommitEdits hands the whole serialised document to the host. The list, shownValues_
 * and helpTexts_ describe the same rows and are refilled together.
 */
#include "plugins/xmledit/ui/dlg_xml_edit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

#include "config/hmi_section.h"
#include "toolkit/intl_util.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

// Holds the number that tells tree items apart: below the count of element paths it is an element
// index, and the linearization item has a larger one.
constexpr int kDataWordRole = Qt::UserRole;
constexpr int kParameterColumnWidth = 200;
constexpr int kValueColumnWidth = 300;
// The help label's colours while it holds a text.
const QColor kHelpText(0, 0, 255);
const QColor kHelpBackground(255, 255, 126);
constexpr char kModuleKey[] = "quorinhmixmledit";

// Adds a level and then its children, depth first; a null parent puts the items at the top level
// of the tree.
void AddTreeItems(const std::vector<CXmlEditDocument::TreeItem>& items, QTreeWidgetItem* parent,
                  QTreeWidget* tree) {
  for (const auto& item : items) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, QString::fromStdString(item.name));
    node->setData(0, kDataWordRole, QVariant::fromValue<qulonglong>(item.dataWord));
    AddTreeItems(item.children, node, tree);
  }
}

std::size_t DataWord(const QTreeWidgetItem* item) {
  return item->data(0, kDataWordRole).toULongLong();
}

// A row of the list: the name, read-only, and the value, which the operator may edit.
void AddRow(QTableWidget* list, int row, const std::string& name, const std::string& value) {
  auto* nameItem = new QTableWidgetItem(QString::fromStdString(name));
  nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
  list->setItem(row, 0, nameItem);
  list->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(value)));
}

}  // namespace

// InitDialog comes last because it loads the document and selects the first item, and the list is
// filled by the currentItemChanged handler connected above it.
CDlgXmlEdit::CDlgXmlEdit(IQuorinHmiData* hostData, QWidget* parent)
    : QDialog(parent), data_(hostData) {
  setWindowTitle(kXmlEditCaption);
  setProperty(kModuleKeyProperty, kModuleKey);

  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  title_ = new QLabel("{Title}", this);
  list_ = new QTableWidget(this);
  help_ = new QLabel("{Help}", this);
  auto* load = new QPushButton("Load...", this);
  auto* save = new QPushButton("Save...", this);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  SetControlId(tree_, kXmlEditTreeId);
  SetControlId(title_, kXmlEditTitleId);
  SetControlId(list_, kXmlEditListId);
  SetControlId(help_, kXmlEditHelpId);
  SetControlId(load, kXmlEditLoadId);
  SetControlId(save, kXmlEditSaveId);
  SetControlId(ok, kIdOk);
  SetControlId(cancel, kIdCancel);

  auto* right = new QVBoxLayout;
  right->addWidget(title_);
  right->addWidget(list_, 1);
  right->addWidget(help_);
  auto* top = new QHBoxLayout;
  tree_->setFixedWidth(240);
  top->addWidget(tree_);
  top->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(load);
  buttons->addWidget(save);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  setFixedSize(800, 540);  // a fixed frame, as the dialog has always had

  connect(tree_, &QTreeWidget::currentItemChanged, this, &CDlgXmlEdit::OnCurrentItemChanged);
  connect(list_, &QTableWidget::currentCellChanged, this, [this](int row) { ShowHelp(row); });
  // Name cells lack the editable flag, so a click on one opens no editor.
  connect(list_, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (QTableWidgetItem* item = list_->item(row, column);
        item && (item->flags() & Qt::ItemIsEditable))
      list_->editItem(item);  // one click edits
  });
  connect(ok, &QPushButton::clicked, this, &CDlgXmlEdit::OnOk);
  connect(cancel, &QPushButton::clicked, this, [this] { done(kIdCancel); });
  connect(load, &QPushButton::clicked, this, &CDlgXmlEdit::OnLoad);
  connect(save, &QPushButton::clicked, this, &CDlgXmlEdit::OnSave);

  InitDialog();
}

CDlgXmlEdit::~CDlgXmlEdit() = default;

void CDlgXmlEdit::InitDialog() {
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  title_->setFont(bold);
  QFont italic = font();
  italic.setItalic(true);
  help_->setFont(italic);
  help_->setWordWrap(true);
  // Rows count from 0, so -1 finds no help text and blanks the label's placeholder.
  ShowHelp(-1);
  try {
    if (!data_) throw XmlEditError(kInvalidDataPointerText);
    LoadDocument(data_->GetXmlText());
  } catch (const std::exception& e) {
    ShowMessage(QString::fromUtf8(e.what()));  // the dialog opens anyway
  }
}

void CDlgXmlEdit::ShowMessage(const QString& text) {
  QMessageBox::information(this, QString(), text);
}

void CDlgXmlEdit::LoadDocument(const char* text) {
  document_.Load(text);  // throws "Invalid XML file", leaving the tree as it was
  {
    // document_ already holds the new text while the list still shows the old rows. Without the
    // blocker, a selection change during the rebuild could make OnCurrentItemChanged write old
    // values into the new document.
    const QSignalBlocker blocker(tree_);
    tree_->clear();
    AddTreeItems(document_.Tree(), nullptr, tree_);
    auto* linearization = new QTreeWidgetItem(tree_);
    linearization->setText(0, kLinearizationItemText);
    linearization->setData(0, kDataWordRole,
                           QVariant::fromValue<qulonglong>(document_.LinearizationDataWord()));
  }
  currentElement_.reset();
  // The linearization item was added in any case, so item 0 exists. No previous item is left after
  // clear(), so the handler shows the new one without writing anything back.
  tree_->setCurrentItem(tree_->topLevelItem(0));  // shows it
  // With no groups, item 0 is the linearization entry and currentElement_ stays empty, so a commit
  // has no element to write.
  if (!document_.ElementPaths().empty()) currentElement_ = 0;
}

// clear() drops the header labels as well, so they are set again on each change of view. The help
// texts and shown values are keyed by row and must go together with the rows.
void CDlgXmlEdit::ClearList(const QString& title) {
  list_->clear();
  list_->setRowCount(0);
  list_->setColumnCount(2);
  list_->setHorizontalHeaderLabels({"Parameter", "Value"});
  list_->setColumnWidth(0, kParameterColumnWidth);
  list_->setColumnWidth(1, kValueColumnWidth);
  helpTexts_.clear();
  shownValues_.clear();
  title_->setText(title);
}

// Without an index the node is null: its name is empty, so the title goes blank and the list stays
// empty. List row r, shownValues_[r] and entry r of LeafRows must stay the same parameter, since
// WriteBack pairs them by position.
void CDlgXmlEdit::ShowElement(std::optional<std::size_t> index) {
  pugi::xml_node element = index ? document_.Element(*index) : pugi::xml_node();
  ClearList(QString::fromUtf8(element.name()));
  if (!element) return;
  const auto rows = CXmlEditDocument::LeafRows(element);
  list_->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    AddRow(list_, static_cast<int>(r), rows[r].name, rows[r].value);
    if (!rows[r].help.empty()) helpTexts_[static_cast<int>(r)] = rows[r].help;
    shownValues_.push_back(rows[r].value);
  }
}

// Fills neither shownValues_ nor helpTexts_, so these rows have no help and text typed into them
// is not collected.
void CDlgXmlEdit::ShowLinearization() {
  ClearList(kLinearizationTitle);
  const auto rows = LinearizationRows(
      CLinearTableSection(data_).Bytes(SectionAccess::kExisting));  // never created here
  list_->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    AddRow(list_, static_cast<int>(r), rows[r].name, rows[r].value);
}

void CDlgXmlEdit::EndEditInProgress() {
  // Moving the current cell away and back makes the list take an open editor's text.
  const QModelIndex current = list_->currentIndex();
  // With no current cell there is no open editor to close.
  if (!current.isValid()) return;
  list_->setCurrentIndex(QModelIndex());
  list_->setCurrentIndex(current);
}

// Compares each cell with the text it was filled with. For shown values "1" and "x", typing "2" in
// the first row gives {"2", nullopt}, and the second node is not touched. No element to write
// counts as success; false means the edits did not reach document_.
bool CDlgXmlEdit::WriteBack(std::optional<std::size_t> index) {
  pugi::xml_node element = index ? document_.Element(*index) : pugi::xml_node();
  if (!element) return true;
  // Has to come before the cells are read; text still in an open editor is not yet in its item.
  EndEditInProgress();
  // Only the values the operator changed are written: a value shown is never altered by
  // being shown.
  std::vector<std::optional<std::string>> values(shownValues_.size());
  for (std::size_t r = 0; r < shownValues_.size(); ++r) {
    QTableWidgetItem* item = list_->item(static_cast<int>(r), 1);
    if (!item) return false;
    std::string text = item->text().toStdString();
    if (text != shownValues_[r]) values[r] = std::move(text);
  }
  if (!CXmlEditDocument::WriteBack(element, values)) return false;
  // The written text becomes the new baseline, so a Save followed by OK does not write the same
  // rows twice.
  for (std::size_t r = 0; r < values.size(); ++r)
    if (values[r]) shownValues_[r] = *values[r];
  return true;
}

// The previous group is written back first, while the list still holds its rows; showing the new
// one clears them. The linearization item's word is not below the path count, so leaving that view
// writes nothing.
void CDlgXmlEdit::OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  if (restoringSelection_) return;
  const std::size_t paths = document_.ElementPaths().size();
  if (previous && DataWord(previous) < paths && !WriteBack(DataWord(previous))) {
    // The change is refused: the old item stays selected.
    restoringSelection_ = true;
    // Selecting the old item again emits this same signal; restoringSelection_ makes that nested
    // call return at once, leaving the list and its edits as they are.
    tree_->setCurrentItem(previous);
    restoringSelection_ = false;
    return;
  }
  if (!current) return;
  const std::size_t word = DataWord(current);
  if (word < paths) {
    currentElement_ = word;
    ShowElement(word);
    ShowHelp(-1);
  } else if (word == document_.LinearizationDataWord()) {
    ShowLinearization();
    currentElement_.reset();  // nothing is written back from this view
  }
}

// Starts from the dialog's own palette each time, so the colours of an earlier help text do not
// linger. The background shows only with autoFillBackground on, since a label does not paint it
// otherwise.
void CDlgXmlEdit::ShowHelp(int row) {
  auto it = helpTexts_.find(row);
  const QString text = it == helpTexts_.end() ? QString() : QString::fromStdString(it->second);
  help_->setText(text);
  QPalette palette = this->palette();
  if (!text.isEmpty()) {
    palette.setColor(QPalette::WindowText, kHelpText);
    palette.setColor(QPalette::Window, kHelpBackground);
  }
  help_->setPalette(palette);
  help_->setAutoFillBackground(!text.isEmpty());
}

// False keeps the dialog open on OK and stops a Save. The host gets the whole document, not just
// the changed rows.
bool CDlgXmlEdit::CommitEdits() {
  if (document_.ElementPaths().empty()) return true;  // nothing for the host
  if (currentElement_ && !WriteBack(currentElement_)) return false;
  try {
    const std::string text = document_.Serialise();
    data_->LoadXmlText(text.c_str());  // its answer says whether a section changed, not success
  } catch (const std::exception& e) {
    ShowMessage(QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

void CDlgXmlEdit::OnOk() {
  if (CommitEdits()) done(kIdOk);
}

// The tree is rebuilt from the host's text, so edits not yet handed to the host are dropped. If
// that text does not parse, the old tree stays and a message appears.
void CDlgXmlEdit::OnLoad() {
  if (!data_) return;
  data_->LoadFromFile(nullptr);
  try {
    LoadDocument(data_->GetXmlText());
  } catch (const std::exception& e) {
    ShowMessage(QString::fromUtf8(e.what()));
  }
}

// The host writes the file, so it must have the edits first; a refused commit saves nothing.
// Cancel afterwards just closes the dialog, and the host keeps what was committed.
void CDlgXmlEdit::OnSave() {
  if (data_ && CommitEdits()) data_->SaveToFile();
}
