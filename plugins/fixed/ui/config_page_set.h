// The pages of the configuration sheet, in their order, and which of them an instrument
// gets: the PID control page needs firmware newer than 2006.1103, the set-point page the
// program's set-point feature.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/quorin_hmi_plugin.h"

class CConfigPage;
class QWidget;

enum class ConfigPageCondition {
  kAlways,
  kNewerThan20061103,
  kSetpointFeature,
};

inline constexpr std::uint32_t kPidPageFirmware = 0x07D6044F;  // 2006.1103

struct ConfigPageSpec {
  int dialogId = 0;
  std::string title;  // before translation
  ConfigPageCondition condition = ConfigPageCondition::kAlways;
  std::function<CConfigPage*(IQuorinHmiData* data, QWidget* parent)> create;
};

// The pages the plug-in offers, in sheet order.
std::vector<ConfigPageSpec>& ConfigPageCatalogue();
// The editor's own pages (fixed_pages.cpp), which the catalogue starts with.
std::vector<ConfigPageSpec> FixedConfigPages();

// The pages of `catalogue` an instrument with this firmware date (year << 16 | month-day)
// and set-point switch gets.
std::vector<ConfigPageSpec> SelectConfigPages(const std::vector<ConfigPageSpec>& catalogue,
                                              std::uint32_t firmware, bool setpointFeature);
