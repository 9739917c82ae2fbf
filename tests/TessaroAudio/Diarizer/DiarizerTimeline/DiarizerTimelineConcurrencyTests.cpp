// One thread feeds chunks while others read, snapshot, roll back and rename
// slots: every operation sees the timeline whole (run under ThreadSanitizer).

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace tessaro {
namespace {

// The same slot count sizes each generated frame and bounds the speakerIndex range that wellFormed
// accepts.
constexpr int64_t slots = 3;

// Values are frame-major, one per slot per frame, each drawn uniformly from [0, 1).
std::vector<float> randomFrames(std::mt19937_64& generator, int64_t frames) {
  std::uniform_real_distribution<float> probability(0.0f, 1.0f);
  std::vector<float> values(static_cast<std::size_t>(frames * slots));
  for (float& v : values) v = probability(generator);
  return values;
}

// Lists are never seen half-written. (They need not be in time order: a
// speaker kept through a rollback keeps its later segments.)
bool wellFormed(const std::vector<DiarizerSegment>& segments) {
  for (const auto& segment : segments) {
    // A segment is rejected if its end precedes its start or its slot lies outside 0 to slots − 1.
    if (segment.endFrame < segment.startFrame || segment.speakerIndex < 0 || segment.speakerIndex >= slots) {
      return false;
    }
  }
  return true;
}

TEST(DiarizerTimelineConcurrencyTest, FeedingWhileOthersReadSnapshotRollBackAndRename) {
  // 3 slots with 0.08 s frames, onset 0.5 and offset 0.4, pads of 1 frame, minimum on 1, minimum
  // off 2. No storage limit is set, so every finalized frame is kept.
  DiarizerTimeline timeline(DiarizerTimelineConfig::withFrames(slots, 0.08f, 0.5f, 0.4f, 1, 1, 1, 2));
  std::atomic<bool> feeding{true};
  std::atomic<int64_t> problems{0};

  std::thread feeder([&] {
    std::mt19937_64 generator(11);
    for (int chunk = 0; chunk < 1500; ++chunk) {
      // Each chunk adds 6 finalized and 7 look-ahead frames. Every 100th chunk is followed by
      // finalize, which also exercises moving the tentative part.
      timeline.addPredictions(randomFrames(generator, 6), randomFrames(generator, 7));
      if (chunk % 100 == 99) timeline.finalize();
    }
    feeding = false;
  });
  auto reader = [&] {
    while (feeding) {
      for (const auto& [slot, speaker] : timeline.speakers()) {
        if (!wellFormed(speaker->finalizedSegments()) || !wellFormed(speaker->tentativeSegments())) ++problems;
        speaker->speechDuration();
        speaker->description();
      }
      // Before any frame is finalized this gives −1, and the range check then skips it. NaN is
      // accepted because a rollback can leave the queried frame out of reach.
      const int64_t frame = timeline.numFinalizedFrames() - 1;
      const float p = timeline.probability(frame % slots, frame);
      if (frame >= 0 && !(p >= 0.0f && p <= 1.0f) && !std::isnan(p)) ++problems;
      timeline.hasSegments();
      timeline.duration();
    }
  };
  std::thread readerA(reader);
  std::thread readerB(reader);
  std::thread snapshots([&] {
    std::optional<DiarizerTimeline::Snapshot> saved;
    for (int round = 0; feeding; ++round) {
      const auto snapshot = timeline.takeSnapshot();
      // A snapshot taken mid-feed must hold exactly numFinalizedFrames × 3 values, or it was read
      // half-updated.
      if (static_cast<int64_t>(snapshot.finalizedPredictions.size()) != snapshot.numFinalizedFrames * slots) {
        ++problems;
      }
      if (round % 50 == 0) saved = snapshot;
      // A snapshot is saved every 50 rounds and rolled back to 25 rounds later. The keep-speakers
      // flag alternates: true at round 25 mod 100, false at round 75.
      if (round % 50 == 25 && saved) timeline.rollback(*saved, round % 100 == 25);
    }
  });
  std::thread renamer([&] {
    for (int round = 0; feeding; ++round) {
      const int64_t slot = round % slots;
      if (auto speaker = timeline.upsertSpeaker("Speaker " + std::to_string(round), slot)) speaker->name();
      // Removing a slot now and then makes later upserts there create a new speaker instead of
      // renaming one.
      if (round % 97 == 0) timeline.removeSpeaker(slot, false);
    }
  });
  feeder.join();
  readerA.join();
  readerB.join();
  snapshots.join();
  renamer.join();

  EXPECT_EQ(problems.load(), 0);
  const auto snapshot = timeline.takeSnapshot();
  EXPECT_EQ(static_cast<int64_t>(snapshot.finalizedPredictions.size()), snapshot.numFinalizedFrames * slots);
}

}  // namespace
}  // namespace tessaro
