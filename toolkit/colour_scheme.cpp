#include "toolkit/colour_scheme.h"

#include <atomic>

#include "toolkit/string_lookup.h"

namespace {

constexpr std::uint32_t kRecordSize = sizeof(ChartColourTable);
static_assert(kRecordSize == 56);

constexpr ChartColourTable WithBackground(ChartColourTable record, COLORREF background) {
  record[chart_colour::kBackground] = background;
  return record;
}

// Words 1 to 13: text, background, title text, axis text, grid, channels 0 to 7.
constexpr ChartColourTable kDataNormal = {kRecordSize, 0xFFFFFF, 0x000000, 0x80FF80, 0xFFFFFF,
                                          0x808080,    0x0080FF, 0x00FF80, 0xFFFFFF};
constexpr ChartColourTable kHistNormal = {kRecordSize, 0xFFFFFF, 0x000000, 0x80FF80,
                                          0xFFFFFF,    0x808080, 0xFFFFFF, 0x00FF00};
constexpr ChartColourTable kPidNormal = {kRecordSize, 0xFFFFFF, 0x000000, 0x80FF80, 0xFFFFFF,
                                         0x808080,    0x0000FF, 0xFFFFFF, 0x00FF00, 0x006080,
                                         0x806080,    0xFF6080, 0x00FFFF};
constexpr ChartColourTable kDataWhite = {kRecordSize, 0x000000, 0xFFFFFF, 0x004020,
                                         0x404040,    0x808080, 0x002080, 0x802000};
constexpr ChartColourTable kHistWhite = {kRecordSize, 0x000000, 0xFFFFFF, 0x004020,
                                         0x404040,    0x808080, 0x000000, 0x00FF00};

constexpr COLORREF kBlueBackground = 0x4C4533;
constexpr COLORREF kSilverBackground = 0x626361;
constexpr ChartColourTable kDataBlue = WithBackground(kDataNormal, kBlueBackground);
constexpr ChartColourTable kHistBlue = WithBackground(kHistNormal, kBlueBackground);
constexpr ChartColourTable kPidBlue = WithBackground(kPidNormal, kBlueBackground);
constexpr ChartColourTable kDataSilver = WithBackground(kDataNormal, kSilverBackground);
constexpr ChartColourTable kHistSilver = WithBackground(kHistNormal, kSilverBackground);
constexpr ChartColourTable kPidSilver = WithBackground(kPidNormal, kSilverBackground);

struct SchemeEntry {
  const char* chartName;  // null ends the table; its record is the default
  const ChartColourTable* colours;
};

constexpr SchemeEntry kNormal[] = {
    {"Graph_HistData", &kHistNormal}, {"Graph_PidData", &kPidNormal}, {nullptr, &kDataNormal}};
constexpr SchemeEntry kWhite[] = {
    {"Graph_HistData", &kHistWhite}, {"Graph_PidData", &kPidNormal}, {nullptr, &kDataWhite}};
constexpr SchemeEntry kBlue[] = {
    {"Graph_HistData", &kHistBlue}, {"Graph_PidData", &kPidBlue}, {nullptr, &kDataBlue}};
constexpr SchemeEntry kSilver[] = {
    {"Graph_HistData", &kHistSilver}, {"Graph_PidData", &kPidSilver}, {nullptr, &kDataSilver}};

std::atomic<ColourScheme> g_scheme{ColourScheme::Normal};

const SchemeEntry* SchemeTable(ColourScheme scheme) {
  switch (scheme) {
    case ColourScheme::White: return kWhite;
    case ColourScheme::Blue: return kBlue;
    case ColourScheme::Silver: return kSilver;
    case ColourScheme::Normal: break;
  }
  return kNormal;
}

}  // namespace

ColourScheme SelectColourScheme() {
  const std::string name = LoadText(4);
  ColourScheme scheme = ColourScheme::Normal;
  if (name == "White") {
    scheme = ColourScheme::White;
  } else if (name == "Blue") {
    scheme = ColourScheme::Blue;
  } else if (name == "Silver") {
    scheme = ColourScheme::Silver;
  }
  SetColourScheme(scheme);
  return scheme;
}

void SetColourScheme(ColourScheme scheme) { g_scheme.store(scheme); }

ColourScheme GetColourScheme() { return g_scheme.load(); }

const ChartColourTable& GetChartColours(std::string_view chartName) {
  const SchemeEntry* entry = SchemeTable(GetColourScheme());
  for (; entry->chartName != nullptr; ++entry) {
    if (chartName == entry->chartName) break;
  }
  return *entry->colours;
}
