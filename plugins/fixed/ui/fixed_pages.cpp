// The configuration sheet's pages in their order.
#include "plugins/fixed/ui/config_page_advanced.h"
#include "plugins/fixed/ui/config_page_basic.h"
#include "plugins/fixed/ui/config_page_display.h"
#include "plugins/fixed/ui/config_page_filter.h"
#include "plugins/fixed/ui/config_page_flow.h"
#include "plugins/fixed/ui/config_page_output.h"
#include "plugins/fixed/ui/config_page_pid.h"
#include "plugins/fixed/ui/config_page_set.h"
#include "plugins/fixed/ui/config_page_setpoint.h"

namespace {

// Page must offer kDialogId and a constructor taking the data and the parent. The lambda only
// names the type, so building a spec creates no page; that happens when the function is called.
template <class Page>
ConfigPageSpec PageSpec(const char* title,
                        ConfigPageCondition condition = ConfigPageCondition::kAlways) {
  return {
      Page::kDialogId, title, condition,
      [](IQuorinHmiData* data, QWidget* parent) -> CConfigPage* { return new Page(data, parent); }};
}

}  // namespace

// Conditions are only recorded here, not tested: all the entries are returned whatever the
// instrument, and whoever uses the list has to drop those that do not apply. Reordering the
// entries changes the order of the pages.
std::vector<ConfigPageSpec> FixedConfigPages() {
  return {
      PageSpec<CQuorinConfigPageBasic>("Basic"),
      PageSpec<CQuorinConfigPageFlow>("Flow"),
      PageSpec<CQuorinConfigPageDisplay>("Display"),
      PageSpec<CQuorinConfigPageAnalogOut>("Output"),
      PageSpec<CQuorinConfigPageFilter>("Filter"),
      PageSpec<CQuorinConfigPagePidCtrl>("PID Control", ConfigPageCondition::kNewerThan20061103),
      PageSpec<CQuorinConfigPageAdvanced>("Advanced"),
      PageSpec<CQuorinConfigPageProgSetpoint>("Auto/Manual Setpoint",
                                              ConfigPageCondition::kSetpointFeature),
  };
}
