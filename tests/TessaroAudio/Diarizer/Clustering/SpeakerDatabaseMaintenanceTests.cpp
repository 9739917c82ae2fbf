/*
 * Exercises SpeakerManager's database maintenance: permanence, merging, finding mergeable pairs,
 * removal by age or by predicate, sorted queries, upsert, moving one raw sample between speakers,
 * and global statistics. Each test builds speakers through the fixture's add helper, then checks
 * the resulting records and the exact messages captured under the SpeakerManager log category. The
 * capture is declared before the manager, so its sink is installed before any manager call logs,
 * and it is destroyed after the manager.
 */
#include "TessaroAudio/Diarizer/Clustering/SpeakerManager.h"

#include "tests/TessaroAudio/Diarizer/Clustering/SpeakerEmbeddings.h"
#include "tests/TessaroAudio/Diarizer/Clustering/SpeakerLogCapture.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace speaker_database_maintenance_tests {

using platform::LogLevel;
using testing::atCosine;
using testing::axis;
using namespace std::chrono_literals;

// A fixed timestamp, so that dates set from it can be compared exactly against what the manager
// stores.
const SpeakerDate longAgo = SpeakerDate(std::chrono::microseconds(1'000'000'000'000'000));

// Gives a distinct segment id for each n by setting only the last of the 16 bytes, so that equal n
// compare equal and different n differ.
platform::UUID segment(uint8_t n) {
  platform::UUID::Bytes bytes{};
  bytes[15] = n;
  return platform::UUID(bytes);
}

class SpeakerDatabaseMaintenanceTest : public ::testing::Test {
protected:
  // Inserts through the field-by-field upsertSpeaker with longAgo as the creation date. An empty
  // updatedAt leaves the choice to the manager, while the removal-by-age test passes explicit past
  // times.
  void add(const std::string& id, std::vector<float> embedding = axis(0), bool permanent = false,
           float duration = 1.0f, int64_t updateCount = 1, std::vector<RawEmbedding> history = {},
           std::optional<SpeakerDate> updatedAt = std::nullopt) {
    manager_.upsertSpeaker(id, std::nullopt, embedding, duration, history, updateCount, longAgo, updatedAt,
                           permanent);
  }

  testing::SpeakerLogCapture log_{"SpeakerManager"};
  // 0.65 is the matching threshold that speakerThreshold reports; every manager in these tests is
  // built with the same four values.
  SpeakerManager manager_{0.65f, 0.45f, 1.0f, 2.0f};
};

TEST_F(SpeakerDatabaseMaintenanceTest, PermanenceProtectsFromRemoval) {
  add("1");
  // Kept so that the test can show that marking a speaker permanent does not touch its updatedAt.
  const SpeakerDate before = manager_.getSpeaker("1")->updatedAt;
  manager_.makeSpeakerPermanent("1");
  EXPECT_TRUE(log_.logged(LogLevel::info, "Marking speaker 1 as permanent."));
  EXPECT_EQ(manager_.getSpeaker("1")->updatedAt, before);
  // With the second argument true, a permanent speaker is refused and kept; with false, the same
  // call removes it.
  manager_.removeSpeaker("1", true);
  EXPECT_TRUE(log_.logged(LogLevel::warning, "Failed to remove speaker: 1 (Speaker is permanent)"));
  EXPECT_TRUE(manager_.hasSpeaker("1"));
  manager_.removeSpeaker("1", false);
  EXPECT_TRUE(log_.logged(LogLevel::info, "Removing speaker: 1"));
  EXPECT_FALSE(manager_.hasSpeaker("1"));

  // Removing an id that is already gone only logs a not-found warning.
  manager_.removeSpeaker("1", true);
  EXPECT_TRUE(log_.logged(LogLevel::warning, "Failed to remove speaker: 1 (Speaker not found)"));
  manager_.makeSpeakerPermanent("x");
  EXPECT_TRUE(log_.logged(LogLevel::warning, "Failed to mark speaker x as permanent (speaker not found)."));
  manager_.revokePermanence("x");
  EXPECT_TRUE(log_.logged(LogLevel::warning, "Failed to revoke permanence from speaker x (speaker not found)."));

  add("2", axis(0), true);
  add("3", axis(1), true);
  manager_.revokePermanence("2");
  EXPECT_TRUE(log_.logged(LogLevel::info, "Revoking permanence from speaker 2."));
  // Only 3 stays permanent after 2 is revoked, and resetPermanentFlags then clears the flag from
  // every speaker.
  EXPECT_EQ(manager_.permanentSpeakerIds(), std::vector<std::string>{"3"});
  manager_.resetPermanentFlags();
  EXPECT_TRUE(manager_.permanentSpeakerIds().empty());
}

TEST_F(SpeakerDatabaseMaintenanceTest, MergeSpeakerFoldsSourceIntoDestination) {
  add("1", axis(0), false, 2.0f);
  add("2", axis(1), false, 3.0f);
  // Merging a speaker into itself, or into the unknown id 9, leaves both speakers in place.
  manager_.mergeSpeaker("1", "1");
  manager_.mergeSpeaker("2", "9");
  EXPECT_EQ(manager_.speakerCount(), 2);
  manager_.makeSpeakerPermanent("2");
  // With 2 now permanent and the fourth argument true, the merge is refused and both records stay.
  manager_.mergeSpeaker("2", "1", std::nullopt, true);
  EXPECT_EQ(manager_.speakerCount(), 2);
  log_.clear();
  // With false, the permanent source is merged anyway: 2 disappears, 1's duration becomes 2 + 3 =
  // 5 and 1 takes the given name. The log is still empty after the clear, so a successful merge
  // writes nothing in this category.
  manager_.mergeSpeaker("2", "1", "Both", false);
  EXPECT_EQ(manager_.speakerIds(), std::vector<std::string>{"1"});
  EXPECT_FLOAT_EQ(manager_.getSpeaker("1")->duration, 5.0f);
  EXPECT_EQ(manager_.getSpeaker("1")->name, "Both");
  EXPECT_EQ(log_.count(), 0u);
}

TEST_F(SpeakerDatabaseMaintenanceTest, MergeablePairsPointAtThePermanentSide) {
  // "a" is visited first either way round.
  for (const bool firstPermanent : {true, false}) {
    SpeakerManager manager(0.65f, 0.45f, 1.0f, 2.0f);
    // b sits at cosine 0.7 from a, a distance of 0.3, below the default 0.65.
    manager.upsertSpeaker("a", std::nullopt, axis(0), 1, {}, 1, std::nullopt, std::nullopt, firstPermanent);
    manager.upsertSpeaker("b", std::nullopt, atCosine(0.7f), 1, {}, 1, std::nullopt, std::nullopt, !firstPermanent);
    const auto pairs = manager.findMergeablePairs(std::nullopt, true);
    ASSERT_EQ(pairs.size(), 1u);
    // The pair runs from the non-permanent speaker to the permanent one, whichever of the two is
    // visited first.
    const SpeakerManager::MergeablePair expected =
        firstPermanent ? SpeakerManager::MergeablePair{"b", "a"} : SpeakerManager::MergeablePair{"a", "b"};
    EXPECT_EQ(pairs[0], expected);
  }
  add("x", axis(0));
  add("y", axis(1));
  EXPECT_TRUE(manager_.findMergeablePairs(1.0f, false).empty());  // distance 1.0 is not below 1.0
  ASSERT_EQ(manager_.findMergeablePairs(1.01f, false).size(), 1u);
  // With neither speaker permanent, the later id y points at the earlier x.
  EXPECT_EQ(manager_.findMergeablePairs(1.01f, false)[0], (SpeakerManager::MergeablePair{"y", "x"}));

  SpeakerManager permanent(0.65f, 0.45f, 1.0f, 2.0f);
  permanent.upsertSpeaker("p", std::nullopt, axis(0), 1, {}, 1, std::nullopt, std::nullopt, true);
  permanent.upsertSpeaker("q", std::nullopt, axis(0), 1, {}, 1, std::nullopt, std::nullopt, true);
  log_.clear();
  // With the flag true, two permanent speakers at distance 0 are not paired, and the skip is the
  // only info message. With false, the same two are returned as p to q.
  EXPECT_TRUE(permanent.findMergeablePairs(0.65f, true).empty());
  EXPECT_EQ(log_.messages(LogLevel::info),
            std::vector<std::string>{"findMergeablePairs: Skipping p and q as both are permanent"});
  EXPECT_EQ(permanent.findMergeablePairs(0.65f, false)[0], (SpeakerManager::MergeablePair{"p", "q"}));
}

TEST_F(SpeakerDatabaseMaintenanceTest, InactiveAndPredicateRemovalsSpareProtectedSpeakers) {
  // Ages are set relative to now: old and oldPermanent are 120 s back, recent is 10 s back.
  const SpeakerDate now = speakerDateNow();
  add("old", axis(0), false, 1, 1, {}, now - 120s);
  add("oldPermanent", axis(0), true, 1, 1, {}, now - 120s);
  add("recent", axis(0), false, 1, 1, {}, now - 10s);
  // The seconds-based overload with true removes only non-permanent speakers older than 60 s.
  manager_.removeSpeakersInactive(60.0, true);
  EXPECT_EQ(manager_.speakerIds(), (std::vector<std::string>{"oldPermanent", "recent"}));
  EXPECT_TRUE(log_.logged(LogLevel::info, "Removing speaker old due to inactivity"));
  // The date-based overload with false also removes the permanent oldPermanent, while recent sits
  // exactly at the cutoff and stays.
  manager_.removeSpeakersInactive(now - 10s, false);  // strictly earlier only
  EXPECT_EQ(manager_.speakerIds(), (std::vector<std::string>{"recent"}));

  add("p", axis(0), true);
  add("q", axis(0));
  int calls = 0;
  // The predicate is called once for each of the three remaining speakers, including the permanent
  // p, yet p survives although the predicate returns true for it.
  manager_.removeSpeakers([&](const Speaker&) {
    ++calls;
    return true;
  });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(manager_.speakerIds(), std::vector<std::string>{"p"});
  EXPECT_TRUE(log_.logged(LogLevel::info, "Removing speaker q based on predicate"));
  // With false, the permanent speaker is removed too.
  manager_.removeSpeakers([](const Speaker&) { return true; }, false);
  EXPECT_EQ(manager_.speakerCount(), 0);
  // The counter is still 1 because none of the ids stored in this test is numeric.
  EXPECT_EQ(manager_.nextSpeakerId(), 1);
}

TEST_F(SpeakerDatabaseMaintenanceTest, QueriesSortIdsAsText) {
  add("2", axis(0), true);
  add("10", axis(1));
  add("1", axis(2), true);
  // Ids sort as strings, so 10 falls between 1 and 2.
  EXPECT_EQ(manager_.speakerIds(), (std::vector<std::string>{"1", "10", "2"}));
  EXPECT_EQ(manager_.getCurrentSpeakerNames(), manager_.speakerIds());
  EXPECT_EQ(manager_.permanentSpeakerIds(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(manager_.findSpeakers([](const Speaker& s) { return !s.isPermanent; }), std::vector<std::string>{"10"});
  EXPECT_EQ(manager_.getSpeakerList().size(), 3u);
  EXPECT_EQ(manager_.getAllSpeakers().size(), 3u);
  // An unknown id gives an empty result.
  EXPECT_FALSE(manager_.getSpeaker("3"));
}

TEST_F(SpeakerDatabaseMaintenanceTest, UpsertInsertsRaisesCountersAndUpdatesFieldByField) {
  // The three axes are mutually orthogonal, each at distance 1.0 from the others and so above
  // 0.65. Each call creates a speaker, and the counter reaches 4.
  for (const char* id : {"1", "2", "3"}) manager_.assignSpeaker(axis(static_cast<std::size_t>(id[0] - '0')), 2, 0);
  ASSERT_EQ(manager_.nextSpeakerId(), 4);
  // An inserted numeric id above the counter lifts next to 26 and highest to 25. The name defaults
  // to the id, the embedding is normalised (3,4 over length 5 gives 0.6,0.8), and updateCount is
  // taken as given.
  manager_.upsertSpeaker("25", std::nullopt, {3, 4}, 2.0f, {}, 9, std::nullopt, std::nullopt, false);
  EXPECT_EQ(manager_.nextSpeakerId(), 26);
  EXPECT_EQ(manager_.highestSpeakerId(), 25);
  EXPECT_TRUE(log_.logged(LogLevel::info, "Inserted new speaker: 25"));
  const Speaker inserted = *manager_.getSpeaker("25");
  EXPECT_EQ(inserted.name, "25");
  EXPECT_EQ(inserted.currentEmbedding, (std::vector<float>{0.6f, 0.8f}));
  EXPECT_EQ(inserted.updateCount, 9);
  // A non-numeric id leaves the counter at 26.
  manager_.upsertSpeaker("guest", "Guest", {1}, 1, {}, 1, std::nullopt, std::nullopt, false);
  EXPECT_EQ(manager_.nextSpeakerId(), 26);

  const std::vector<RawEmbedding> history = {RawEmbedding(segment(1), {1, 0}, longAgo)};
  manager_.makeSpeakerPermanent("2");
  // Updating an existing record replaces its embedding, duration, history, updateCount and
  // updatedAt. The embedding is stored as given and not normalised, and the name and the permanent
  // flag survive even though the call passes no name and false.
  manager_.upsertSpeaker("2", std::nullopt, {3, 4}, 3.0f, history, 4, std::nullopt, longAgo, false);
  const Speaker updated = *manager_.getSpeaker("2");
  EXPECT_EQ(updated.currentEmbedding, (std::vector<float>{3, 4}));
  EXPECT_EQ(updated.duration, 3.0f);
  EXPECT_EQ(updated.rawEmbeddings, history);
  EXPECT_EQ(updated.updateCount, 4);
  EXPECT_EQ(updated.updatedAt, longAgo);
  EXPECT_EQ(updated.name, "Speaker 2");
  EXPECT_TRUE(updated.isPermanent);
  EXPECT_TRUE(log_.logged(LogLevel::info, "Updated existing speaker: 2"));
}

TEST_F(SpeakerDatabaseMaintenanceTest, ReassignSegmentMovesOneSampleBetweenHistories) {
  add("1", axis(0), false, 1, 1, {RawEmbedding(segment(1), axis(0), longAgo), RawEmbedding(segment(2), axis(1), longAgo)});
  add("2", axis(2), false, 1, 1, {RawEmbedding(segment(3), axis(2), longAgo)});
  // segment(1) is taken out of 1's history and appended to the end of 2's. Neither speaker's
  // current embedding is recomputed.
  EXPECT_TRUE(manager_.reassignSegment(segment(1), "1", "2"));
  EXPECT_TRUE(log_.logged(LogLevel::info,
                          "Reassigned segment " + segment(1).uuidString() + " from 1 to 2"));
  const Speaker source = *manager_.getSpeaker("1");
  const Speaker destination = *manager_.getSpeaker("2");
  ASSERT_EQ(source.rawEmbeddings.size(), 1u);
  EXPECT_EQ(source.rawEmbeddings[0].segmentId, segment(2));
  ASSERT_EQ(destination.rawEmbeddings.size(), 2u);
  EXPECT_EQ(destination.rawEmbeddings[1].segmentId, segment(1));
  EXPECT_EQ(source.currentEmbedding, axis(0));
  EXPECT_EQ(destination.currentEmbedding, axis(2));

  // An unknown segment, or an unknown destination, makes the call return false and log a warning.
  EXPECT_FALSE(manager_.reassignSegment(segment(9), "1", "2"));
  EXPECT_TRUE(log_.logged(LogLevel::warning, "Segment " + segment(9).uuidString() + " not found in speaker 1"));
  EXPECT_FALSE(manager_.reassignSegment(segment(2), "1", "7"));
  EXPECT_TRUE(log_.logged(LogLevel::warning, "One or both speakers not found: from=1, to=7"));

  // To the speaker that holds it: nothing moves and the sample is not doubled.
  EXPECT_TRUE(manager_.reassignSegment(segment(2), "1", "1"));
  EXPECT_EQ(manager_.getSpeaker("1")->rawEmbeddings.size(), 1u);
  // The same source and destination still fail when the source does not hold the segment; here
  // segment 3 belongs to speaker 2.
  EXPECT_FALSE(manager_.reassignSegment(segment(3), "1", "1"));
}

TEST_F(SpeakerDatabaseMaintenanceTest, GlobalStatistics) {
  // An empty database reports zero speakers and logs nothing.
  EXPECT_EQ(manager_.getGlobalSpeakerStats().totalSpeakers, 0);
  EXPECT_EQ(log_.count(), 0u);
  // The durations 12.5 and 7.5 sum to 20. Only speaker 1 carries a raw history, so
  // speakersWithHistory is 1.
  add("1", axis(0), false, 12.5f, 30, {RawEmbedding(segment(1), axis(0), longAgo)});
  add("2", axis(1), false, 7.5f, 10);
  const auto stats = manager_.getGlobalSpeakerStats();
  EXPECT_EQ(stats.totalSpeakers, 2);
  EXPECT_EQ(stats.totalDuration, 20.0f);
  // With update counts 30 and 10 the average confidence is 1.0, while the smaller manager below,
  // with counts 1 and 2, expects 0.15.
  EXPECT_EQ(stats.averageConfidence, 1.0f);
  EXPECT_EQ(stats.speakersWithHistory, 1);
  EXPECT_TRUE(log_.logged(LogLevel::info,
                          "Global stats - Speakers: 2, Duration: 20.0s, Avg confidence: 2.00, With history: 1"));

  SpeakerManager small(0.65f, 0.45f, 1.0f, 2.0f);
  small.upsertSpeaker("1", std::nullopt, axis(0), 1, {}, 1, std::nullopt, std::nullopt, false);
  small.upsertSpeaker("2", std::nullopt, axis(1), 1, {}, 2, std::nullopt, std::nullopt, false);
  EXPECT_FLOAT_EQ(small.getGlobalSpeakerStats().averageConfidence, 0.15f);
}

}  // namespace speaker_database_maintenance_tests
}  // namespace tessaro
