// The Kavix wizard against the simulated instrument: which firmware may open it, switching
// Kavix off on page 1 writes the record once, the run on page 3 drives the instrument's
// output and Back gives it back. Pictures of the pages are left for a person to look at.
#include "tools/ui/kavix_config_sheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <chrono>

#include "config/ole_date.h"
#include "platform/byte_codec.h"
#include "platform/tests/support/test_artifacts.h"
#include "sim/testing/connected_instrument.h"
#include "toolkit/quorin_status_bar_overide.h"

namespace {

using namespace std::chrono_literals;

constexpr int kComPort = 252;

sim::InstrumentConfig Firmware(std::uint16_t year, std::uint16_t monthDay) {
  sim::InstrumentConfig config;
  config.unit.firmwareYear = year;
  config.unit.firmwareMonthDay = monthDay;
  return config;
}

void Picture(QWidget& widget, const char* name) {
  QCoreApplication::processEvents();  // the run's texts arrive as queued calls
  EXPECT_TRUE(
      widget.grab().toImage().save(QString::fromStdString(TestArtifactPath(name).string())));
}

std::string ThrownText(CTargetDataMgr& data) {
  try {
    CKavixConfigSheet sheet(data, false);
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

TEST(KavixConfigSheetLineTest, FirmwareFrom2008_0524OpensTheWizard) {
  {
    CTargetDataMgr idle;
    EXPECT_EQ(ThrownText(idle), kKavixNoUnitText);
  }
  {
    ConnectedInstrument link(kComPort, Firmware(2008, 523));
    ASSERT_TRUE(link.Identify());
    EXPECT_EQ(ThrownText(link.Data()), kKavixOldFirmwareText);
  }
  ConnectedInstrument link(kComPort, Firmware(2008, 524));
  ASSERT_TRUE(link.Identify());
  EXPECT_EQ(ThrownText(link.Data()), "");
  CKavixConfigSheet sheet(link.Data(), false);
  EXPECT_EQ(StatusBarOverrideText(), "Kavix Init");
}

class KavixWizardTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(link_.ConnectAndReadFiles()); }
  ConnectedInstrument link_{kComPort, {}, {.promptAnswer = IDYES}};
};

TEST_F(KavixWizardTest, UntickingKavixWritesTheRecordOnceAndEndsTheWizard) {
  // A record with Kavix on, as a run would have left it.
  std::vector<KavixRunPoint> points;
  for (int i = 0; i < 8; ++i)
    points.push_back({static_cast<std::uint16_t>(32 * (i + 1)), 10.0 * (i + 1)});
  const KavixInitRecord record = KavixInitRecord::FromPoints(points, CurrentOleDate());
  {
    CKavixConfigSheet sheet(link_.Data(), false);
    ASSERT_TRUE(sheet.Download(record));
  }
  // The download reads the file back into the data object.
  ASSERT_TRUE(link_.DrainUntil([&] {
    const FlashFileRecordPtr cached = link_.Data().KavixCfgRecord();
    return cached &&
           KavixInitRecord(std::span<const std::uint8_t>(FileRecordPayload(cached.get()),
                                                         FileRecordPayloadBytes(cached.get())))
                   .PointCount() == 8;
  }));

  CKavixConfigSheet sheet(link_.Data(), false);
  sheet.resize(600, 460);
  sheet.show();
  auto* page = static_cast<CKavixConfigPage1*>(sheet.currentPage());
  ASSERT_TRUE(page->EnableBox()->isEnabled());
  EXPECT_TRUE(page->EnableBox()->isChecked());
  EXPECT_EQ(page->nextId(), 1);
  Picture(sheet, "kavix_wizard_page1.png");

  link_.Simulator().ClearTraffic();
  page->EnableBox()->click();
  int fileWrites = 0;
  for (const sim::TrafficRecord& exchange : link_.Simulator().Traffic())
    if (exchange.request.size() > 2 && exchange.request[1] == 0x66 && exchange.request[2] == 0x02)
      ++fileWrites;
  EXPECT_EQ(fileWrites, 1);
  const std::optional<sim::RecordBytes> stored = link_.Instrument().File(kKavixFileId);
  ASSERT_TRUE(stored);
  const FlashFileRecordPtr written = FileRecordFromBytes(*stored);
  ASSERT_TRUE(written);
  const KavixInitRecord after(std::span<const std::uint8_t>(FileRecordPayload(written.get()),
                                                            FileRecordPayloadBytes(written.get())));
  EXPECT_FALSE(after.Enabled());
  EXPECT_EQ(after.PointCount(), 8u);
  EXPECT_EQ(page->nextId(), -1) << "Finish now ends the wizard";
  EXPECT_TRUE(page->isFinalPage());
}

TEST_F(KavixWizardTest, RunDrivesTheOutputAndBackGivesItBack) {
  CKavixConfigSheet sheet(link_.Data(), false);
  sheet.resize(600, 460);
  sheet.show();
  ASSERT_EQ(sheet.currentId(), 0);
  sheet.next();
  ASSERT_EQ(sheet.currentId(), 1)
      << static_cast<CKavixConfigPage1*>(sheet.page(0))->EnableBox()->isChecked();
  Picture(sheet, "kavix_wizard_page2.png");
  sheet.next();
  ASSERT_EQ(sheet.currentId(), 2);
  auto* run = static_cast<CKavixConfigPage3*>(sheet.currentPage());
  EXPECT_NE(run->Run().Phase(), KavixPhase::kIdle);
  // The override bit of file 4 reaches the instrument, and the output steps up.
  ASSERT_TRUE(link_.DrainUntil(
      [&] {
        const auto aux = link_.Instrument().File(4);
        const FlashFileRecordPtr record = aux ? FileRecordFromBytes(*aux) : nullptr;
        return record &&
               (platform::ReadLe16(
                    std::span<const std::uint8_t>(FileRecordPayload(record.get()), 2), 0) &
                0x2000) != 0 &&
               link_.Instrument().HoldingRegister(4) >= 32 * 16;
      },
      8s));
  Picture(sheet, "kavix_wizard_page3.png");
  sheet.back();
  EXPECT_EQ(run->Run().Phase(), KavixPhase::kIdle);
  ASSERT_TRUE(link_.DrainUntil(
      [&] {
        const auto aux = link_.Instrument().File(4);
        const FlashFileRecordPtr record = aux ? FileRecordFromBytes(*aux) : nullptr;
        return record &&
               (platform::ReadLe16(
                    std::span<const std::uint8_t>(FileRecordPayload(record.get()), 2), 0) &
                0x2000) == 0;
      },
      8s));
  EXPECT_FALSE(link_.Instrument().IsFileTemporary(4));
}

}  // namespace
