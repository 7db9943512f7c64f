// A configuration plug-in for the plug-in host tests, built several times with
// HMI_FAKE_KIND naming which editors it offers:
//   1 fixed      one editor with a wizard (the fixed-transducer plug-in's record)
//   2 xmledit    the advanced editor, no wizard, no wizard export
//   3 pair       two editors, the first with a wizard
//   4 noconfig   an info export only (the host skips it)
//   5 old        one editor (the library carries an old version record)
//   6 unversioned one editor with a wizard (the library carries no version record)
// Its editor and wizard accept at once and leave their mark in section 9 of the data set:
// the editor's identifier, then 'C' or 'W'.
#include <cstdint>
#include <cstring>

#include "config/quorin_hmi_plugin.h"

#ifndef HMI_FAKE_KIND
#error "HMI_FAKE_KIND must name the plug-in to build"
#endif

namespace {

constexpr std::int32_t kInvalidArg = static_cast<std::int32_t>(0x80070057);
constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005);

#if HMI_FAKE_KIND == 1
constexpr HmiPluginInfo kEditors[] = {
    {"Fixed Transducer Configuration", "Fixed transducer set-up", "Fixed Transducer",
     platform::MakeGuid("{DEAAE92E-292B-477D-AFF6-FF9050BA49D9}")}};
#elif HMI_FAKE_KIND == 2
constexpr HmiPluginInfo kEditors[] = {{"Direct Module File Editor (Advanced)",
                                       "Every section, unchecked", nullptr, kDirectFileEditorId}};
#elif HMI_FAKE_KIND == 3
constexpr HmiPluginInfo kEditors[] = {
    {"Pair Editor A", "First of two", "Pair Wizard A",
     platform::MakeGuid("{0A0A0A0A-0000-4000-8000-00000000000A}")},
    {"Pair Editor B", "Second of two", "",
     platform::MakeGuid("{0B0B0B0B-0000-4000-8000-00000000000B}")}};
#elif HMI_FAKE_KIND == 4
constexpr HmiPluginInfo kEditors[] = {
    {"No Config Export", "Cannot run", nullptr,
     platform::MakeGuid("{04040404-0000-4000-8000-000000000004}")}};
#elif HMI_FAKE_KIND == 5
constexpr HmiPluginInfo kEditors[] = {
    {"Old Editor", "Built too early", nullptr,
     platform::MakeGuid("{05050505-0000-4000-8000-000000000005}")}};
#elif HMI_FAKE_KIND == 6
constexpr HmiPluginInfo kEditors[] = {
    {"Unversioned Editor", "No version record", "Unversioned Wizard",
     platform::MakeGuid("{06060606-0000-4000-8000-000000000006}")}};
#else
#error "unknown HMI_FAKE_KIND"
#endif

constexpr std::int32_t kEditorCount =
    static_cast<std::int32_t>(sizeof kEditors / sizeof kEditors[0]);

#if HMI_FAKE_KIND != 4
std::int32_t Run(std::int32_t reserved, IQuorinHmiData* data, char mark) {
  if (reserved != 0 || data == nullptr) return kInvalidArg;
  FlashFileRecord* section = data->CreateSection(9, 256, 1);
  if (section == nullptr || section->BufferSize() < 8 + 17) return kFail;
  // The identifier in its file form: the first three fields little-endian.
  const GUID& id = kEditors[0].id;
  std::uint8_t* payload = section->Data() + 8;
  for (int i = 0; i < 4; ++i) payload[i] = static_cast<std::uint8_t>(id.Data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) payload[4 + i] = static_cast<std::uint8_t>(id.Data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) payload[6 + i] = static_cast<std::uint8_t>(id.Data3 >> (8 * i));
  std::memcpy(payload + 8, id.Data4, 8);
  payload[16] = static_cast<std::uint8_t>(mark);
  data->SetSection(section, SectionCheck::kRecompute);
  return 0;
}
#endif

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t QuorinHmiGetInfo(
    std::int32_t index, HmiPluginInfo* info) {
  if (info == nullptr) return kInvalidArg;
  if (index < 0 || index >= kEditorCount) return 1;
  *info = kEditors[index];
  return 0;
}

#if HMI_FAKE_KIND != 4
extern "C" __attribute__((visibility("default"))) std::int32_t QuorinHmiConfig(
    std::int32_t reserved, HmiParentWindow, IQuorinHmiData* data) {
  return Run(reserved, data, 'C');
}
#endif

#if HMI_FAKE_KIND == 1 || HMI_FAKE_KIND == 3 || HMI_FAKE_KIND == 6
extern "C" __attribute__((visibility("default"))) std::int32_t QuorinHmiWizard(
    std::int32_t reserved, HmiParentWindow, IQuorinHmiData* data) {
  return Run(reserved, data, 'W');
}
#endif
