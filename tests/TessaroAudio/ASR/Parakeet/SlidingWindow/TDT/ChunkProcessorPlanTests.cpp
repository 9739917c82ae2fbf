#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace tessaro;
using Decision = ChunkProcessor::ChunkStartDecision;

constexpr int64_t kFrameSize = 1280;

}  // namespace

namespace tessaro {
void PrintTo(const ChunkProcessor::ChunkStartDecision& d, std::ostream* os) {
  *os << "(" << d.start << ", " << (d.useWarmupPrefix ? "warm-up" : "none") << ")";
}
}  // namespace tessaro

namespace {

ChunkProcessor processorOver(std::vector<float> samples, int64_t warmupFrames = 0) {
  const auto total = static_cast<int64_t>(samples.size());
  return ChunkProcessor(std::make_shared<ArrayAudioSampleSource>(std::move(samples)), total, AppLogger("ChunkProcessor"),
                        2.0, 1280, warmupFrames);
}

// Every window of an even number of samples starting at an even index has a
// mean square of exactly 1.25 (alternating 1.5 and 0.5).
std::vector<float> loudAlternating(int64_t count) {
  std::vector<float> samples(static_cast<std::size_t>(count));
  for (int64_t i = 0; i < count; ++i) samples[static_cast<std::size_t>(i)] = i % 2 == 0 ? 1.5f : 0.5f;
  return samples;
}

void fill(std::vector<float>& samples, int64_t begin, int64_t end, float value) {
  for (int64_t i = begin; i < end; ++i) samples[static_cast<std::size_t>(i)] = value;
}

TEST(ChunkLayout, TheApplicationAndTheOtherVersionsGetTheirChunkStrideAndContext) {
  struct Case {
    bool melContext;
    bool v3;
    int64_t warmupFrames;
    ChunkProcessor::ChunkLayout expected;
  } cases[] = {
      {false, true, 0, {239360, 207360, 0, 0}},     // v3: 187 frames, stride 162 frames
      {true, false, 0, {238080, 206080, 1280, 0}},  // v2, tdtCtc110m, tdtJa, none: 186 and 161 frames
      {true, true, 0, {238080, 206080, 1280, 0}},   // an override turning mel context on for v3
      {false, true, 7, {239360, 207360, 0, 8960}},  // a warm-up prefix only without mel context on v3
      {false, false, 7, {239360, 207360, 0, 0}},
  };
  for (const Case& c : cases) {
    const ChunkProcessor processor = processorOver({}, c.warmupFrames);
    EXPECT_EQ(processor.chunkLayout(c.melContext, c.v3), c.expected) << c.melContext << c.v3 << c.warmupFrames;
  }
}

TEST(ChunkStride, OverlapIsCappedAtHalfAChunkAndRoundedToFrames) {
  const ChunkProcessor processor = processorOver({});
  EXPECT_EQ(processor.strideSamples(239360), 207360);
  EXPECT_EQ(processor.strideSamples(40000), 20480);  // overlap min(20000, 32000) → 19200
  EXPECT_EQ(processor.strideSamples(1280), 1280);    // never below one frame
  ChunkProcessor odd = processorOver({});
  odd.overlapSeconds = 0.1;  // 1600 samples → one frame of overlap
  EXPECT_EQ(odd.strideSamples(239360), 238080);
  EXPECT_THROW(ChunkProcessor(std::make_shared<ArrayAudioSampleSource>(std::vector<float>{}), 0, AppLogger("x"), NAN),
               std::invalid_argument);
}

TEST(RegularChunkStarts, MultiplesOfTheStrideBelowTheEndAndAlwaysZero) {
  EXPECT_EQ(processorOver({}).regularChunkStarts(207360), (std::vector<Decision>{{0, false}}));
  EXPECT_EQ(processorOver(std::vector<float>(414720)).regularChunkStarts(207360),
            (std::vector<Decision>{{0, false}, {207360, false}}));
  EXPECT_EQ(processorOver(std::vector<float>(414721)).regularChunkStarts(207360),
            (std::vector<Decision>{{0, false}, {207360, false}, {414720, false}}));
}

TEST(SilenceAlignedStarts, AQuietFrameNearTheNominalStartIsChosen) {
  // Nominal start 207,360 (frame 162) for 300,000 samples; candidates lie
  // between frame 112 and the latest start allowed, frame 181.
  struct Case {
    const char* name;
    int64_t quietFrame;
    float quietLevel;  // sample value around the quiet frame (mean square = level²)
    int64_t expectedStart;
  } cases[] = {
      // 0.0625 is exactly 0.05 × the median 1.25: the wide search accepts it.
      {"exactly the wide ratio", 175, 0.25f, 175 * kFrameSize},
      {"wide search reaches 50 frames back", 112, 0.0f, 112 * kFrameSize},
      // 0.25 fails the wide test; within ±6 frames it passes the narrow one.
      {"narrow search", 166, 0.5f, 166 * kFrameSize},
      // Outside ±6 frames the narrow search finds nothing quiet: default start.
      {"default start", 170, 0.5f, 162 * kFrameSize},
  };
  for (const Case& c : cases) {
    std::vector<float> samples = loudAlternating(300000);
    fill(samples, c.quietFrame * kFrameSize - kFrameSize, c.quietFrame * kFrameSize + kFrameSize, c.quietLevel);
    const auto starts = processorOver(samples).silenceAlignedChunkStarts(239360, 207360, false);
    EXPECT_EQ(starts, (std::vector<Decision>{{0, false}, {c.expectedStart, false}})) << c.name;
  }
}

TEST(SilenceAlignedStarts, DigitalSilencePicksTheEarliestCandidate) {
  const auto starts = processorOver(std::vector<float>(300000)).silenceAlignedChunkStarts(239360, 207360, false);
  EXPECT_EQ(starts, (std::vector<Decision>{{0, false}, {112 * kFrameSize, false}}));
}

TEST(SilenceAlignedStarts, EveryChunkOverlapsItsSuccessorAndStartsAfterIt) {
  // A long recording with quiet points scattered at random frames.
  std::vector<float> samples = loudAlternating(16000 * 180);
  for (int64_t f = 37; f * kFrameSize < static_cast<int64_t>(samples.size()); f += 97)
    fill(samples, f * kFrameSize - kFrameSize, f * kFrameSize + kFrameSize, 0.0f);
  const ChunkProcessor processor = processorOver(samples);
  const auto starts = processor.silenceAlignedChunkStarts(239360, 207360, false);
  // One start per nominal stride position plus the leading 0.
  EXPECT_EQ(starts.size(), static_cast<std::size_t>((16000 * 180 - 1) / 207360 + 1));
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GT(starts[i].start, starts[i - 1].start);
    EXPECT_LE(starts[i].start, starts[i - 1].start + 239360 - 7680);
    EXPECT_EQ(starts[i].start % kFrameSize, 0);
  }
}

TEST(SilenceAlignedStarts, WarmupFlagsFollowTheAudioAfterTheStart) {
  std::vector<float> samples = loudAlternating(300000);
  fill(samples, 175 * kFrameSize - kFrameSize, 175 * kFrameSize + kFrameSize, 0.0f);
  const ChunkProcessor processor = processorOver(samples);
  // Speech follows within 0.2 s of the quiet start: a warm-up prefix is wanted.
  EXPECT_EQ(processor.silenceAlignedChunkStarts(239360, 207360, true),
            (std::vector<Decision>{{0, false}, {175 * kFrameSize, true}}));
  EXPECT_EQ(processor.silenceAlignedChunkStarts(239360, 207360, false),
            (std::vector<Decision>{{0, false}, {175 * kFrameSize, false}}));

  // 3,200 quiet samples after the start: no warm-up.
  std::vector<float> longQuiet = loudAlternating(300000);
  fill(longQuiet, 175 * kFrameSize - kFrameSize, 175 * kFrameSize + 3200, 0.0f);
  EXPECT_EQ(processorOver(longQuiet).silenceAlignedChunkStarts(239360, 207360, true),
            (std::vector<Decision>{{0, false}, {175 * kFrameSize, false}}));
}

TEST(SilenceAlignedStarts, AQuietStartHandingOverInLoudAudioYieldsToTheLoudNominalStart) {
  // The quiet frame 150 lies before the default start (frame 162), its chunk
  // would hand over at 150 × 1280 + 231,680 inside loud audio, and the default
  // start is loud too: the default start wins, without warm-up.
  std::vector<float> samples(450000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i % 2 == 0 ? 1.5f : 0.5f;
  fill(samples, 150 * kFrameSize - kFrameSize, 150 * kFrameSize + kFrameSize, 0.0f);
  const auto starts = processorOver(samples).silenceAlignedChunkStarts(239360, 207360, true);
  ASSERT_GE(starts.size(), 2u);
  EXPECT_EQ(starts[1], (Decision{162 * kFrameSize, false}));
}

TEST(SilenceAlignedStarts, AStartNotAfterThePreviousOneBecomesPreviousPlusStride) {
  // A stride far beyond the chunk: every searched candidate lies after the
  // latest start allowed, so the default start (the latest) is used.
  const ChunkProcessor processor = processorOver(std::vector<float>(100000));
  const auto starts = processor.silenceAlignedChunkStarts(10240, 5120, false);
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_LE(starts[i].start, starts[i - 1].start + 10240 - 7680);

  // With a chunk no longer than the minimum overlap the latest start is not
  // after the previous one: the plan falls back to previous + stride.
  const auto fallback = processorOver(std::vector<float>(20000)).silenceAlignedChunkStarts(7680, 6400, false);
  EXPECT_EQ(fallback, (std::vector<Decision>{{0, false}, {6400, false}, {12800, false}, {19200, false}}));
}

TEST(SpeechEnd, StepsBackOverTrailingSilenceInEndAlignedWindows) {
  std::vector<float> samples(16000 * 20, 0.0f);
  fill(samples, 0, 16000 * 17, 0.1f);
  // The last window reaching speech ends at T − k × 1280 for the first k whose
  // window overlaps the speech.
  const int64_t total = 16000 * 20;
  int64_t expected = total;
  while (expected - kFrameSize >= 16000 * 17) expected -= kFrameSize;
  EXPECT_EQ(processorOver(samples).speechEndSamples(), expected);
  EXPECT_NEAR(static_cast<double>(total - expected) / 16000, 3.0, 0.08);

  EXPECT_EQ(processorOver(std::vector<float>(50000)).speechEndSamples(), 50000);  // quiet throughout
  EXPECT_EQ(processorOver({}).speechEndSamples(), 0);
  std::vector<float> faint(50000, 0.0f);
  fill(faint, 49000, 50000, 0.0005f);
  EXPECT_EQ(processorOver(faint).speechEndSamples(), 50000);
}

TEST(WarmupTest, QuietOnlyWhenEvery320SampleWindowOfTheFirst3200IsQuiet) {
  std::vector<float> samples(10000, 0.0f);
  const ChunkProcessor quiet = processorOver(samples);
  EXPECT_FALSE(quiet.shouldUseWarmupPrefix(0));
  EXPECT_TRUE(quiet.shouldUseWarmupPrefix(10000));  // at the end of the recording
  EXPECT_TRUE(quiet.shouldUseWarmupPrefix(8000));   // reaches the end before 3,200 samples

  fill(samples, 3100, 3199, 0.01f);
  EXPECT_TRUE(processorOver(samples).shouldUseWarmupPrefix(0));
  EXPECT_FALSE(processorOver(samples).shouldUseWarmupPrefix(3200));
}

TEST(BoundaryEnergy, ClipsItsWindowToTheRecording) {
  std::vector<float> samples(4000, 0.5f);
  const ChunkProcessor processor = processorOver(samples);
  EXPECT_FLOAT_EQ(processor.boundaryEnergyScore(0, 1280), 0.25f);
  EXPECT_FLOAT_EQ(processor.boundaryEnergyScore(6000, 1280), 0.0f);
}

}  // namespace
