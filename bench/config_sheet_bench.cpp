// Opening the fixed-transducer configuration sheet, from the editor command to its first
// page on screen (offscreen platform): the property database read into its caches, the
// prepare step on a host data set, the sheet with its first page built and shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>

#include "config/quorin_hmi_data.h"
#include "plugins/fixed/fixed_configuration.h"
#include "plugins/fixed/property_database.h"
#include "plugins/fixed/ui/config_page.h"
#include "plugins/fixed/ui/config_sheet.h"

namespace {

// A page of the size of the Basic page: a dozen labelled edits and boxes.
class BenchPage : public CConfigPage {
 public:
  BenchPage(IQuorinHmiData* dataSet, QWidget* parent) : CConfigPage(dataSet, parent) {
    auto* form = new QFormLayout(this);
    for (int i = 0; i < 12; ++i) form->addRow(QString("Value %1").arg(i), new QLineEdit(this));
    form->addRow(new QCheckBox("Reverse", this));
  }
};

void BM_OpenConfigurationSheet(benchmark::State& state) {
  const std::filesystem::path database =
      std::filesystem::path(QUORIN_BIN_DIR) / kPropertyDatabaseFile;
  std::vector<ConfigPageSpec> pages;
  for (const char* title : {"Basic", "Flow", "Display", "Output", "Filter", "Advanced"}) {
    pages.push_back({0, title, ConfigPageCondition::kAlways,
                     [](IQuorinHmiData* d, QWidget* p) { return new BenchPage(d, p); }});
  }
  for (auto _ : state) {
    CQuorinHmiData data;
    CPropertyDatabase caches(database);  // a first opening in the process: read from the file
    PrepareConfiguration(&data, caches);
    CQuorinConfigSheet sheet(&data, pages, nullptr);
    sheet.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(sheet.Page(0));
    sheet.hide();
  }
}
BENCHMARK(BM_OpenConfigurationSheet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
