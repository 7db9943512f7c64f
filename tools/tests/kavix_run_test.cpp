/*
 * Drives a KavixRun with made-up flow samples and checks the points it collects, the calls it
 * makes on its sink and the text it ends with. Several tests close a loop: the run sets an output
 * code on the sink, a flow function turns that code into the next block of samples, and enough
 * samples make the run raise the code by 32. The single-threaded tests call Start before the first
 * block, since an idle run ignores blocks. The last test shares one run between two threads and
 * therefore uses a sink made of atomics.
 */
#include "tools/kavix_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Records what the run asks for; the output code it last set drives the flow model.
class RecordingSink : public KavixRunSink {
 public:
  void SetOutput(std::uint16_t code) override {
    output = code;
    outputs.push_back(code);
  }
  void SetOutputOverride(bool on) override {
    // Override and control block calls share one log, so a test can check their order relative to
    // each other.
    overrideOn = on;
    log.push_back(on ? "override on" : "override off");
  }
  void SetControlBlock(bool restore) override {
    log.push_back(restore ? "control restored" : "control taken");
  }
  void ShowStatus(const std::string& text, KavixStatusColour c) override {
    status = text;
    colour = c;
  }
  void ShowOutputCode(std::uint16_t code) override { shownCode = code; }
  void ShowProgress(int position) override { progress = position; }
  void Finished(bool e) override {
    finished = true;
    error = e;
  }

  // -1 lies outside the 16-bit codes, so a run that never set an output cannot pass for one that
  // set 0.
  std::atomic<int> output{-1};
  std::vector<int> outputs;
  bool overrideOn = false;
  std::vector<std::string> log;
  std::string status;
  KavixStatusColour colour = KavixStatusColour::kNone;
  int shownCode = -1;
  int progress = -1;
  bool finished = false;
  bool error = false;
};

// Feeds blocks of `blockSize` samples of flow(output code) until the run is done.
void Drive(KavixRun& run, RecordingSink& sink, const std::function<double(int)>& flow,
           int blockSize = 5) {
  // The bound turns a run that never finishes into a failed check instead of a hang. It is ample:
  // 16-bit codes in steps of 32 give at most 2048 steps, and a step needs about three blocks of
  // five samples.
  for (int block = 0; block < 100000 && run.Phase() != KavixPhase::kDone; ++block) {
    // The whole block carries the flow of the code in force before the call; a code set while the
    // block is processed shows only in the next one.
    std::vector<float> samples(blockSize, static_cast<float>(flow(sink.output)));
    EXPECT_TRUE(run.OnHistoryBlock(samples.data(), blockSize));
  }
}

TEST(KavixRun, LinearSystemReachesTheCeiling) {
  RecordingSink sink;
  KavixRun run(sink);
  // The second argument is the flow cut-off. Code 0 reads exactly 0, which does not get past a
  // cut-off of 0, so the first point belongs to code 32.
  run.Start(100.0, 0.0f);
  EXPECT_EQ(sink.log, (std::vector<std::string>{"override on", "control taken"}));
  EXPECT_EQ(sink.status, kKavixPreparingText);
  EXPECT_EQ(sink.output, 0);
  Drive(run, sink, [](int code) { return code * 0.05; });

  // 100 is reached at code 2000 (rounded up to the step 2016); that step is not a point.
  const std::vector<KavixRunPoint> points = run.Points();
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.front().outputCode, 32) << "code 0 gives no flow";
  // 1984 * 0.05 = 99.2 is still under the ceiling and 2016 * 0.05 = 100.8 is over it, which leaves
  // 62 points.
  EXPECT_EQ(points.back().outputCode, 1984);
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i].outputCode, 32 + 32 * i);
  EXPECT_TRUE(sink.finished);
  EXPECT_FALSE(sink.error);
  EXPECT_EQ(sink.status, kKavixCompletedText);
  EXPECT_EQ(sink.colour, KavixStatusColour::kNone);
  EXPECT_EQ(sink.progress, 1000);
  EXPECT_EQ(sink.output, 0);
  EXPECT_FALSE(sink.overrideOn);
  EXPECT_EQ(sink.log.back(), "control restored");
  // An empty result text means there is nothing to report; the completed text goes to the status
  // line only.
  EXPECT_EQ(run.Result()->text, "");
}

TEST(KavixRun, EndingsAndTheirTexts) {
  struct Case {
    const char* name;
    double ceiling;
    std::function<double(int)> flow;
    bool error;
    std::string text;
    KavixStatusColour colour;
  };
  // All cases use a cut-off of 0.7. In the falling case code 288 reads 6.26 and code 320 reads
  // 1.0, which is above the cut-off and so counts as a fall. In the case below the cut-off code 64
  // reads 0.2 after 1.14 at code 32, and no fall is reported. With a ceiling of 1e6, the flow 1 +
  // code stays near 65536 at the highest code, so the range ends first. When both conditions hold,
  // the range text comes before the other.
  const std::vector<Case> cases = {
      {"no flow at any code", 100, [](int) { return 0.001; }, true, kKavixTooFewPointsText,
       KavixStatusColour::kRed},
      {"ceiling at the first step", 100, [](int) { return 500.0; }, true, kKavixTooFewPointsText,
       KavixStatusColour::kRed},
      {"range ends below the ceiling", 1e6, [](int code) { return 1.0 + code; }, false,
       kKavixRangeEndedText, KavixStatusColour::kYellow},
      {"falling flow", 50, [](int code) { return code == 320 ? 1.0 : 0.02 * code + 0.5; }, false,
       kKavixNotMonotonicText, KavixStatusColour::kYellow},
      {"falling flow below the cut-off is passed over", 50,
       [](int code) { return code == 64 ? 0.2 : 0.02 * code + 0.5; }, false, "",
       KavixStatusColour::kNone},
      {"range ended and falling", 1e6, [](int code) { return code == 320 ? 1.0 : 1.0 + code; },
       false, std::string(kKavixRangeEndedText) + "\n" + kKavixNotMonotonicText,
       KavixStatusColour::kYellow},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    KavixRun run(sink);
    run.Start(c.ceiling, 0.7f);
    Drive(run, sink, c.flow);
    ASSERT_TRUE(run.Result()) << c.name;
    EXPECT_EQ(run.Result()->error, c.error) << c.name;
    EXPECT_EQ(run.Result()->text, c.text) << c.name;
    EXPECT_EQ(sink.error, c.error) << c.name;
    EXPECT_EQ(sink.colour, c.colour) << c.name;
    if (!c.error && c.text.empty()) {
      EXPECT_EQ(sink.status, kKavixCompletedText) << c.name;
    }
    if (c.error) {
      EXPECT_EQ(sink.status, c.text) << c.name;
    }
    EXPECT_FALSE(sink.overrideOn) << c.name;
    EXPECT_EQ(sink.output, 0) << c.name;
  }
}

TEST(KavixRun, SamplesSkippedAndAveragedPerStep) {
  RecordingSink sink;
  KavixRun run(sink);
  run.Start(1000.0, std::nullopt);
  std::vector<float> twenty(20, 99.0f);  // the first 20 samples are discarded
  run.OnHistoryBlock(twenty.data(), 20);
  EXPECT_EQ(run.Phase(), KavixPhase::kCollecting);
  std::vector<float> ten(10, 5.0f);
  // Ten samples follow the discarded twenty, one short of the eleven that complete a step.
  run.OnHistoryBlock(ten.data(), 10);
  EXPECT_TRUE(run.Points().empty()) << "ten samples are never enough";
  const float eleventh = 16.0f;
  run.OnHistoryBlock(&eleventh, 1);
  ASSERT_EQ(run.Points().size(), 1u);
  // (50 + 16) / 11 = 6. Any of the discarded 99s in the sum would raise the mean.
  EXPECT_DOUBLE_EQ(run.Points()[0].meanFlow, (10 * 5.0 + 16.0) / 11);
  EXPECT_EQ(sink.output, 32);
  EXPECT_EQ(sink.shownCode, 32);
  EXPECT_EQ(run.Phase(), KavixPhase::kSettling);

  // After a step 4 samples are discarded: a block of 3 wholly, then one of the next block.
  std::vector<float> three(3, 500.0f);
  run.OnHistoryBlock(three.data(), 3);
  EXPECT_EQ(run.Phase(), KavixPhase::kSettling);
  // The leading 500 is the fourth discarded sample and the eleven 7s after it make one full step.
  // Had the 500 been counted, the mean would be (500 + 10 * 7) / 11, about 51.8.
  std::vector<float> next = {500.0f, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  run.OnHistoryBlock(next.data(), static_cast<int>(next.size()));
  ASSERT_EQ(run.Points().size(), 2u);
  EXPECT_DOUBLE_EQ(run.Points()[1].meanFlow, 7.0);
  EXPECT_EQ(run.Points()[1].outputCode, 32);

  // A block with a zero or negative count is accepted and has no samples to read, so the null
  // pointer does no harm.
  EXPECT_TRUE(run.OnHistoryBlock(nullptr, 0));
  EXPECT_TRUE(run.OnHistoryBlock(next.data(), -3));
}

TEST(KavixRun, LowReadingAfterTheFirstPointKeepsCodesInStep) {
  RecordingSink sink;
  KavixRun run(sink);
  run.Start(100.0, 0.0f);
  // Code 128 should be the fourth point. If its low reading were left out, code 160 would follow
  // 96 and the check at i = 3 would find 160 instead of 32 + 96 = 128.
  Drive(run, sink, [](int code) { return code == 128 ? 0.0 : 0.05 * code; });
  const std::vector<KavixRunPoint> points = run.Points();
  for (std::size_t i = 0; i < points.size(); ++i)
    ASSERT_EQ(points[i].outputCode, points[0].outputCode + 32 * i) << i;
  const KavixInitRecord record = KavixInitRecord::FromPoints(points, 0);
  EXPECT_EQ(record.PointCount(), points.size());
}

TEST(KavixRun, StopAndRestart) {
  RecordingSink sink;
  KavixRun run(sink);
  run.Start(100.0, 0.0f);
  // These 150 samples hold at most ten steps of 15 samples, so the code cannot pass 320 nor the
  // flow 17. The run is therefore still short of its ceiling of 100 when it is stopped.
  for (int i = 0; i < 30; ++i) {
    std::vector<float> block(5, static_cast<float>(0.05 * sink.output + 1));
    run.OnHistoryBlock(block.data(), 5);
  }
  const int outputBeforeStop = sink.output;
  ASSERT_GT(outputBeforeStop, 0);
  ASSERT_FALSE(run.Points().empty());
  // Clearing the log leaves only the calls that Stop itself makes.
  sink.log.clear();
  run.Stop();
  EXPECT_EQ(run.Phase(), KavixPhase::kIdle);
  EXPECT_EQ(sink.log, (std::vector<std::string>{"override off", "control restored"}));
  EXPECT_EQ(sink.output, outputBeforeStop) << "stop leaves the output code";
  std::vector<float> block(50, 3.0f);
  run.OnHistoryBlock(block.data(), 50);
  EXPECT_EQ(run.Phase(), KavixPhase::kIdle) << "blocks after stop are ignored";

  run.Start(100.0, 0.0f);
  EXPECT_TRUE(run.Points().empty());
  EXPECT_EQ(sink.output, 0);
  EXPECT_FALSE(run.Result());
}

TEST(KavixRun, CeilingFromTheControlBlockAndConfiguration) {
  // The figures fit the lower of 110% of the first argument and 96% of the second: 100 and 200
  // give min(110, 192) = 110, and 100 and 100 give min(110, 96) = 96. An absent argument sets no
  // limit, and with both absent the ceiling is 1000000.
  EXPECT_DOUBLE_EQ(KavixFlowCeiling(100.0f, 200.0f), 110.0);
  EXPECT_DOUBLE_EQ(KavixFlowCeiling(100.0f, 100.0f), 96.0);
  EXPECT_DOUBLE_EQ(KavixFlowCeiling(std::nullopt, 100.0f), 96.0);
  EXPECT_DOUBLE_EQ(KavixFlowCeiling(std::nullopt, std::nullopt), 1000000.0);
  EXPECT_DOUBLE_EQ(KavixFlowCeiling(100.0f, std::nullopt), 110.0);
}

// A sink that both threads may call.
class CountingSink : public KavixRunSink {
 public:
  void SetOutput(std::uint16_t code) override { output = code; }
  void SetOutputOverride(bool) override { ++writes; }
  void SetControlBlock(bool) override { ++writes; }
  void ShowStatus(const std::string&, KavixStatusColour) override { ++shown; }
  void ShowOutputCode(std::uint16_t) override { ++shown; }
  void ShowProgress(int) override { ++shown; }
  void Finished(bool) override { ++finished; }
  std::atomic<int> output{0}, writes{0}, shown{0}, finished{0};
};

// Blocks on a worker thread while the user-interface side starts, stops and reads.
TEST(KavixRun, WorkerBlocksWhileTheUiStartsStopsAndReads) {
  CountingSink sink;
  KavixRun run(sink);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // Seven does not divide the 20, 4 or 11 samples that the run counts, so steps also end in the
    // middle of a block.
    std::vector<float> block(7);
    while (!done) {
      std::fill(block.begin(), block.end(), static_cast<float>(0.05 * sink.output + 0.5));
      run.OnHistoryBlock(block.data(), 7);
    }
  });
  for (int i = 0; i < 300; ++i) {
    // Each round of 50 passes starts a run at 0, stops it at 40 and leaves it idle for the last
    // passes, while the worker keeps sending blocks throughout.
    if (i % 50 == 0) run.Start(150.0, 0.0f);
    if (i % 50 == 40) run.Stop();
    const std::vector<KavixRunPoint> points = run.Points();
    // The points are a local copy, so the worker can go on while they are checked. A list mixing
    // two runs, or caught half changed, would break the spacing of 32.
    for (std::size_t p = 1; p < points.size(); ++p)
      ASSERT_EQ(points[p].outputCode, points[p - 1].outputCode + 32);
    (void)run.Phase();
    (void)run.Result();
    std::this_thread::yield();
  }
  // The worker uses sink, run and done by reference, so it has to be joined before they go out of
  // scope.
  done = true;
  worker.join();
  EXPECT_GT(sink.shown.load(), 0);
}

}  // namespace
