// Translation: loading a language folder of 5000 entries over 6 modules' files, and
// translating one dialog of 50 controls (labels, buttons, combo boxes) when it is shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "util/intl_language_file.h"
#include "util/intl_util.h"
#include "util/ui/dialog_translator.h"

namespace {

constexpr int kModules = 6;
constexpr int kEntries = 5000;
const char* const kModuleNames[kModules] = {"quorinlink",       "quorinhmiryk", "quorinloaderutil",
                                            "quorinhmixmledit", "zmutildll",    "dovrel"};

// A language folder as translators deliver it, written once per process.
const std::filesystem::path& LanguageRoot() {
  // The lambda runs on the first call only, so the files are written once and later calls return
  // the same path. The process id in the name keeps runs at the same time out of each other's
  // folder.
  static const std::filesystem::path root = [] {
    auto folder = std::filesystem::temp_directory_path() /
                  ("quorin-translation-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Languages" / "German");
    for (int m = 0; m < kModules; ++m) {
      std::ofstream po(folder / "Languages" / "German" / (std::string(kModuleNames[m]) + ".po"));
      po << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
      // Entries are dealt out in turn: file m holds the numbers with i % 6 == m, so the first
      // file, quorinlink, gets 0, 6, 12 up to 4998, which is 834 entries. The dialog benchmark
      // draws its texts from that series.
      for (int i = m; i < kEntries; i += kModules) {
        po << "#: dialog.cpp:" << i << "\n";
        if (i % 5 == 0) po << "#. {IDS_TEXT_" << i << " = " << (1000 + i) << "}\n";
        // BM_TranslateDialog builds the same msgid with QString, so both wordings must change
        // together.
        po << "msgid \"Label " << i << " of the dialog\"\nmsgstr \"Beschriftung " << i
           << " des Dialogs\"\n\n";
      }
    }
    return folder;
  }();
  return root;
}

void BM_LoadLanguageFolder(benchmark::State& state) {
  const auto& root = LanguageRoot();
  for (auto _ : state) {
    CIntlLanguageFilePo data("quorinlink", root);
    benchmark::DoNotOptimize(data.Load("Languages/German"));
  }
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_LoadLanguageFolder)->Unit(benchmark::kMillisecond);

void BM_TranslateDialog(benchmark::State& state) {
  // QApplication refers to argc and argv for its whole life and a process may have only one, while
  // the library can call this function several times to settle on an iteration count. Hence the
  // statics.
  static int argc = 1;
  static char name[] = "translation_bench";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication application(argc, argv);

  IntlState intl(LanguageRoot());
  intl.SelectLanguage(0x0407, "quorinlink");
  CDialogTranslator translator(intl);
  // 50 controls: 30 labels, 10 buttons, 10 combo boxes of 5 items; every text has a
  // translation, so each pass looks up and replaces every one.
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  std::vector<std::pair<QLabel*, QString>> labels;
  std::vector<std::pair<QPushButton*, QString>> buttons;
  std::vector<QComboBox*> combos;
  // Texts of the program's own file (every sixth entry) that are found by text.
  int n = 0;
  // Yields 6, 12, 18, 24, 36 and so on: 30 is left out because multiples of 5 carry an IDS comment
  // in the file. The 91 texts drawn below end at 678, well inside the 5000 entries.
  auto nextText = [&n] {
    do n += kModules;
    while (n % 5 == 0);
    return QString("Label %1 of the dialog").arg(n);
  };
  for (int i = 0; i < 30; ++i) labels.emplace_back(new QLabel(&dialog), nextText());
  for (int i = 0; i < 10; ++i) buttons.emplace_back(new QPushButton(&dialog), nextText());
  std::vector<QString> items;
  for (int i = 0; i < 50; ++i) items.push_back(nextText());
  const QString title = nextText();
  for (int i = 0; i < 10; ++i) combos.push_back(new QComboBox(&dialog));
  for (auto& [label, text] : labels) layout->addWidget(label);
  for (auto& [button, text] : buttons) layout->addWidget(button);
  for (QComboBox* combo : combos) layout->addWidget(combo);
  auto reset = [&] {
    dialog.setWindowTitle(title);
    for (auto& [label, text] : labels) label->setText(text);
    for (auto& [button, text] : buttons) button->setText(text);
    std::size_t item = 0;
    for (QComboBox* combo : combos) {
      combo->clear();
      for (int k = 0; k < 5; ++k) combo->addItem(items[item++]);
    }
  };
  for (auto _ : state) {
    // Without the reset a second pass would look up German texts, which no msgid matches, and
    // would measure misses.
    state.PauseTiming();
    reset();
    state.ResumeTiming();
    translator.TranslateDialog(&dialog);
  }
  // A translated label begins with "Beschriftung", so one that still starts with "Label" means the
  // loop timed failed lookups.
  if (labels.front().first->text().startsWith("Label"))
    state.SkipWithError("nothing was translated");
}
BENCHMARK(BM_TranslateDialog)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // If a filter ran neither benchmark, LanguageRoot() creates the folder here just to have it
  // removed.
  std::filesystem::remove_all(LanguageRoot(), ignored);
  return 0;
}
