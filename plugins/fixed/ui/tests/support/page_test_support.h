// The pages' tests share: a prepared data set over a property database with one
// catalogued transducer and one fluid, a prompt service that records every box, the page
// opened as the sheet opens it, and the section bytes read back.
#pragma once

#include <sqlite3.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/tests/support/test_artifacts.h"
#include "plugins/fixed/engineering_units.h"
#include "plugins/fixed/fixed_configuration.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/tests/support/fake_hmi_data.h"
#include "support/sheet_test_support.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/ui/dialog_controls.h"

namespace page_test {

namespace fs = std::filesystem;

// The shipped tables with one catalogued transducer (1000: V mount, spacing 1.0 in, pipe
// 0.5 in) and one fluid (1000: water).
inline fs::path CatalogueDatabase() {
  // One file per test process: the cases of a program run side by side.
  const fs::path file = fs::path(testing::TempDir()) /
                        ("config_pages_catalogue_" + std::to_string(::getpid()) + ".db");
  fs::remove(file);
  auto read = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const fs::path tests = fs::path(QUORIN_SOURCE_DIR) / "plugins/fixed/tests/data";
  const std::string sql = read(tests / "unchecked_schema.sql") + read(tests / "good_catalogue.sql");
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  return file;
}

inline float F32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  float value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
inline std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
inline std::uint16_t U16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

class ConfigPages : public testing::Test {
 protected:
  ConfigPages() : promptScope_(prompt_) {
    InstallFixedStrings();
    previousMass_ = SetMassUnitSwitch([] { return true; });
    // Read once into the process's caches; the file is not needed after that.
    static const bool loaded = [] {
      const fs::path database = CatalogueDatabase();
      ProcessPropertyDatabase().UseFile(database);
      ProcessPropertyDatabase().EnsureLoaded();
      fs::remove(database);
      return true;
    }();
    (void)loaded;
    PrepareConfiguration(&data_);
  }
  ~ConfigPages() override { SetMassUnitSwitch(previousMass_); }

  template <class Page>
  Page& Open() {
    auto* page = new Page(&data_, &window_);
    window_.resize(420, 480);
    page->resize(420, 480);
    page->InitPage();
    page->OnSetActive();
    ShowActive(window_);
    return *page;
  }

  QLineEdit* Edit(QWidget& page, int id) { return FindControlAs<QLineEdit>(&page, id); }
  QComboBox* Combo(QWidget& page, int id) { return FindControlAs<QComboBox>(&page, id); }
  void Type(QWidget& page, int id, const char* text) { Edit(page, id)->setText(text); }
  // The texts of the unit labels in the page's order.
  QStringList UnitTexts(QWidget& page, const QStringList& of) {
    QStringList texts;
    for (QLabel* label : page.findChildren<QLabel*>())
      if (of.contains(label->text())) texts << label->text();
    return texts;
  }
  // At the size the page asks for, as the sheet gives it.
  void Picture(QWidget& page, const char* name) {
    page.resize(page.sizeHint().expandedTo(page.size()));
    page.grab().save(QString::fromStdString(TestArtifactPath(name).string()));
  }

  FakeHmiData data_;
  QWidget window_;
  std::shared_ptr<ScriptedPrompt> prompt_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope promptScope_;
  MassUnitSwitch previousMass_;
};

}  // namespace page_test

using page_test::ConfigPages;
using page_test::F32;
using page_test::U16;
using page_test::U32;
