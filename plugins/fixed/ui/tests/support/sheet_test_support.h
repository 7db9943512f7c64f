// What the sheet and plug-in tests share: a page double bound to one 16-bit field of
// section 4, the next modal window handled from the event loop, and the application.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "plugins/fixed/fixed_sections.h"
#include "plugins/fixed/ui/config_page.h"
#include "toolkit/ui/tests/support/control_test_dialog.h"

// Shows the section 4 word at `offset` in an edit; refuses to save while `refuse` is set.
// `copy` is a working copy of the word the page keeps besides its control.
class FieldPage : public CConfigPage {
 public:
  FieldPage(IQuorinHmiData* dataSet, QWidget* parent, std::size_t offset)
      : CConfigPage(dataSet, parent), offset_(offset) {
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    layout->addWidget(edit);
  }

  bool ExchangeData(DdxDirection direction, int) override {
    const bool save = direction == DdxDirection::kFromControls;
    SectionView s4 = AccessSection<CSysAuxCfgSection>(Data(), SectionAccess::kCreate);
    if (!save) {
      edit->setText(QString::number(s4.U16(offset_)));
      return true;
    }
    ++saves;
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    if (refuse || !ok) return false;
    s4.SetU16(offset_, static_cast<std::uint16_t>(value));
    return true;
  }
  void InitControls() override { ++inits; }
  void OnSetActive() override { ++activations; }
  bool OnApply() override {
    return applyResult && ExchangeData(DdxDirection::kFromControls, kAllControls);
  }
  void RefreshWorkingCopies() override {
    copy = AccessSection<CSysAuxCfgSection>(Data(), SectionAccess::kCreate).U16(offset_);
  }

  QLineEdit* edit = nullptr;
  bool refuse = false;
  bool applyResult = true;
  int saves = 0;
  int inits = 0;
  int activations = 0;
  int copy = -1;

 private:
  std::size_t offset_;
};

// Runs `act` on the next modal window once it is up; one that does not come within two
// seconds is given up, so that a test never hangs.
inline void WhenModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && ++*tries < 200) return;
    timer->stop();
    timer->deleteLater();
    if (modal) act(modal);
  });
  timer->start(10);
}
