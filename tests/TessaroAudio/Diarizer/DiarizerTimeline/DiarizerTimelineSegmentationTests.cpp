// The timeline's segmentation against a plain run-based segmenter written
// here: speech runs start above the onset threshold, last while at or above
// the offset threshold, are padded, are kept when at least minFramesOn long,
// and are joined across gaps of at most minFramesOff. Seeded random streams
// with random settings, fed whole and in random chunks with random look-ahead.

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

namespace tessaro {
namespace {

// One expected segment: start and end frames plus mean activity, compared exactly.
struct Expected {
  int64_t start, end;
  float activity;
  bool operator==(const Expected&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Expected& e) {
  return out << "[" << e.start << ", " << e.end << ") " << e.activity;
}

using SlotSegments = std::vector<std::vector<Expected>>;

// Per slot, a run starts only when p exceeds the onset, continues while p is at least the offset,
// and ends at the first other frame. NaN fails both comparisons, so it ends a run and never starts
// one. Runs shorter than minFramesOn are dropped before padding. A kept run joins the previous
// segment when the previous padded end plus minFramesOff reaches its padded start. Activity
// averages only the frames of kept runs, never the pad or gap frames.
SlotSegments referenceSegments(const std::vector<float>& predictions, const DiarizerTimelineConfig& config) {
  const int64_t n = config.numSpeakers;
  const auto frames = static_cast<int64_t>(predictions.size()) / n;
  SlotSegments result(static_cast<std::size_t>(n));
  for (int64_t slot = 0; slot < n; ++slot) {
    struct Run {
      int64_t first, end;
      float sum;
      int64_t count;
    };
    std::vector<Run> runs;
    bool speaking = false;
    Run run{};
    for (int64_t t = 0; t < frames; ++t) {
      // Predictions are frame-major: frame t of slot s sits at index t × n + s.
      const float p = predictions[static_cast<std::size_t>(t * n + slot)];
      if (!speaking) {
        if (p > config.onsetThreshold) {
          run = {t, 0, evaluateActivity(config.activityType, p), 1};
          speaking = true;
        }
      } else if (p >= config.offsetThreshold) {
        run.sum += evaluateActivity(config.activityType, p);
        run.count += 1;
      } else {
        run.end = t;
        runs.push_back(run);
        speaking = false;
      }
    }
    // A run still open at the last frame closes at the stream's end.
    if (speaking) {
      run.end = frames;
      runs.push_back(run);
    }
    struct Open {
      int64_t start, end;
      float sum;
      int64_t count;
    };
    std::optional<Open> current;
    auto close = [&] {
      if (current) result[slot].push_back({current->start, current->end, current->sum / static_cast<float>(current->count)});
    };
    for (const Run& r : runs) {
      // Length is measured before padding, so a 1-frame run with minFramesOn 2 is discarded
      // whatever the pads are.
      if (r.end - r.first < config.minFramesOn) continue;
      const int64_t start = r.first - config.onsetPadFrames;
      const int64_t end = r.end + config.offsetPadFrames;
      // With minFramesOff 2, a segment ending at 2 joins a run starting at 4, since 2 + 2 ≥ 4, but
      // not one starting at 5.
      if (current && current->end + config.minFramesOff >= start) {
        current->end = end;
        current->sum += r.sum;
        current->count += r.count;
      } else {
        close();
        current = Open{start, end, 0.0f + r.sum, r.count};
      }
    }
    close();
  }
  return result;
}

// Groups segments by their speakerIndex, which must lie below slots.
SlotSegments segmentsOf(const std::vector<DiarizerSegment>& list, int64_t slots) {
  SlotSegments result(static_cast<std::size_t>(slots));
  for (const auto& s : list) result[static_cast<std::size_t>(s.speakerIndex)].push_back({s.startFrame, s.endFrame, s.activity});
  return result;
}

// The segments the timeline's speakers hold, per slot (no speaker: none).
SlotSegments storedSegments(const DiarizerTimeline& timeline, bool finalized) {
  // A slot with no speaker keeps an empty list, matching a reference slot that never had speech.
  SlotSegments result(static_cast<std::size_t>(timeline.speakerCapacity()));
  for (const auto& [slot, speaker] : timeline.speakers()) {
    result[static_cast<std::size_t>(slot)] = segmentsOf(finalized ? speaker->finalizedSegments() : speaker->tentativeSegments(),
                                                        timeline.speakerCapacity())[static_cast<std::size_t>(slot)];
  }
  return result;
}

// One generated case: settings, the frame-major predictions, the frame count and a description
// printed when a comparison fails.
struct Stream {
  DiarizerTimelineConfig config;
  std::vector<float> predictions;
  int64_t frames;
  std::string description;
};

// Seeded, so every failure can be reproduced from the seed shown in its description.
Stream randomStream(uint64_t seed) {
  std::mt19937_64 generator(seed);
  auto uniformInt = [&](int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(generator); };
  auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(generator); };
  Stream stream;
  // Thresholds fall on tenths between 0.3 and 0.7, and are drawn independently, so the offset can
  // exceed the onset.
  const float onset = std::round(uniform(0.3f, 0.7f) * 10) / 10;
  const float offset = std::round(uniform(0.3f, 0.7f) * 10) / 10;
  stream.config = DiarizerTimelineConfig::withFrames(
      uniformInt(1, 4), 0.08f, onset, offset, uniformInt(0, 3), uniformInt(0, 3), uniformInt(0, 3), uniformInt(0, 4),
      uniformInt(0, 1) ? DiarizerActivityType::logits : DiarizerActivityType::sigmoids);
  // Zero frames is possible and checks that an empty stream yields no segments.
  stream.frames = uniformInt(0, 160);
  const int64_t n = stream.config.numSpeakers;
  std::vector<bool> talking(static_cast<std::size_t>(n), false);
  for (int64_t t = 0; t < stream.frames; ++t) {
    for (int64_t s = 0; s < n; ++s) {
      // Each slot flips between talking and silent with chance 0.2 per frame. Talking draws from
      // [0.35, 1) and silence from [0, 0.65), so both ranges straddle every threshold.
      if (uniform(0, 1) < 0.2f) talking[static_cast<std::size_t>(s)] = !talking[static_cast<std::size_t>(s)];
      const float pick = uniform(0, 1);
      float p;
      // About 3% of values are NaN, and 5% each sit exactly on the onset or the offset, to
      // exercise the strict and non-strict comparisons.
      if (pick < 0.03f) {
        p = std::nanf("");
      } else if (pick < 0.08f) {
        p = onset;  // exactly at a threshold
      } else if (pick < 0.13f) {
        p = offset;
      } else {
        p = talking[static_cast<std::size_t>(s)] ? uniform(0.35f, 1.0f) : uniform(0.0f, 0.65f);
      }
      stream.predictions.push_back(p);
    }
  }
  std::ostringstream text;
  text << "seed " << seed << ": " << n << " slots, " << stream.frames << " frames, thresholds " << onset << "/"
       << offset << ", pads " << stream.config.onsetPadFrames << "/" << stream.config.offsetPadFrames << ", min on "
       << stream.config.minFramesOn << ", min off " << stream.config.minFramesOff;
  stream.description = text.str();
  return stream;
}

TEST(DiarizerTimelineSegmentationTest, CompleteBuildEqualsTheRunBasedReference) {
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    const Stream stream = randomStream(seed);
    // With the flag true the build closes every run, so the finalized segments must match the
    // reference and no tentative segments may remain.
    const DiarizerTimeline timeline(stream.predictions, stream.config, true);
    ASSERT_EQ(storedSegments(timeline, true), referenceSegments(stream.predictions, stream.config))
        << stream.description;
    ASSERT_EQ(storedSegments(timeline, false), SlotSegments(static_cast<std::size_t>(stream.config.numSpeakers)))
        << stream.description;
  }
}

// The same streams are fed in random chunks. After each chunk the timeline must equal a fresh
// build of the same finalized frames and look-ahead, and after finalize it must equal the
// reference.
TEST(DiarizerTimelineSegmentationTest, AnyChunkingMatchesAFreshBuildAfterEveryChunk) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    const Stream stream = randomStream(seed);
    const int64_t n = stream.config.numSpeakers;
    std::mt19937_64 generator(seed * 7919);
    auto uniformInt = [&](int64_t low, int64_t high) {
      return std::uniform_int_distribution<int64_t>(low, high)(generator);
    };
    DiarizerTimeline timeline(stream.config);
    SlotSegments emittedFinalized(static_cast<std::size_t>(n));
    int64_t fed = 0;
    while (fed < stream.frames) {
      // Each chunk takes 0 to 12 finalized frames and 0 to 9 look-ahead frames from what follows,
      // never running past the stream.
      const int64_t finalizedFrames = std::min(uniformInt(0, 12), stream.frames - fed);
      const int64_t lookAhead = std::min(uniformInt(0, 9), stream.frames - fed - finalizedFrames);
      const auto at = [&](int64_t frame) { return stream.predictions.begin() + frame * n; };
      const std::vector<float> finalized(at(fed), at(fed + finalizedFrames));
      const std::vector<float> tentative(at(fed + finalizedFrames), at(fed + finalizedFrames + lookAhead));
      const auto update = timeline.addPredictions(finalized, tentative);
      fed += finalizedFrames;
      const auto closed = segmentsOf(update.finalizedSegments, n);
      for (std::size_t s = 0; s < closed.size(); ++s) {
        emittedFinalized[s].insert(emittedFinalized[s].end(), closed[s].begin(), closed[s].end());
      }

      // The fresh build gets every finalized frame so far plus this chunk's look-ahead, with the
      // flag false, so its runs stay open like the streamed timeline's.
      const DiarizerTimeline fresh(std::vector<float>(stream.predictions.begin(), at(fed)), tentative, stream.config,
                                   false);
      ASSERT_EQ(storedSegments(timeline, true), storedSegments(fresh, true)) << stream.description << " at " << fed;
      ASSERT_EQ(storedSegments(timeline, false), storedSegments(fresh, false)) << stream.description << " at " << fed;
      // An update carries the whole current tentative set, not just the changes.
      ASSERT_EQ(segmentsOf(update.tentativeSegments, n), storedSegments(fresh, false)) << stream.description;
      // Finalized segments from all updates, concatenated, equal what is stored, so each is
      // reported exactly once.
      ASSERT_EQ(emittedFinalized, storedSegments(timeline, true)) << stream.description;
    }
    // finalize closes the runs still open, after which the streamed result must match the complete
    // reference.
    timeline.finalize();
    ASSERT_EQ(storedSegments(timeline, true), referenceSegments(stream.predictions, stream.config))
        << stream.description;
  }
}

}  // namespace
}  // namespace tessaro
