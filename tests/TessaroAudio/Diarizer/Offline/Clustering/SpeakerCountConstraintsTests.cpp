/*
 * Tests SpeakerCountConstraints::resolve, which turns an embedding count and an optional exact,
 * minimum and maximum speaker count into a resolved {num, min, max} triple. The file also tests
 * ConstrainedClusterAssignment::assign, which gives each row a cluster from a score matrix grouped
 * by chunk index, with -2 for rows left unassigned. A capturing log sink is swapped in to check
 * the warning and summary text that resolve writes.
 */
#include "TessaroAudio/Diarizer/Offline/Clustering/SpeakerCountConstraints.h"

#include "TessaroAudio/Diarizer/Offline/Clustering/ConstrainedClusterAssignment.h"
#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessaro {
namespace {

using Constraints = SpeakerCountConstraints;
// Shorthand for an absent count in the case table.
constexpr auto none = std::nullopt;

TEST(SpeakerCountConstraintsTest, ResolveTable) {
  struct Case {
    int64_t embeddings;
    std::optional<int64_t> num, min, max;
    Constraints expected;
  };
  // An exact count above the embedding count is lowered to it (8 with 5 embeddings gives 5). A
  // minimum above the maximum is clamped down to it (6 and 4 give 4). No bounds give min 1 and max
  // equal to the embedding count. Zero embeddings still resolve to 1. A negative minimum is raised
  // to 1 and a maximum above 10 is cut to 10. A minimum equal to the embedding count collapses to
  // an exact count.
  const std::vector<Case> cases = {
      {5, 3, none, none, {3, 3, 3}},
      {5, 8, none, none, {5, 5, 5}},
      {10, none, 6, 4, {4, 4, 4}},
      {10, none, none, none, {none, 1, 10}},
      {0, none, none, none, {1, 1, 1}},
      {10, none, 2, none, {none, 2, 10}},
      {10, none, -3, 20, {none, 1, 10}},
      {10, 4, 1, 9, {4, 4, 4}},  // an exact count overrides the bounds
      {3, none, 3, 7, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    // The embedding count is streamed so that a failing row of the table can be identified.
    EXPECT_EQ(Constraints::resolve(c.embeddings, c.num, c.min, c.max), c.expected) << c.embeddings;
  }
}

TEST(SpeakerCountConstraintsTest, ContradictoryBoundsWarn) {
  auto log = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(log);
  Constraints::resolve(10, none, 6, 4);
  platform::setSystemLog(std::make_shared<platform::SyslogSink>());
  bool warned = false;
  for (const auto& entry : log->entries()) {
    warned |= entry.level == platform::LogLevel::warning && entry.category == "SpeakerCountConstraints" &&
              entry.message == "minSpeakers (6) > maxSpeakers (4); clamping minSpeakers to 4";
  }
  EXPECT_TRUE(warned);
  EXPECT_TRUE(log->contains("Resolved constraints: numSpeakers=4, min=4, max=4"));
}

// In window 0, two clusters serve three rows: row 0 takes cluster 0 (0.9), row 2 takes cluster 1
// (0.8), and row 1 is left at -2. In window 1, giving row 3 cluster 0 and row 4 cluster 1 scores
// 0.9 + 0.6 = 1.5, against 0.1 + 0.8 = 0.9 the other way round. Row 5 is alone in its chunk and
// takes cluster 0.
TEST(ConstrainedClusterAssignmentTest, OneClusterPerLocalSpeakerOfAWindow) {
  // Window 0: three local speakers, two clusters; window 1: both rows prefer cluster 0.
  const std::vector<std::vector<double>> scores = {
      {0.9, 0.1}, {0.2, 0.3}, {0.1, 0.8}, {0.9, 0.1}, {0.8, 0.6}, {0.5, 0.4}};
  const std::vector<int64_t> chunks = {0, 0, 0, 1, 1, 2};
  EXPECT_EQ(ConstrainedClusterAssignment::assign(scores, chunks), (std::vector<int64_t>{0, -2, 1, 0, 1, 0}));
  // Groups are formed by chunk index, not by adjacency.
  EXPECT_EQ(ConstrainedClusterAssignment::assign({{0.9, 0.1}, {0.9, 0.1}, {0.8, 0.6}}, {4, 7, 4}),
            (std::vector<int64_t>{0, 0, 1}));
  // No rows and no chunk indices give an empty result.
  EXPECT_TRUE(ConstrainedClusterAssignment::assign({}, {}).empty());
  // Rows without a chunk index are never read: they stay unassigned.
  EXPECT_EQ(ConstrainedClusterAssignment::assign({{0.9, 0.1}, {0.9, 0.1}}, {0}), (std::vector<int64_t>{0, -2}));
  // Chunk indices beyond the score rows are ignored; the output length follows the scores.
  EXPECT_EQ(ConstrainedClusterAssignment::assign({{0.9, 0.1}}, {0, 0, 1}), (std::vector<int64_t>{0}));
}

}  // namespace
}  // namespace tessaro
