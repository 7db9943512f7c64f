/*
 * Loads filter presets from small XML files written for each case and from the file beside the
 * test binary. Helpers build one preset element, wrap it into a document and save it under the
 * expected file name. A load replaces the caller's list as a whole, or throws std::runtime_error
 * and leaves the list as it was. The sentinel preset that fills the list beforehand makes both
 * outcomes visible.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "plugins/fixed/filter_presets.h"

namespace {

namespace fs = std::filesystem;

// The parameters cover just the fields that the failure cases spoil; the rest hold fixed, distinct
// numbers, so that two swapped fields would show up.
std::string Preset(const std::string& name, const std::string& timeDomain = "1",
                   const std::string& damping = "2.5", bool withMinHysteresis = true) {
  return "<p><name>" + name + "</name><timeDomain>" + timeDomain +
         "</timeDomain><badData>2</badData><preFilter>30</preFilter><damping>" + damping +
         "</damping><sensitivity>6</sensitivity><hysterysis>4</hysterysis>" +
         (withMinHysteresis ? "<minHysterysis>150</minHysterysis>" : "") + "</p>";
}

// In a folder of this process's own: the test cases run as parallel processes.
fs::path File(const std::string& text) {
  const fs::path dir = fs::path(testing::TempDir()) / ("presets-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "QuorinConfigFixed.xml";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // path is handed out.
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

std::string Document(const std::string& presets) {
  // The presets begin on the fourth line of the file, which the line number in a parse error
  // relies on.
  return "<?xml version=\"1.0\"?>\n<QuorinDefaults>\n<FilterDefaults>\n" + presets +
         "\n</FilterDefaults>\n</QuorinDefaults>\n";
}

// No preset built here holds these values, so a leftover entry cannot be taken for a loaded one.
const FilterPreset kUntouched{"untouched", 9, 9, 9, 9.0, 9, 9, 9};

// The message of a failed load; the list must not have changed.
std::string Failure(const std::string& text) {
  std::vector<FilterPreset> presets{kUntouched};
  try {
    LoadFilterPresets(presets, File(text));
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets.front().Name, "untouched");
    return error.what();
  }
  // Reached only if the load went through. The empty string returned next makes the caller's
  // search for a message fail as well.
  ADD_FAILURE() << "loaded " << text;
  return {};
}

}  // namespace

TEST(FilterPresets, ReadsEveryPresetInDocumentOrder) {
  // Zero presets is a valid document and must empty the list, sentinel included. With two, both
  // carry the same name, and neither may replace the other.
  for (std::size_t count : {0u, 1u, 2u}) {
    std::string presets;
    for (std::size_t i = 0; i < count; ++i) presets += Preset("Same name", i == 0 ? " 1 " : "0");
    std::vector<FilterPreset> loaded{kUntouched};
    // The remark is a sibling node of the presets and must not be counted as one.
    LoadFilterPresets(loaded, File(Document("<!-- a remark -->" + presets)));
    ASSERT_EQ(loaded.size(), count);
    if (count == 0) continue;
    EXPECT_EQ(loaded[0].Name, "Same name");
    EXPECT_EQ(loaded[0].TimeDomain, 1);  // blanks around a number are allowed
    EXPECT_EQ(loaded[0].BadData, 2);
    EXPECT_EQ(loaded[0].PreFilter, 30);
    EXPECT_DOUBLE_EQ(loaded[0].Damping, 2.5);
    EXPECT_EQ(loaded[0].Sensitivity, 6);
    EXPECT_EQ(loaded[0].Hysteresis, 4);
    EXPECT_EQ(loaded[0].MinHysteresis, 150);
    if (count == 2) {
      EXPECT_EQ(loaded[1].TimeDomain, 0);
    }
  }
}

TEST(FilterPresets, FailuresAreClearAndLeaveTheListAlone) {
  EXPECT_NE(Failure(Document(Preset("A")).substr(0, 60)).find("QuorinConfigFixed.xml(4)"),
            std::string::npos);
  EXPECT_NE(Failure("<QuorinDefaults></QuorinDefaults>")
                .find("No such node (QuorinDefaults.FilterDefaults)"),
            std::string::npos);
  EXPECT_NE(Failure(Document(Preset("A", "1", "2.5", false))).find("No such node (minHysterysis)"),
            std::string::npos);
  // A fraction is refused for an integer field, not cut down to 1.
  EXPECT_NE(Failure(Document(Preset("A", "1.5"))).find("conversion of data to type \"int\""),
            std::string::npos);
  EXPECT_NE(Failure(Document(Preset("A", "1", "fast"))).find("\"double\""), std::string::npos);
  EXPECT_NE(Failure(Document(Preset("A", ""))).find("timeDomain"), std::string::npos);

  std::vector<FilterPreset> presets{kUntouched};
  EXPECT_THROW(LoadFilterPresets(presets, fs::path(testing::TempDir()) / "missing.xml"),
               std::runtime_error);
  EXPECT_EQ(presets.size(), 1u);
}

TEST(FilterPresets, ShippedFileLoads) {
  std::vector<FilterPreset> presets;
  LoadFilterPresets(presets, fs::path(QUORIN_TEST_BIN_DIR) / kFilterPresetFile);
  ASSERT_FALSE(presets.empty());
  EXPECT_EQ(presets.front().Name, "Standard");
  // The first shipped preset agrees with the default member value of the struct, so the two have
  // to be changed together.
  EXPECT_EQ(presets.front().PreFilter, FilterPreset{}.PreFilter);
}
