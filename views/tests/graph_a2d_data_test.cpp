// The A/D waveform chart: the correlation of a simulated capture, the selectors of the
// shared request, the chart's set-up and time axis, the direction switches, and the CSV
// export of the decoded record.
#include "views/graph_a2d_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "comm/target_data_mgr.h"
#include "platform/paths.h"
#include "sim/testing/connected_instrument.h"
#include "support/view_test_support.h"
#include "toolkit/a2d_correlation.h"
#include "toolkit/db_notify.h"
#include "toolkit/graph_data_storage.h"

namespace {

constexpr std::uint16_t Header(int clockCode, int start) {
  return static_cast<std::uint16_t>(clockCode << 12 | start);
}

std::vector<std::int32_t> ChannelValues(CGraphA2dData& graph, int channel) {
  const XDataStorage<std::int32_t>& values = graph.Channel(channel)->GetValues();
  return std::vector<std::int32_t>(values.Data(), values.Data() + values.Count());
}

TEST(A2dSelectorTest, NextSelectorFollowsModeSwitchesAndCoarseFlag) {
  struct Row {
    std::uint32_t argument;
    bool eightBit, up, down, coarse;
    std::uint32_t next;
  };
  const Row rows[] = {
      {2, true, true, true, false, 2},   {0x12, true, true, true, true, 0x12},
      {0, false, true, true, false, 1},  {1, false, true, true, false, 0},
      {2, false, true, true, false, 0},  {0x11, false, true, true, true, 0x10},
      {0, false, false, true, false, 1}, {1, false, false, true, false, 1},
      {1, false, true, false, false, 0}, {0, false, true, false, true, 0x10},
  };
  for (const Row& row : rows)
    EXPECT_EQ(A2dScanner::NextSelector(row.argument, row.eightBit, row.up, row.down, row.coarse),
              row.next)
        << "argument " << row.argument;
}

TEST(A2dCorrelationTest, FullScaleSumsDoNotOverflow) {
  // 2000 samples at +-2047: each lag-0 product is 4.2e6, their sum 8.4e9, beyond 32 bits.
  std::vector<std::int16_t> square(2000);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 25) % 2 ? 2047 : -2047;
  A2dCorrelation correlation;
  const std::vector<std::int32_t>& c = correlation.Compute(square, square);
  ASSERT_EQ(c.size(), 2000u);
  EXPECT_EQ(c[1000], 2000);  // lag 0 is the largest and is scaled to the top
  EXPECT_EQ(correlation.PeakLag(), 0);
  EXPECT_LT(c[1025], -1000);  // half a period off: strongly negative
  EXPECT_TRUE(
      correlation.Compute(std::vector<std::int16_t>{5}, std::vector<std::int16_t>{5}).empty());
}

TEST(A2dCorrelationTest, FindsTheSimulatorsDelayOverTheSerialLine) {
  ConnectedInstrument instrument(41);
  sim::A2dCapture capture;
  capture.samples = 2000;
  capture.delaySamples = 7;
  capture.amplitude = 2047;  // full scale, clipped at the peaks
  capture.envelopeMicros = 40;
  instrument.Instrument().SetA2dCapture(capture);

  // As at the program's start-up: communication first, then the views subscribe.
  instrument.Connect();
  CGraphA2dData graph;
  graph.resize(400, 200);
  graph.show();
  graph.OnAppStartup();
  graph.OnContextCommand(CGraphA2dData::kCmdDisplay12Bit);  // one direction at a time, 16 bits
  graph.OnContextCommand(CGraphA2dData::kCmdShowCorrelation);

  // Both directions of the capture arrive in turn; the correlation follows each.
  bool bothSeen = false;
  EXPECT_TRUE(instrument.DrainUntil([&] {
    const A2dRecord record = instrument.Data().GetA2dData();
    bothSeen = record.count == 2000 && std::abs(record.upstream[1000]) > 0 &&
               std::abs(record.downstream[1000]) > 0;
    return bothSeen && graph.Correlation().Values().size() == 2000 &&
           std::abs(graph.Correlation().PeakLag() - 7) <= 1;
  }));
  EXPECT_TRUE(bothSeen);
  EXPECT_NEAR(graph.Correlation().PeakLag(), 7, 1);
  EXPECT_EQ(ChannelValues(graph, 2).size(), 2000u);
}

TEST(A2dScannerTest, PollingGoesOnWithANewWorker) {
  ConnectedInstrument instrument(42);
  instrument.Connect();
  CGraphA2dData graph;
  graph.show();
  graph.OnAppStartup();
  auto peak = [&] {
    const A2dRecord record = instrument.Data().GetA2dData();
    int largest = 0;
    for (std::int16_t v : record.upstream)
      largest = std::max(largest, std::abs(static_cast<int>(v)));
    return largest;
  };
  ASSERT_TRUE(instrument.DrainUntil([&] { return peak() > 1000; }));

  // Communication starts again on a new worker, whose cyclic list begins empty.
  sim::A2dCapture quiet;
  quiet.amplitude = 100;
  instrument.Instrument().SetA2dCapture(quiet);
  instrument.Data().StartCommunicationAndNotify();
  EXPECT_TRUE(instrument.DrainUntil([&] { return peak() < 200; }));
}

class A2dGraphTest : public testing::Test {
 protected:
  A2dGraphTest() {
    DbNotifyReset();
    DbNotifySetReady(true);
    graph_.resize(400, 200);
    graph_.show();
    graph_.OnAppStartup();
  }
  ~A2dGraphTest() override { DbNotifyReset(); }

  void Store(std::uint16_t selector, std::uint16_t header,
             const std::vector<std::int16_t>& samples) {
    data_.SetA2dData(selector, header, samples);
    graph_.OnDbNotify(kDbNotifyAdWaveform, 0);
  }

  CTargetDataMgr data_;
  CGraphA2dData graph_;
};

TEST_F(A2dGraphTest, SetsUpForEachSampleCountAndLabelsTheAxisInMicroseconds) {
  Store(0, Header(2, 50), std::vector<std::int16_t>(1000, 10));
  EXPECT_EQ(graph_.GetXLast(), 1000);
  EXPECT_DOUBLE_EQ(graph_.XStart(), 50.0);
  EXPECT_DOUBLE_EQ(graph_.XSpan(), 40.0);  // 1000 samples at 25 MHz
  Store(0, Header(2, 50), std::vector<std::int16_t>(1200, 10));
  EXPECT_EQ(graph_.GetXLast(), 1200);
  // A clock code of 0 counts as 1: the axis stays finite.
  Store(0, Header(0, 0), std::vector<std::int16_t>(1000, 10));
  EXPECT_TRUE(std::isfinite(graph_.XSpan()));
  EXPECT_DOUBLE_EQ(graph_.XSpan(), 80.0);
}

TEST_F(A2dGraphTest, NeverEndsWithNothingToShowAndPollsOnlyWhileOnScreen) {
  ASSERT_NE(graph_.Scanner(), nullptr);
  A2dScanner& scanner = *graph_.Scanner();
  graph_.OnContextCommand(CGraphA2dData::kCmdDnData);
  EXPECT_FALSE(scanner.DownEnabled());
  graph_.OnContextCommand(CGraphA2dData::kCmdUpData);  // Up off with Dn off: Dn comes back
  EXPECT_FALSE(scanner.UpEnabled());
  EXPECT_TRUE(scanner.DownEnabled());
  EXPECT_FALSE(graph_.Channel(0)->IsVisible());
  EXPECT_TRUE(graph_.Channel(1)->IsVisible());

  std::array<std::uint8_t, 16> buffer{};
  EXPECT_EQ(scanner.CheckActive(*scanner.Item(), buffer), 0);
  graph_.hide();
  EXPECT_EQ(scanner.CheckActive(*scanner.Item(), buffer), -1);
  graph_.show();
  EXPECT_EQ(scanner.CheckActive(*scanner.Item(), buffer), 0);
}

// What a CSV export reads back as: the two columns of each line after the header.
void ReadBack(const std::string& text, std::vector<int>& up, std::vector<int>& down) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Up,Dn");
  while (std::getline(in, line)) {
    const std::size_t comma = line.find(',');
    ASSERT_NE(comma, std::string::npos) << line;
    up.push_back(std::stoi(line.substr(0, comma)));
    down.push_back(std::stoi(line.substr(comma + 1)));
  }
}

// Every live capture gets its delay estimated, shown correlation or not: a burst two samples
// later downstream is 2 lags of 20 units; a dead channel gives no estimate.
TEST_F(A2dGraphTest, EachCaptureGetsItsDelayEstimated) {
  auto burst = [](int shift) {
    std::vector<std::int16_t> samples(400);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const double t = static_cast<double>(i) - 200 - shift;
      samples[i] = static_cast<std::int16_t>(1500 * std::exp(-t * t / 800) * std::cos(t / 4));
    }
    return samples;
  };
  Store(0, Header(2, 0), burst(0));
  Store(1, Header(2, 0), burst(2));
  ASSERT_TRUE(graph_.DelayEstimate().centroid && graph_.DelayEstimate().balance);
  EXPECT_NEAR(*graph_.DelayEstimate().centroid, 40.0, 10.0);
  EXPECT_NEAR(*graph_.DelayEstimate().balance, 40.0, 10.0);
  Store(1, Header(2, 0), std::vector<std::int16_t>(400, 0));
  EXPECT_FALSE(graph_.DelayEstimate().centroid);
}

TEST_F(A2dGraphTest, ExportReadsBackTheSignedSamples) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::uint16_t, std::vector<std::int16_t>>> replies;  // selector, samples
    std::uint16_t header;
    bool written;
  };
  const std::vector<std::int16_t> up{-2047, -1, 0, 1, 2047, -300};
  const std::vector<std::int16_t> down{2047, -2048, 5, -5, 0, -1};
  // 8-bit pairs: low byte up, high byte down, each a signed byte.
  const std::vector<std::int16_t> pairs{static_cast<std::int16_t>(0x80FF), 0x7F01,
                                        static_cast<std::int16_t>(0xF00F)};
  const Row rows[] = {
      {"16-bit", {{0, up}, {1, down}}, Header(4, 100), true},
      {"8-bit", {{2, pairs}}, Header(4, 100), true},
      {"clock code 0", {{0, up}, {1, down}}, Header(0, 0), true},
      {"one sample", {{0, {-7}}, {1, {-9}}}, Header(4, 0), false},
  };
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorin_a2d_export_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [selector, samples] : row.replies) Store(selector, row.header, samples);
    const A2dRecord record = data_.GetA2dData();
    const std::filesystem::path file = folder / (std::string(row.name) + ".csv");
    std::filesystem::remove(file);
    if (row.written) {
      QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no file dialog came up";
        dialog->selectFile(QString::fromStdString(file.string()));
        static_cast<QDialog*>(dialog)->accept();
      });
    }
    graph_.OnContextCommand(CGraphA2dData::kCmdSaveCsv);
    std::string text;
    ASSERT_EQ(platform::ReadWholeFile(file, text), row.written);
    if (!row.written) continue;
    std::vector<int> readUp, readDown;
    ReadBack(text, readUp, readDown);
    EXPECT_EQ(readUp, std::vector<int>(record.upstream.begin(), record.upstream.end()));
    EXPECT_EQ(readDown, std::vector<int>(record.downstream.begin(), record.downstream.end()));
  }
  std::filesystem::remove_all(folder);
  // The 8-bit row scaled its bytes to 12 bits, signs kept.
  Store(2, Header(4, 100), pairs);
  EXPECT_EQ(data_.GetA2dData().upstream, (std::vector<std::int16_t>{-16, 16, 240}));
  EXPECT_EQ(data_.GetA2dData().downstream, (std::vector<std::int16_t>{-2048, 2032, -256}));
}

}  // namespace
