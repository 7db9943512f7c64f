#include "plugins/fixed/ui/fixed_plugin.h"

#include <QWidget>
#include <functional>
#include <memory>

#include "plugins/fixed/fixed_configuration.h"
#include "plugins/fixed/fixed_host.h"
#include "plugins/fixed/fixed_messages.h"
#include "plugins/fixed/fixed_sections.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/ui/config_page_set.h"
#include "plugins/fixed/ui/config_sheet.h"
#include "plugins/fixed/ui/wizard_sheet.h"
#include "toolkit/ui/message_box.h"

namespace {

std::uint32_t FirmwareDate(IQuorinHmiData* data) {
  const UnitInfo* unit = data->GetUnitInfo();
  return unit ? unit->FirmwareDate() : 0;
}

// OK is taken only with a geometry the flow constants can be computed from.
bool GeometryAccepted(IQuorinHmiData* data) {
  if (CanDeriveConfiguration(data)) return true;
  ShowMessage(fixed_text::kGeometryIncomplete, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

}  // namespace

void EnsureFixedPromptService() {
  std::shared_ptr<IPromptService> previous =
      SetPromptService(std::make_shared<MessageBoxPromptService>());
  if (previous) SetPromptService(std::move(previous));
}

std::int32_t FixedPluginGetInfo(std::int32_t index, HmiPluginInfo* info) {
  if (!info) return E_INVALIDARG;
  if (index != 0) return 1;
  // The wizard is named only when there is one to run.
  *info = HmiPluginInfo{kFixedPluginName, kFixedPluginDescription,
                        FixedSetupWizard() ? kFixedWizardName : nullptr, kFixedPluginId};
  return 0;
}

namespace {

// The steps every editing export takes around its modal editor (`run`: 1 when the
// operator accepted): prepare, run, derive after acceptance; the host's sections come back
// as handed over after a cancel or a failure, which is shown.
std::int32_t RunEditor(IQuorinHmiData* data, const std::function<int()>& run) {
  try {
    EnsureFixedPromptService();
    SectionSnapshot handedOver = SectionSnapshot::All(data);
    try {
      PrepareConfiguration(data);
      if (run() == 1) {
        DeriveConfiguration(data);
        return 0;
      }
      handedOver.Restore();
      return 1;
    } catch (...) {
      handedOver.Restore();
      throw;
    }
  } catch (const std::exception& error) {
    try {
      ShowTextMessage(FixedExceptionText(error), MB_OK);
    } catch (...) {
    }
    return E_FAIL;
  } catch (...) {
    try {
      ShowMessage(fixed_text::kUnexpectedError, MB_OK);
    } catch (...) {
    }
    return E_FAIL;
  }
}

}  // namespace

FixedWizardRunner& FixedSetupWizard() {
  static FixedWizardRunner runner = RunFixedWizard;
  return runner;
}

std::int32_t FixedPluginConfig(std::int32_t reserved, HmiParentWindow parent,
                               IQuorinHmiData* data) {
  if (reserved != 0 || !data) return E_INVALIDARG;
  return RunEditor(data, [data, parent] {
    const bool setpointFeature = HostFeatures().setpointFeature != 0;
    CQuorinConfigSheet sheet(
        data, SelectConfigPages(ConfigPageCatalogue(), FirmwareDate(data), setpointFeature),
        static_cast<QWidget*>(parent), [data] { return GeometryAccepted(data); });
    return sheet.Run();
  });
}

std::int32_t FixedPluginWizard(std::int32_t reserved, HmiParentWindow parent,
                               IQuorinHmiData* data) {
  if (reserved != 0 || !data) return E_INVALIDARG;
  const FixedWizardRunner runner = FixedSetupWizard();
  if (!runner) return E_NOTIMPL;
  return RunEditor(data,
                   [&runner, data, parent] { return runner(data, static_cast<QWidget*>(parent)); });
}
