#include "tools/ui/dlg_self_test.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "comm/target_data_mgr.h"
#include "toolkit/ui/dialog_controls.h"
#include "tools/module_self_test.h"

namespace {

constexpr int kIdRunTest = 1192;
constexpr int kIdGrid = 1194;

}  // namespace

CDlgSelfTest::CDlgSelfTest(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Self Test Results");
  grid_ = new QTableWidget(0, 5, this);
  SetControlId(grid_, kIdGrid);
  grid_->setHorizontalHeaderLabels({"Test", "Result", "Pin", "Function", "Comments"});
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setColumnWidth(0, 120);
  grid_->setColumnWidth(1, 40);
  grid_->setColumnWidth(2, 35);
  grid_->setColumnWidth(3, 75);
  grid_->horizontalHeader()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  QPushButton* run = buttons->addButton("Run Test", QDialogButtonBox::ActionRole);
  SetControlId(run, kIdRunTest);
  connect(run, &QPushButton::clicked, this, &CDlgSelfTest::RunTest);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addWidget(buttons);
  resize(560, 560);
  if (CTargetDataMgr* target = GetTargetDataMgr()) EnsureModuleSelfTest(*target);
  Fill();
}

void CDlgSelfTest::RunTest() {
  CTargetDataMgr* target = GetTargetDataMgr();
  if (!target || !RunModuleSelfTest(*target)) return;
  Fill();
}

void CDlgSelfTest::Fill() {
  grid_->setRowCount(0);
  CTargetDataMgr* target = GetTargetDataMgr();
  const std::optional<SelfTestBytes> record = target ? ReadModuleSelfTest(*target) : std::nullopt;
  if (!record) return;  // only the header row
  for (const SelfTestRow& row : EvaluateSelfTest(*record)) {
    const int at = grid_->rowCount();
    grid_->insertRow(at);
    const QString cells[] = {QString::fromStdString(row.test), row.pass ? "Pass" : "Fail",
                             QString::fromStdString(row.pin), QString::fromStdString(row.function),
                             QString::fromStdString(row.comments)};
    for (int column = 0; column < 5; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      if (column == 1 && !row.pass) item->setForeground(QColor(255, 0, 0));
      grid_->setItem(at, column, item);
    }
  }
}
