// CQuorinConfigSheet: the fixed-transducer configuration editor, one modal sheet of pages
// over the host's data set, with OK and Cancel and two buttons of its own that load and
// save whole configurations through the host.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "config/quorin_hmi_plugin.h"
#include "plugins/fixed/ui/config_page_set.h"

class CConfigPage;
class QTabWidget;
class QPushButton;

inline constexpr int kLoadButtonId = 1001;
inline constexpr int kSaveButtonId = 1002;

class CQuorinConfigSheet : public QDialog {
  Q_OBJECT

 public:
  // OK is taken only when `acceptCheck` (when given) agrees after every page applied.
  CQuorinConfigSheet(IQuorinHmiData* dataSet, std::vector<ConfigPageSpec> pages, QWidget* owner,
                     std::function<bool()> acceptCheck = {});
  ~CQuorinConfigSheet() override;

  // Runs the sheet modally: 1 when the operator pressed OK, 0 otherwise.
  int Run();

  // Shows the sections again on every page that exists.
  void RefreshPages();
  // The Load... and Save... commands.
  void LoadConfiguration();
  void SaveConfiguration();

  int PageCount() const;
  // The page at `index`, null while it was never shown.
  CConfigPage* Page(int index) const;
  int CurrentPage() const;
  // Asks the current page, then shows page `index` (false when the current page refused).
  bool SetCurrentPage(int index);
  QTabWidget* Tabs() const { return tabs_; }

 public slots:
  void accept() override;

 private:
  void OnTabChanged(int index);
  CConfigPage* EnsurePage(int index);

  IQuorinHmiData* data_;
  std::vector<ConfigPageSpec> specs_;
  std::vector<CConfigPage*> pages_;
  std::function<bool()> acceptCheck_;
  QTabWidget* tabs_ = nullptr;
  int current_ = -1;
  bool switching_ = false;
};
