// The snapshot panels against the simulator: frozen data saved with a comment and loaded
// back through the load panel equals what was saved; two saves in one second keep both;
// an independent reader (python3-olefile) reads the saved streams; the loaded snapshot
// stays on screen while the worker waits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "comm/target_data_mgr.h"
#include "config/target_snapshot_data.h"
#include "sim/testing/connected_instrument.h"
#include "support/view_test_support.h"
#include "toolkit/id_exception.h"
#include "toolkit/sys_settings.h"
#include "toolkit/ui/dialog_controls.h"
#include "views/ctrl_panel_load.h"
#include "views/ctrl_panel_save.h"
#include "views/data_snapshot_writer.h"
#include "views/graph_a2d_data.h"

namespace {

namespace fs = std::filesystem;

// The names of the streams an independent reader finds in a compound file.
std::string OleStreams(const fs::path& file) {
  const fs::path out = file.string() + ".streams";
  const std::string command =
      "/usr/bin/python3 -c \"import sys, olefile; "
      "o = olefile.OleFileIO(sys.argv[1]); "
      "print(' '.join(sorted('/'.join(e) for e in o.listdir())))\" '" +
      file.string() + "' > '" + out.string() + "'";
  if (std::system(command.c_str()) != 0) return "python3-olefile failed";
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  return line;
}

struct Saved {
  UnitInfo unit;
  A2dCapture a2d;
  HistorySnapshot history;
};

Saved Current(CTargetDataMgr& data) {
  TargetSnapshotData source(data);
  return {source.SnapshotUnitInfo(), source.SnapshotA2d(), source.SnapshotHistory(5000)};
}

TEST(SnapshotPanelsTest, SaveThenLoadShowsWhatWasSaved) {
  ConnectedInstrument instrument(43);
  CTargetDataMgr& data = instrument.Data();
  const fs::path folder =
      fs::temp_directory_path() / ("quorin_snapshots_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  CSysSettings& settings = GetSysSettings();
  settings.snapshotDir = folder.string();
  settings.snapshotShowOnlyWithCtrlKey = 0;  // the comment dialog comes up

  ASSERT_TRUE(instrument.ConnectAndReadFiles());
  CGraphA2dData graph;  // an A/D chart on screen, so that waveforms are polled
  graph.show();
  graph.OnAppStartup();
  ASSERT_TRUE(instrument.DrainUntil(
      [&] { return data.GetA2dData().count > 0 && data.GetHistData(0).fillCount > 20; }));

  CCtrlPanelSave save;
  save.show();
  auto* freeze = FindControlAs<QCheckBox>(&save, CCtrlPanelSave::kIdFreeze);
  freeze->click();
  EXPECT_TRUE(data.IsHeld());
  const Saved saved = Current(data);

  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<CDataSaveComments*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "no comment dialog";
    FindControlAs<QPlainTextEdit>(dialog, CDataSaveComments::kIdComment)
        ->setPlainText("pump 3 surging");
    dialog->accept();
  });
  const std::string first = save.SaveDataSnapshot();
  settings.snapshotShowOnlyWithCtrlKey = 1;  // a folder is stored: the next save asks nothing
  const std::string second = save.SaveDataSnapshot();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
  const std::string streams = OleStreams(first);
  for (const char* name :
       {"A2dData", "Description", "HistData", "SystemID", "QuorinFile_0 ", "QuorinFile_15"})
    EXPECT_NE(streams.find(name), std::string::npos) << name << " in " << streams;

  // Hiding the panel unfreezes: live data moves on.
  save.hide();
  EXPECT_FALSE(data.IsHeld());
  ASSERT_TRUE(instrument.DrainUntil(
      [&] { return data.GetHistData(0).fillCount > saved.history.fillCount + 5; }));

  CCtrlPanelLoad load;
  load.show();
  load.RefreshSnapshotList(folder.string());
  ASSERT_EQ(load.Paths().size(), 2u);
  auto* list = FindControlAs<QTreeWidget>(&load, CCtrlPanelLoad::kIdList);
  const int firstRow = load.Paths()[0] == first ? 0 : 1;
  EXPECT_EQ(list->topLevelItem(firstRow)->text(1).toStdString(), "pump 3 surging");
  EXPECT_EQ(list->topLevelItem(1 - firstRow)->text(1).toStdString(), "");
  FindControlAs<QCheckBox>(&load, CCtrlPanelLoad::kIdShowSelected)->click();
  EXPECT_EQ(load.LoadCount(), 0);  // nothing selected yet
  list->setCurrentItem(list->topLevelItem(firstRow));
  EXPECT_EQ(load.LoadCount(), 1);
  list->update();  // a repaint loads nothing
  QApplication::processEvents();
  EXPECT_EQ(load.LoadCount(), 1);
  EXPECT_TRUE(IsSnapshotShown());

  // What the worker still delivers lands before the check: nothing live comes over it.
  instrument.DrainUntil([] { return false; }, std::chrono::milliseconds(400));
  const Saved loaded = Current(data);
  EXPECT_EQ(loaded.unit.Bytes()[17], saved.unit.Bytes()[17]);
  EXPECT_TRUE(std::equal(loaded.unit.Bytes().begin(), loaded.unit.Bytes().end(),
                         saved.unit.Bytes().begin()));
  EXPECT_EQ(loaded.a2d.upstream, saved.a2d.upstream);
  EXPECT_EQ(loaded.a2d.downstream, saved.a2d.downstream);
  EXPECT_EQ(loaded.a2d.clockCode, saved.a2d.clockCode);
  EXPECT_EQ(loaded.a2d.captureStart, saved.a2d.captureStart);
  EXPECT_EQ(loaded.history.values, saved.history.values);

  // Hiding the panel returns to live data.
  load.hide();
  EXPECT_FALSE(IsSnapshotShown());
  EXPECT_TRUE(instrument.DrainUntil([&] {
    return data.GetHistData(0).fillCount > static_cast<int>(saved.history.values.size()) + 5;
  }));
  fs::remove_all(folder);
}

TEST(SnapshotPanelsTest, NamesCarryASuffixWithinOneSecondAndAFailedSaveLeavesNoFile) {
  const fs::path folder =
      fs::temp_directory_path() / ("quorin_snapshot_names_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::tm t{};
  t.tm_year = 2009 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 2;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  EXPECT_EQ(UniqueDataSnapshotPath(folder, t).filename(), "QD_20090302_090503.qfd");
  std::ofstream(folder / "QD_20090302_090503.qfd") << "x";
  EXPECT_EQ(UniqueDataSnapshotPath(folder, t).filename(), "QD_20090302_090503_1.qfd");

  // A folder that does not exist: "Unable to open file", and nothing written anywhere.
  CTargetDataMgr data;
  TargetSnapshotData source(data);
  EXPECT_THROW(WriteDataSnapshot(folder / "missing", "", source, t), IdException);
  EXPECT_FALSE(fs::exists(folder / "missing"));
  fs::remove_all(folder);
}

}  // namespace
