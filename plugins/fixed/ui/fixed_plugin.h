// The fixed-transducer plug-in's contract with its host, behind the library's exports
// (quorin_hmi_ryk.cpp): the editor it offers, and the configuration editor run modally
// on the host's data set. Nothing thrown inside leaves these functions.
#pragma once

#include <cstdint>
#include <functional>

#include "config/quorin_hmi_plugin.h"

inline constexpr const char* kFixedPluginName = "Fixed Transducer Configuration";
inline constexpr const char* kFixedPluginDescription = "Blah blah....";
inline constexpr const char* kFixedWizardName = "Fixed Transducer";

class QWidget;

// Runs the set-up wizard modally over its owner: 1 when the operator finished it.
using FixedWizardRunner = std::function<int(IQuorinHmiData* data, QWidget* owner)>;
// The plug-in's set-up wizard; empty while it has none (the record names no wizard then).
FixedWizardRunner& FixedSetupWizard();

// E_INVALIDARG for a null info (whatever the index); 1 for an index other than 0 (the
// record untouched); 0 with the record filled for index 0.
std::int32_t FixedPluginGetInfo(std::int32_t index, HmiPluginInfo* info);

// E_INVALIDARG at once for reserved other than 0 or a null data set. Otherwise prepares
// the data set, runs the configuration sheet and derives the instrument's values: 0 when
// the operator pressed OK, 1 when cancelled, E_FAIL after a failure was shown. A cancel
// or a failure gives the host back its sections as it handed them over.
std::int32_t FixedPluginConfig(std::int32_t reserved, HmiParentWindow parent, IQuorinHmiData* data);

// The same contract with the set-up wizard in place of the sheet (Finish derives);
// E_NOTIMPL while the plug-in has no wizard.
std::int32_t FixedPluginWizard(std::int32_t reserved, HmiParentWindow parent, IQuorinHmiData* data);

// The plug-in's message boxes go to the installed prompt service; a module loaded into a
// program gets a message-box service of its own the first time it shows an editor.
void EnsureFixedPromptService();
