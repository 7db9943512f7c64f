// Chart drawing: a chart of 10 000 and of 100 000 points painted into a 1000 x 400 image,
// with new data each time (the live case: points rebuilt) and as a plain repaint (points
// reused), and a full repaint of a graph window while it scrolls.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <vector>

#include "toolkit/ui/graph_window.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 400;

// The product of sine and cosine stays within 1800 either way, inside the chart's range of -2000
// to 2000. The fast wave repeats about every 232 samples (2 pi times 37) and its envelope about
// every 5,700; phase shifts only the fast one.
std::vector<std::int32_t> Waveform(int count, double phase = 0) {
  std::vector<std::int32_t> values(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    values[static_cast<std::size_t>(i)] =
        static_cast<std::int32_t>(1800 * std::sin(i / 37.0 + phase) * std::cos(i / 911.0));
  return values;
}

void SetUpChart(CZmGraphEx& chart, int count) {
  chart.SetTitle("A/D Data");
  chart.SetXScale("%.0f", 0, count, CZmGraphEx::ScaleLabels::kShown);
  chart.SetYScale("%.0f", -2000, 2000, CZmGraphEx::ScaleLabels::kShown);
  chart.SetAxisLabels("us", "");
  chart.SetRange(0, count, -2000, 2000);
}

void BM_ChartWithNewData(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CZmGraphEx chart("Graph_A2dData");
  SetUpChart(chart, count);
  // Both data sets are computed before timing starts. The loop alternates between them, 0, 1, 0,
  // 1, so each pass hands the chart values that differ from those it has just drawn.
  const std::vector<std::int32_t> frames[] = {Waveform(count, 0), Waveform(count, 1)};
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::size_t frame = 0;
  for (auto _ : state) {
    const std::vector<std::int32_t>& values = frames[frame++ % 2];
    chart.SetChannelData(0, values.data(), values.size());
    QPainter painter(&image);
    chart.Paint(painter, image.rect());
  }
  benchmark::DoNotOptimize(image.constBits());
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ChartWithNewData)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ChartRepaint(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CZmGraphEx chart("Graph_A2dData");
  SetUpChart(chart, count);
  const std::vector<std::int32_t> values = Waveform(count);
  // The data is set once, outside the loop, so the timed part is painting alone.
  chart.SetChannelData(0, values.data(), values.size());
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    chart.Paint(painter, image.rect());
  }
  benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_ChartRepaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One scroll step and the window's complete repaint (chart and scroll bar), as the
// operator drags through 100 000 samples at zoom 10.
void BM_GraphWindowScrollRepaint(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CGraphWindow window("Graph_A2dData");
  window.resize(kWidth, kHeight);
  SetUpChart(window, count);
  window.SetDataRange(0, count, -2000, 2000);
  window.SetZoom(10);
  const std::vector<std::int32_t> values = Waveform(count);
  window.SetChannelData(0, values.data(), values.size());
  QImage image(window.size(), QImage::Format_RGB32);
  int direction = CGraphWindow::SB_LINELEFT;
  for (auto _ : state) {
    // Turns the scroll round at either end, since otherwise the view would stay pinned there and
    // later steps would move nothing. A view starting at 0 is switched to the right before its
    // first step.
    if (window.GetViewStart() <= 0) direction = CGraphWindow::SB_LINERIGHT;
    if (window.GetViewEnd() >= count) direction = CGraphWindow::SB_LINELEFT;
    window.OnHScroll(direction);
    // Draws the widget into the image within this call, so the window never has to be shown and no
    // event loop is needed.
    window.render(&image);
  }
  benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_GraphWindowScrollRepaint)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication is constructed, which is when Qt picks its platform plugin.
  // A value already set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt is given only the program name, so the benchmark flags stay untouched for Initialize.
  // QApplication keeps a reference to this count, so it has to outlive the application object.
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left over is a mistyped argument and
  // ends the run with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
