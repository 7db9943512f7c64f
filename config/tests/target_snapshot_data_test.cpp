// A data snapshot of the real instrument data object, fed as the instrument's replies feed
// it, loaded back into a fresh one: the second shows what the first showed.
#include "config/target_snapshot_data.h"

#include <gtest/gtest.h>

#include "config/snapshot_file.h"
#include "platform/tests/support/temp_dir.h"
#include "support/test_records.h"
#include "toolkit/sys_settings.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Shown {
  UnitInfo unitInfo;
  Bytes file6;
  A2dRecord a2d;
  std::vector<float> history;
};

Shown WhatItShows(const CTargetDataMgr& target) {
  const FlashFileRecordPtr file6 = target.GetFileMgr()->GetRecord(6);
  return {target.GetUnitInfo(), file6 ? BlockOf(file6) : Bytes{}, target.GetA2dData(),
          target.GetHistData(0).first};
}

TEST(TargetSnapshotData, DataSnapshotOfTheInstrumentDataObjectLoadsBackTheSame) {
  TempDir dir;
  const std::filesystem::path path = dir / "QD_20100401_120000.qfd";
  struct CapacityScope {
    std::int32_t saved = GetSysSettings().histDataBufSize;
    ~CapacityScope() { GetSysSettings().histDataBufSize = saved; }
  } scope;
  GetSysSettings().histDataBufSize = 6000;  // more than a snapshot keeps

  FlashFileRecordPtr sysConfig = MakeRecord(6, 160);
  FileRecordPayload(sysConfig.get())[78] = 2;  // history kind: flow rate, one channel
  FileRecordPayload(sysConfig.get())[79] = 0;
  SealFileRecord(sysConfig.get());
  const std::vector<std::int16_t> up = {10, -20, 30, -40}, down = {-1, 2, -3, 4};
  std::vector<float> values;
  for (int i = 0; i < 5500; ++i) values.push_back(static_cast<float>(i) / 4);

  Shown before;
  {
    CTargetDataMgr live;
    ASSERT_TRUE(live.SetUnitInfo(MakeUnitInfo().Bytes()));
    live.StoreFile(6, FileRecordBlock(sysConfig.get()));
    live.SetA2dData(0, 0x4064, up);
    live.SetA2dData(1, 0x4064, down);
    live.SetHistData(0, values);
    before = WhatItShows(live);
    ASSERT_EQ(before.file6, BlockOf(sysConfig));

    TargetSnapshotData data(live);
    SnapshotStorage storage = OpenSnapshotStorage(path, SnapshotOpenMode::kCreate);
    WriteInstrumentSnapshot(storage, data);
    storage.Close();
  }

  CTargetDataMgr shown;
  TargetSnapshotData data(shown);
  LoadInstrumentSnapshot(OpenSnapshotStorage(path, SnapshotOpenMode::kRead), data);
  const Shown after = WhatItShows(shown);
  EXPECT_EQ(after.unitInfo, before.unitInfo);
  EXPECT_EQ(after.file6, before.file6);
  EXPECT_EQ(after.a2d.captureStart, 100);
  EXPECT_EQ(after.a2d.clockCode, 4);
  EXPECT_EQ(after.a2d.upstream, up);
  EXPECT_EQ(after.a2d.downstream, down);
  // The newest 5000 values come back, at the newest end of the buffer.
  ASSERT_EQ(after.history.size(), 6000u);
  EXPECT_EQ(std::vector<float>(after.history.end() - 5000, after.history.end()),
            std::vector<float>(values.end() - 5000, values.end()));
  EXPECT_EQ(std::vector<float>(after.history.begin(), after.history.end() - 5000),
            std::vector<float>(1000, 0.0f));
}

}  // namespace
