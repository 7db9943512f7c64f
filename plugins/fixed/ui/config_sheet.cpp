/*
 * Runs the configuration dialog: one tab per page, with each page built when its tab is first
 * shown. A tab change first asks the current page whether it may be left, and then activates the
 * new one. OK asks the current page the same, lets each built page apply its data, and runs the
 * caller's check last; any refusal keeps the dialog open. Loading a file replaces the data under
 * the pages, so they are refreshed afterwards.
 */
#include "plugins/fixed/ui/config_sheet.h"

#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

#include "plugins/fixed/fixed_configuration.h"
#include "plugins/fixed/fixed_messages.h"
#include "plugins/fixed/fixed_sections.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/ui/config_page.h"
#include "toolkit/translated_strings.h"
#include "toolkit/ui/dialog_ok_cancel.h"
#include "toolkit/ui/sheet_buttons.h"

namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

}  // namespace

CQuorinConfigSheet::CQuorinConfigSheet(IQuorinHmiData* dataSet, std::vector<ConfigPageSpec> pages,
                                       QWidget* owner, std::function<bool()> acceptCheck)
    : QDialog(owner),
      data_(dataSet),
      specs_(std::move(pages)),
      acceptCheck_(std::move(acceptCheck)) {
  setWindowTitle(Q(GetTranslatedString(fixed_text::kSheetCaption)));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  pages_.assign(specs_.size(), nullptr);
  for (const ConfigPageSpec& spec : specs_) {
    // A frame per tab; the page itself is made the first time its tab is shown.
    auto* frame = new QWidget(tabs_);
    frame->setLayout(new QVBoxLayout);
    frame->layout()->setContentsMargins(0, 0, 0, 0);
    tabs_->addTab(frame, Q(TranslateText(spec.title.c_str())));
  }
  AddOkCancelButtons(this, layout);
  const std::array<SheetButton, 2> extra = {{
      {kLoadButtonId, TextRef(GetTranslatedString(fixed_text::kLoadButton)), 0, 0},
      {kSaveButtonId, TextRef(GetTranslatedString(fixed_text::kSaveButton)), 0, 0},
  }};
  const std::vector<QPushButton*> buttons = AddSheetButtons(this, extra);
  // The buttons come in the order of the array above, Load first and Save second.
  if (buttons.size() == 2) {
    connect(buttons[0], &QPushButton::clicked, this, [this] { LoadConfiguration(); });
    connect(buttons[1], &QPushButton::clicked, this, [this] { SaveConfiguration(); });
  }
  // Qt makes the first added tab current and signals it. Connecting only now keeps that signal
  // from reaching OnTabChanged, so the first page is built and activated by hand below.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
  if (!specs_.empty()) {
    current_ = 0;
    EnsurePage(0);
    if (pages_[0]) pages_[0]->OnSetActive();
  }
}

CQuorinConfigSheet::~CQuorinConfigSheet() = default;

int CQuorinConfigSheet::Run() { return exec() == QDialog::Accepted ? 1 : 0; }

int CQuorinConfigSheet::PageCount() const { return static_cast<int>(specs_.size()); }

CConfigPage* CQuorinConfigSheet::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int CQuorinConfigSheet::CurrentPage() const { return current_; }

CConfigPage* CQuorinConfigSheet::EnsurePage(int index) {
  if (index < 0 || index >= PageCount()) return nullptr;
  // A reference to the slot, so the new page is remembered and InitPage runs only once for it.
  CConfigPage*& page = pages_[static_cast<std::size_t>(index)];
  if (!page && specs_[static_cast<std::size_t>(index)].create) {
    QWidget* frame = tabs_->widget(index);
    page = specs_[static_cast<std::size_t>(index)].create(data_, frame);
    if (page) {
      // The layout makes the frame the page's parent, so the page is destroyed with the sheet.
      frame->layout()->addWidget(page);
      page->InitPage();
    }
  }
  return page;
}

bool CQuorinConfigSheet::SetCurrentPage(int index) {
  if (index < 0 || index >= PageCount()) return false;
  if (index != tabs_->currentIndex()) tabs_->setCurrentIndex(index);
  // The tab signal has been handled by the time setCurrentIndex returns, so current_ shows whether
  // the old page let go.
  return current_ == index;
}

void CQuorinConfigSheet::OnTabChanged(int index) {
  // switching_ marks tab changes made by the sheet itself, which must not ask a page to be left
  // again.
  if (switching_ || index == current_) return;
  if (CConfigPage* leaving = Page(current_); leaving && !leaving->OnKillActive()) {
    // The page refused to be left: it stays the current one.
    switching_ = true;
    tabs_->setCurrentIndex(current_);
    switching_ = false;
    return;
  }
  current_ = index;
  if (CConfigPage* page = EnsurePage(index)) page->OnSetActive();
}

void CQuorinConfigSheet::accept() {
  // The current page must agree to be left before any page applies its data.
  if (CConfigPage* page = Page(current_); page && !page->OnKillActive()) return;
  for (int i = 0; i < PageCount(); ++i) {
    CConfigPage* page = Page(i);
    // Pages whose tab was never opened do not exist and are skipped.
    if (!page || page->OnApply()) continue;
    // The page that refused is brought to the front and activated, so the operator can correct it
    // there. Pages before it have already applied.
    switching_ = true;
    tabs_->setCurrentIndex(i);
    switching_ = false;
    current_ = i;
    page->OnSetActive();
    return;
  }
  if (acceptCheck_ && !acceptCheck_()) return;
  QDialog::accept();
}

void CQuorinConfigSheet::RefreshPages() {
  for (CConfigPage* page : pages_) {
    if (page) page->RefreshFromData();
  }
}

void CQuorinConfigSheet::LoadConfiguration() {
  if (!data_) return;
  // The data set takes the file's sections at once; they are put back unless the
  // operator keeps the file.
  SectionSnapshot before = SectionSnapshot::All(data_);
  if (!data_->LoadFromFile(nullptr)) {
    before.Restore();
    return;
  }
  const SectionView setup = AccessSection<CUserDataSection>(data_, SectionAccess::kExisting);
  // Without a user data section there is no setup record to check, so the file is rejected without
  // a question.
  if (setup.IsNull()) {
    before.Restore();
    ShowMessage(fixed_text::kLoadCorrupted, MB_OK);
    return;
  }
  // Only an explicit Yes keeps a file whose setup record is not valid. No is the default button,
  // so pressing Enter restores the old sections.
  if (!IsValidSetupRecord(setup) &&
      ShowMessage(fixed_text::kLoadIncompatible, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) !=
          IDYES) {
    before.Restore();
    return;
  }
  // Reached only when the new data is kept; after a restore the pages still match the data.
  RefreshPages();
}

void CQuorinConfigSheet::SaveConfiguration() {
  if (data_) data_->SaveToFile();
}
