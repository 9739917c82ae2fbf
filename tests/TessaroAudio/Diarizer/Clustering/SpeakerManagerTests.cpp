/*
 * Tests SpeakerManager's assignment and initialization. assignSpeaker either matches an embedding
 * to a stored speaker or creates a new numeric id, findSpeaker and findMatchingSpeakers search by
 * cosine distance, and initializeKnownSpeakers loads records under a clash mode. The tests follow
 * the two counters, nextSpeakerId and highestSpeakerId, through inserts, clashes, resets and an
 * exhausted id space, and they check exact messages through the captured SpeakerManager log
 * category. Embeddings come from the axis and atCosine helpers, whose distances are known exactly;
 * the last test uses noisy random directions over several seeds.
 */
#include "TessaroAudio/Diarizer/Clustering/SpeakerManager.h"

#include "tests/TessaroAudio/Diarizer/Clustering/SpeakerEmbeddings.h"
#include "tests/TessaroAudio/Diarizer/Clustering/SpeakerLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tessaro {
namespace {

using platform::LogLevel;
using testing::atCosine;
using testing::axis;

// A fixed timestamp, so that stored dates can be compared exactly and a refreshed updatedAt can be
// shown to be later.
const SpeakerDate longAgo = SpeakerDate(std::chrono::microseconds(1'000'000'000'000'000));

// A preloaded record named Known plus its id, with duration 1.0 and both dates set to longAgo, so
// that a test can tell stored names from created ones.
Speaker known(const std::string& id, std::vector<float> embedding = axis(0), bool permanent = false) {
  return Speaker(id, "Known " + id, embedding, 1.0f, longAgo, longAgo, permanent);
}

class SpeakerManagerTest : public ::testing::Test {
protected:
  testing::SpeakerLogCapture log_{"SpeakerManager"};
  SpeakerManager manager_{0.65f, 0.45f, 1.0f, 2.0f};
};

TEST_F(SpeakerManagerTest, FirstSegmentCreatesSpeakerOneAndTheSameVoiceMatchesIt) {
  // With nothing stored, the closest distance is infinite, so the segment becomes speaker 1 and
  // its sample becomes the first raw embedding.
  const auto first = manager_.assignSpeaker(axis(0), 2.0f, 0.9f);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id, "1");
  EXPECT_EQ(first->name, "Speaker 1");
  EXPECT_EQ(first->rawEmbeddings.size(), 1u);
  EXPECT_EQ(first->updateCount, 1);
  EXPECT_TRUE(log_.logged(LogLevel::info, "Created new speaker 1 (distance to closest: inf)"));
  EXPECT_EQ(manager_.nextSpeakerId(), 2);
  EXPECT_EQ(manager_.highestSpeakerId(), 1);

  // The identical embedding is at distance 0 and matches: updateCount rises to 2 and duration to 2
  // + 3 = 5.
  const auto second = manager_.assignSpeaker(axis(0), 3.0f, 0.9f);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->id, "1");
  EXPECT_EQ(second->updateCount, 2);
  EXPECT_FLOAT_EQ(second->duration, 5.0f);
  EXPECT_EQ(manager_.speakerCount(), 1);
}

TEST_F(SpeakerManagerTest, MatchBeyondTheUpdateLimitAddsSecondsOnly) {
  manager_.initializeKnownSpeakers({known("1")}, SpeakerInitializationMode::merge, false);
  // Distance 0.5 is below the 0.65 threshold, so speaker 1 is chosen, but the record's embedding,
  // updateCount and empty history stay as they were. Only the duration (1 + 2.5 = 3.5) and
  // updatedAt change.
  const auto matched = manager_.assignSpeaker(atCosine(0.5f), 2.5f, 0);
  ASSERT_TRUE(matched);
  EXPECT_EQ(matched->id, "1");
  EXPECT_EQ(matched->currentEmbedding, axis(0));
  EXPECT_EQ(matched->updateCount, 1);
  EXPECT_TRUE(matched->rawEmbeddings.empty());
  EXPECT_FLOAT_EQ(matched->duration, 3.5f);
  EXPECT_GT(matched->updatedAt, longAgo);
}

TEST_F(SpeakerManagerTest, ThresholdIsStrictInAssignmentAndInclusiveInFinding) {
  manager_.speakerThreshold = 1.0f;
  manager_.assignSpeaker(axis(0), 2.0f, 0);
  // Orthogonal: distance exactly 1.0, not below the threshold, so a new speaker.
  const auto created = manager_.assignSpeaker(axis(1), 2.0f, 0);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->id, "2");
  EXPECT_TRUE(log_.logged(LogLevel::info, "Created new speaker 2 (distance to closest: 1.0)"));

  // findSpeaker is inclusive. Axis 2 is orthogonal to both stored speakers, at a distance of
  // exactly 1.0, so a 1.0 threshold finds one and findMatchingSpeakers returns both; 0.99 finds
  // none and reports infinity.
  const auto found = manager_.findSpeaker(axis(2), 1.0f);
  ASSERT_TRUE(found.id);
  EXPECT_EQ(found.distance, 1.0f);
  EXPECT_EQ(manager_.findMatchingSpeakers(axis(2), 1.0f).size(), 2u);
  const auto none = manager_.findSpeaker(axis(2), 0.99f);
  EXPECT_FALSE(none.id);
  EXPECT_EQ(none.distance, std::numeric_limits<float>::infinity());
}

TEST_F(SpeakerManagerTest, RefusalsLeaveTheDatabaseAlone) {
  // A 0.5 s segment is too short to create a speaker, a NaN duration is refused, and a 255-value
  // embedding fails the size check. None of them adds a record or moves the counter.
  EXPECT_FALSE(manager_.assignSpeaker(axis(0), 0.5f, 0));
  EXPECT_TRUE(log_.logged(LogLevel::debug, "Audio segment too short (0.5s) to create new speaker"));
  EXPECT_FALSE(manager_.assignSpeaker(axis(0), std::nanf(""), 0));
  EXPECT_FALSE(manager_.assignSpeaker(std::vector<float>(255, 1.0f), 5.0f, 0));
  EXPECT_TRUE(log_.logged(LogLevel::error, "Invalid embedding size: 255"));
  EXPECT_EQ(manager_.speakerCount(), 0);
  EXPECT_EQ(manager_.nextSpeakerId(), 1);
}

TEST_F(SpeakerManagerTest, AllZeroEmbeddingCreatesASpeakerWithoutHistory) {
  // An all-zero embedding still creates a speaker but adds no raw history, and findSpeaker cannot
  // match it even with a threshold of 2.0.
  const auto created = manager_.assignSpeaker(std::vector<float>(256, 0.0f), 2.0f, 0);
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->rawEmbeddings.empty());
  EXPECT_FALSE(manager_.findSpeaker(std::vector<float>(256, 0.0f), 2.0f).id);
}

TEST_F(SpeakerManagerTest, ThresholdArgumentOverridesForOneCallAndNewNameNamesTheSpeaker) {
  // The fifth argument names the created speaker.
  manager_.assignSpeaker(axis(0), 2.0f, 0, std::nullopt, "Ann");
  EXPECT_EQ(manager_.getSpeaker("1")->name, "Ann");
  // Distance 0.8: beyond the record's 0.65, within an explicit 0.9.
  EXPECT_EQ(manager_.assignSpeaker(atCosine(0.2f), 2.0f, 0, 0.9f)->id, "1");
  EXPECT_EQ(manager_.assignSpeaker(atCosine(0.2f), 2.0f, 0)->id, "2");
  // The per-call threshold leaves the stored threshold unchanged.
  EXPECT_EQ(manager_.speakerThreshold, 0.65f);
}

TEST_F(SpeakerManagerTest, MatchingSpeakersComeNearestFirst) {
  // Distances from axis 0 are 0.5 for a, 0.1 for b and 1.9 for c. With the default 0.65, only b
  // and a match, nearest first.
  manager_.upsertSpeaker("a", std::nullopt, atCosine(0.5f), 1, {}, 1, std::nullopt, std::nullopt, false);
  manager_.upsertSpeaker("b", std::nullopt, atCosine(0.9f), 1, {}, 1, std::nullopt, std::nullopt, false);
  manager_.upsertSpeaker("c", std::nullopt, atCosine(-0.9f), 1, {}, 1, std::nullopt, std::nullopt, false);
  const auto matches = manager_.findMatchingSpeakers(axis(0));
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].id, "b");
  EXPECT_EQ(matches[1].id, "a");
  // From axis 1 the nearest speaker, a, is about 1 − 0.866 = 0.13 away, so a 0.01 threshold
  // matches nothing.
  EXPECT_TRUE(manager_.findMatchingSpeakers(axis(1), 0.01f).empty());
}

TEST_F(SpeakerManagerTest, KnownSpeakersSetTheCountersFromTheirNumericIds) {
  // In reset mode, the numeric ids 3 and 10 set highest to 10 and next to 11, and the next created
  // speaker takes 11.
  manager_.initializeKnownSpeakers({known("3"), known("10")}, SpeakerInitializationMode::reset, false);
  EXPECT_EQ(manager_.highestSpeakerId(), 10);
  EXPECT_EQ(manager_.nextSpeakerId(), 11);
  EXPECT_TRUE(log_.logged(LogLevel::info, "Initialized known speaker: 3 with 0 raw embeddings"));
  EXPECT_TRUE(log_.logged(LogLevel::info, "Initialized with 2 known speakers, next ID will be: 11"));
  EXPECT_EQ(manager_.assignSpeaker(axis(5), 2.0f, 0)->id, "11");

  SpeakerManager named(0.65f, 0.45f, 1.0f, 2.0f);
  // The non-numeric alice and the negative -4 do not move the counter, and bob's 3-value embedding
  // is skipped, which leaves two speakers.
  named.initializeKnownSpeakers({known("alice"), known("-4"), known("bob", axis(1, 3))},
                                SpeakerInitializationMode::merge, false);
  EXPECT_EQ(named.nextSpeakerId(), 1);
  EXPECT_EQ(named.speakerCount(), 2);
  EXPECT_TRUE(log_.logged(LogLevel::warning, "Skipping speaker bob - invalid embedding size: 3"));
}

TEST_F(SpeakerManagerTest, ClashesFollowTheModeAndPermanence) {
  // Each row gives the clash mode, whether the stored 4 is permanent, the preserve flag, the
  // expected warning, the name that survives and the counter afterwards. The counter reaches 5
  // only in the rows where the incoming record is taken.
  struct Case {
    SpeakerInitializationMode mode;
    bool storedPermanent;
    bool preserve;
    const char* warning;
    const char* nameAfter;
    int64_t nextAfter;
  };
  const Case cases[] = {
      {SpeakerInitializationMode::skip, false, false, "Speaker 4 is already initialized. Skipping new speaker.",
       "Stored", 1},
      {SpeakerInitializationMode::merge, true, true,
       "Failed to merge Speaker 4 into Speaker 4 because the existing speaker is permanent. Skipping", "Stored", 1},
      {SpeakerInitializationMode::merge, true, false, "Speaker 4 is already initialized. Merging with old speaker.",
       "Incoming", 5},
      {SpeakerInitializationMode::overwrite, true, true, "Failed to overwrite Speaker 4 because it is permanent. Skipping",
       "Stored", 1},
      {SpeakerInitializationMode::overwrite, false, true,
       "Speaker 4 is already initialized. Overwriting old speaker.", "Incoming", 5},
      {SpeakerInitializationMode::reset, true, true, "Failed to overwrite Speaker 4 because it is permanent. Skipping",
       "Stored", 1},
  };
  for (const auto& c : cases) {
    SpeakerManager manager(0.65f, 0.45f, 1.0f, 2.0f);
    Speaker stored("4", "Stored", axis(0), 2.0f, longAgo, longAgo, c.storedPermanent);
    manager.upsertSpeaker(stored);
    log_.clear();
    Speaker incoming("4", "Incoming", axis(0), 3.0f, longAgo, longAgo);
    manager.initializeKnownSpeakers({incoming}, c.mode, c.preserve);
    // The warning text is streamed on failure so that the failing row can be identified.
    EXPECT_TRUE(log_.logged(LogLevel::warning, c.warning)) << c.warning;
    EXPECT_EQ(manager.getSpeaker("4")->name, c.nameAfter) << c.warning;
    EXPECT_EQ(manager.nextSpeakerId(), c.nextAfter) << c.warning;
  }
  // A merge adds the incoming record into the stored one.
  SpeakerManager manager(0.65f, 0.45f, 1.0f, 2.0f);
  // The incoming duration 3 plus the stored 2 gives 5, and the two updates give an updateCount of
  // 2.
  manager.upsertSpeaker(Speaker("4", "Stored", axis(0), 2.0f, longAgo, longAgo));
  manager.initializeKnownSpeakers({Speaker("4", "Incoming", axis(0), 3.0f)}, SpeakerInitializationMode::merge, true);
  EXPECT_FLOAT_EQ(manager.getSpeaker("4")->duration, 5.0f);
  EXPECT_EQ(manager.getSpeaker("4")->updateCount, 2);
}

TEST_F(SpeakerManagerTest, ResetKeepingPermanentSpeakersContinuesAfterTheirHighestId) {
  manager_.initializeKnownSpeakers({known("2", axis(0), true), known("7", axis(1), true), known("9", axis(2))},
                                   SpeakerInitializationMode::merge, false);
  // Keeping permanent speakers drops 9 and restarts the counter after the highest kept id, 7.
  manager_.reset(true);
  EXPECT_EQ(manager_.speakerIds(), (std::vector<std::string>{"2", "7"}));
  EXPECT_EQ(manager_.nextSpeakerId(), 8);
  EXPECT_EQ(manager_.highestSpeakerId(), 7);
  EXPECT_TRUE(log_.logged(LogLevel::info, "Speaker database reset"));
  // A full reset empties the database and returns both counters to 1 and 0.
  manager_.reset(false);
  EXPECT_EQ(manager_.speakerCount(), 0);
  EXPECT_EQ(manager_.nextSpeakerId(), 1);
  EXPECT_EQ(manager_.highestSpeakerId(), 0);
}

TEST_F(SpeakerManagerTest, CreatedIdsSkipIdsAlreadyStored) {
  // Stored "2" and "3" are not counted when "1" is taken in, so the counter
  // points at a taken id afterwards.
  manager_.initializeKnownSpeakers({known("2", axis(1)), known("3", axis(2))}, SpeakerInitializationMode::merge,
                                   false);
  manager_.initializeKnownSpeakers({known("1", axis(0))}, SpeakerInitializationMode::merge, false);
  EXPECT_EQ(manager_.nextSpeakerId(), 2);
  // Creation passes over the taken 2 and 3 and uses 4, leaving both stored records untouched and
  // the counter at 5.
  const auto created = manager_.assignSpeaker(axis(9), 2.0f, 0);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->id, "4");
  EXPECT_EQ(manager_.getSpeaker("2")->name, "Known 2");
  EXPECT_EQ(manager_.getSpeaker("3")->name, "Known 3");
  EXPECT_EQ(manager_.nextSpeakerId(), 5);

  SpeakerManager full(0.65f, 0.45f, 1.0f, 2.0f);
  // A stored id equal to the largest int64 leaves no room for another id, so assignSpeaker returns
  // nothing and adds no speaker.
  full.upsertSpeaker(known("9223372036854775807", axis(1)));
  EXPECT_EQ(full.nextSpeakerId(), std::numeric_limits<int64_t>::max());
  EXPECT_FALSE(full.assignSpeaker(axis(9), 2.0f, 0));
  EXPECT_EQ(full.speakerCount(), 1);
}

TEST_F(SpeakerManagerTest, CopiesAreIndependentDatabases) {
  manager_.assignSpeaker(axis(0), 2.0f, 0);
  // Copying the manager copies its speakers. Creating and renaming in the copy leave the original
  // with one speaker named Speaker 1 and its counter at 2.
  SpeakerManager copy = manager_;
  copy.assignSpeaker(axis(1), 2.0f, 0);
  copy.upsertSpeaker("1", "Renamed", axis(0), 9, {}, 1, std::nullopt, std::nullopt, false);
  EXPECT_EQ(manager_.speakerCount(), 1);
  EXPECT_EQ(manager_.getSpeaker("1")->name, "Speaker 1");
  EXPECT_EQ(manager_.nextSpeakerId(), 2);
  EXPECT_EQ(copy.speakerCount(), 2);
}

TEST_F(SpeakerManagerTest, ThreeSyntheticVoicesInRandomOrderBecomeThreeSpeakers) {
  for (const uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    std::mt19937_64 generator(seed);
    std::vector<std::vector<float>> voices;
    // Three random unit directions in 256 dimensions, each repeated 20 times in shuffled order.
    for (int v = 0; v < 3; ++v) voices.push_back(testing::randomDirection(generator));
    std::vector<int> order;
    for (int v = 0; v < 3; ++v) order.insert(order.end(), 20, v);
    std::shuffle(order.begin(), order.end(), generator);

    SpeakerManager manager(0.65f, 0.45f, 1.0f, 2.0f);
    // A noise of 0.03 per value gives a noise vector of length about 0.03 × √256 = 0.48. In these
    // seeds that keeps samples of one voice within the threshold, while distinct random directions
    // lie near distance 1.
    std::normal_distribution<float> noise(0.0f, 0.03f);
    std::map<int, std::string> idOfVoice;
    for (int voice : order) {
      std::vector<float> sample = voices[static_cast<std::size_t>(voice)];
      for (float& x : sample) x += noise(generator);
      const auto assigned = manager.assignSpeaker(sample, 2.0f, 0);
      ASSERT_TRUE(assigned) << "seed " << seed;
      const auto known = idOfVoice.find(voice);
      // The first sample of a voice must create a speaker, and every later sample must return that
      // same id.
      if (known == idOfVoice.end()) {
        EXPECT_EQ(assigned->updateCount, 1) << "seed " << seed;
        idOfVoice[voice] = assigned->id;
      } else {
        EXPECT_EQ(assigned->id, known->second) << "seed " << seed;
      }
    }
    EXPECT_EQ(manager.speakerCount(), 3) << "seed " << seed;
    // Ids come out as 1, 2 and 3 in creation order.
    EXPECT_EQ(manager.speakerIds(), (std::vector<std::string>{"1", "2", "3"})) << "seed " << seed;
  }
}

}  // namespace
}  // namespace tessaro
