/*
 * Builds the page catalogue once, on first use, and copies from it, in unchanged order, the pages
 * that suit an instrument.
 */
#include "plugins/fixed/ui/config_page_set.h"

std::vector<ConfigPageSpec>& ConfigPageCatalogue() {
  static std::vector<ConfigPageSpec> catalogue = FixedConfigPages();
  return catalogue;
}

std::vector<ConfigPageSpec> SelectConfigPages(const std::vector<ConfigPageSpec>& catalogue,
                                              std::uint32_t firmware, bool setpointFeature) {
  std::vector<ConfigPageSpec> pages;
  for (const ConfigPageSpec& spec : catalogue) {
    // The year is in the high half, so dates compare as plain integers; 2006.1103 itself is left
    // out.
    if (spec.condition == ConfigPageCondition::kNewerThan20061103 && firmware <= kPidPageFirmware)
      continue;
    if (spec.condition == ConfigPageCondition::kSetpointFeature && !setpointFeature) continue;
    pages.push_back(spec);
  }
  return pages;
}
