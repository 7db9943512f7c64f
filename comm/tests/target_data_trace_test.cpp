/*
 * Drives the per-level trace streams with a sink that records its writes. The tests check how text
 * is cut into pieces, that a level outside the sink's mask writes nothing, and that threads asking
 * at the same time share one stream. The sink is a local of the test but is installed through a
 * global setting, so the fixture resets that setting to null for the tests that follow.
 */
#include "comm/target_data_trace.h"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

class CollectingSink : public Logging::Details::LogSync {
 public:
  explicit CollectingSink(std::uint16_t level) : LogSync(level) {}
  void Write(int channel, const char* text, std::size_t length) override {
    // The lock covers the writes only; the tests read pieces directly, once the writing statement
    // has returned.
    std::lock_guard lock(mutex_);
    pieces.emplace_back(channel, std::string(text, length));
  }
  std::vector<std::pair<int, std::string>> pieces;

 private:
  std::mutex mutex_;
};

class TraceStreamTest : public ::testing::Test {
 protected:
  void TearDown() override { Logging::SetLogObject(nullptr); }
};

TEST_F(TraceStreamTest, LinesReachTheSinkWholeOrIn510CharacterPieces) {
  CollectingSink sink(Logging::Info);
  Logging::SetLogObject(&sink);
  Logging::LogStream& trace = TraceStream(Logging::InfoIndex);

  trace << Logging::LinePrefix << "SetHistData:" << 25 << "\n";
  ASSERT_EQ(sink.pieces.size(), 1u);
  EXPECT_EQ(sink.pieces[0].first, Logging::InfoIndex);
  EXPECT_TRUE(std::regex_match(sink.pieces[0].second,
                               std::regex(R"(\d\d:\d\d:\d\d \{QL \} \[Info\] SetHistData:25\n)")))
      << sink.pieces[0].second;

  sink.pieces.clear();
  // 601 characters go in: the first piece takes 510, the second the remaining 90 and the newline.
  trace << std::string(600, 'x') << "\n";
  ASSERT_EQ(sink.pieces.size(), 2u);
  EXPECT_EQ(sink.pieces[0].second, std::string(510, 'x'));
  EXPECT_EQ(sink.pieces[1].second, std::string(90, 'x') + "\n");
}

TEST_F(TraceStreamTest, NothingIsFormattedOutsideTheMask) {
  CollectingSink sink(Logging::Warn);  // the info bit is not in the mask
  Logging::SetLogObject(&sink);
  TraceStream(Logging::InfoIndex) << Logging::LinePrefix << "dropped" << 1.5 << "\n";
  // Flushing shows that the text was dropped and is not merely waiting in the stream's buffer.
  TraceStream(Logging::InfoIndex).Flush();
  EXPECT_TRUE(sink.pieces.empty());

  Logging::SetLogObject(nullptr);  // the program's case: no sink, mask 0
  EXPECT_FALSE(TraceStream(Logging::WarnIndex).Enabled());
  EXPECT_FALSE(TraceStream(16).Enabled()) << "an index past the mask never writes";
}

TEST_F(TraceStreamTest, EachLevelHasOneStreamWhoeverAsksFirst) {
  std::vector<std::thread> threads;
  // Each thread fills its own slot, so the vector needs no lock, and the joins make the slots
  // readable here. A set of size 1 then means that all eight threads got the same address.
  std::vector<Logging::LogStream*> seen(8);
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = &TraceStream(Logging::FatalIndex); });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(std::set<Logging::LogStream*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(seen[0]->Channel(), Logging::FatalIndex);
  EXPECT_EQ(seen[0]->LevelBitMask(), Logging::Fatal);
  EXPECT_NE(&TraceStream(Logging::InfoIndex), &TraceStream(Logging::DbgIndex));
}

}  // namespace
