// The exports of the plug-in QuorinHmiXmlEdit.so: its one editor, the direct configuration
// editor, and no set-up wizard.
#include <QWidget>

#include "config/hmi_section.h"
#include "config/quorin_hmi_plugin.h"
#include "platform/hresult.h"
#include "plugins/xmledit/ui/dlg_xml_edit.h"
#include "toolkit/ui/dialog_controls.h"

namespace {

const HmiPluginInfo kEditorInfo = {"Direct Module File Editor (Advanced)", "Blah blah....", nullptr,
                                   kDirectFileEditorId};

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t QuorinHmiGetInfo(
    std::int32_t index, HmiPluginInfo* info) {
  if (!info) return E_INVALIDARG;
  if (index != 0) return 1;
  *info = kEditorInfo;
  return 0;
}

extern "C" __attribute__((visibility("default"))) std::int32_t QuorinHmiConfig(
    std::int32_t reserved, HmiParentWindow parent, IQuorinHmiData* data) {
  if (reserved != 0 || !data) return E_INVALIDARG;
  CDlgXmlEdit dialog(data, static_cast<QWidget*>(parent));
  if (dialog.exec() != kIdOk) return 1;
  // The sections the program's own pages rely on exist after an accepted edit.
  CSysParamSection(data).Access(SectionAccess::kCreate);
  CSysConfigSection(data).Access(SectionAccess::kCreate);
  CSysAuxCfgSection(data).Access(SectionAccess::kCreate);
  return 0;
}
