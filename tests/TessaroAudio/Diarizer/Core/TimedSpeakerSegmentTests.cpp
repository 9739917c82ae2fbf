/*
 * Checks that a TimedSpeakerSegment's duration is end minus start and that each construction draws
 * a new id, so two segments built from the same arguments differ. Also pins the default
 * DiarizerConfig values.
 */
#include "TessaroAudio/Diarizer/Core/TimedSpeakerSegment.h"

#include "TessaroAudio/Diarizer/Core/DiarizerConfig.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(TimedSpeakerSegmentTest, DurationAndFreshIds) {
  const TimedSpeakerSegment a("S1", {1.0f}, 1.5f, 4.0f, 0.9f);
  const TimedSpeakerSegment b("S1", {1.0f}, 1.5f, 4.0f, 0.9f);
  // 4.0 − 1.5 = 2.5.
  EXPECT_EQ(a.durationSeconds(), 2.5f);
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(a, b);
}

TEST(DiarizerConfigTest, Defaults) {
  EXPECT_EQ(DiarizerConfig::defaultConfig.numClusters, -1);
  EXPECT_EQ(DiarizerConfig::defaultConfig.chunkOverlap, 0.0f);
  EXPECT_EQ(DiarizerConfig::defaultConfig.clusteringThreshold, 0.7f);
  EXPECT_EQ(DiarizerConfig::defaultConfig.chunkDuration, 10.0f);
}

}  // namespace
}  // namespace tessaro
