#include "monitor/com_statistics_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "monitor/monitor_texts.h"

namespace monitor {

ComStatisticsDlg::ComStatisticsDlg(std::shared_ptr<MonitorThread> state, QWidget* parent)
    : QDialog(parent), state_(std::move(state)) {
  setWindowTitle(QString::fromLatin1(texts::kStatisticsTitle));
  setProperty("controlId", kDialogId);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    fields_[i] = new QLabel(this);
    fields_[i]->setProperty("controlId", kFirstField + static_cast<int>(i));
    form->addRow(QString::fromLatin1(texts::kCounterLabels[i]), fields_[i]);
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* refresh =
      buttons->addButton(QString::fromLatin1(texts::kRefresh), QDialogButtonBox::ActionRole);
  refresh->setProperty("controlId", kRefreshButton);
  QPushButton* clear =
      buttons->addButton(QString::fromLatin1(texts::kClear), QDialogButtonBox::ActionRole);
  clear->setProperty("controlId", kClearButton);
  QPushButton* ok =
      buttons->addButton(QString::fromLatin1(texts::kOk), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  connect(refresh, &QPushButton::clicked, this, &ComStatisticsDlg::Refresh);
  connect(clear, &QPushButton::clicked, this, &ComStatisticsDlg::Clear);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &ComStatisticsDlg::Refresh);
  timer->start(kRefreshIntervalMs);
  Refresh();
}

void ComStatisticsDlg::Refresh() {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    fields_[i]->setText(QString::number(state_->Count(static_cast<Counter>(i))));
}

void ComStatisticsDlg::Clear() {
  state_->ClearCounters();
  Refresh();
}

QString ComStatisticsDlg::FieldText(int index) const {
  return fields_.at(static_cast<std::size_t>(index))->text();
}

}  // namespace monitor
