/*
 * Tests the standalone SpeakerUtilities functions that Speaker builds on: cosine distance,
 * embedding validation, assignment decisions under the platform presets, closest-speaker search,
 * checked speaker creation, embedding blending, edits to the raw-embedding history, per-segment
 * updates, merges and averaging. Each test runs in a fixture that captures log output from the
 * "SpeakerUtilities" source, so cases can assert the exact level and text logged, or that nothing
 * was logged. The case loops call clear() before each call, so each check covers only that one
 * call.
 */
#include "TessaroAudio/Diarizer/Clustering/SpeakerUtilities.h"

#include "TessaroAudio/Shared/DoubleText.h"
#include "tests/TessaroAudio/Diarizer/Clustering/SpeakerLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaro {
namespace speaker_utilities_tests {

using platform::LogLevel;
using namespace std::chrono_literals;

constexpr float inf = std::numeric_limits<float>::infinity();
const SpeakerDate base = SpeakerDate(std::chrono::microseconds(1'700'000'000'000'000));

platform::UUID segment(uint8_t n) {
  platform::UUID::Bytes bytes{};
  // A nonzero first byte besides n in the last byte, so logged uuidString texts have something in
  // more than one position.
  bytes[0] = 0xAB;
  bytes[15] = n;
  return platform::UUID(bytes);
}

class SpeakerUtilitiesTest : public ::testing::Test {
protected:
  // A fresh capture is made for each test.
  testing::SpeakerLogCapture log_{"SpeakerUtilities"};
};

TEST_F(SpeakerUtilitiesTest, CosineDistanceCases) {
  struct Case {
    std::vector<float> a, b;
    float expected;
    LogLevel level;
    const char* message;  // nullptr: nothing logged
  };
  // Orthogonal vectors give distance 1 and opposite vectors give 2. (2, 0) against (3, 0) gives 0
  // because magnitudes are divided out. Empty or unequal lengths log an error, a zero vector logs
  // a warning, and both return infinity.
  const Case cases[] = {
      {{1, 0}, {0, 1}, 1, LogLevel::debug, nullptr},
      {{1, 0}, {-1, 0}, 2, LogLevel::debug, nullptr},
      {{2, 0}, {3, 0}, 0, LogLevel::debug, nullptr},
      {{}, {}, inf, LogLevel::error, "Invalid embeddings: a.count=0, b.count=0"},
      {{1}, {1, 2}, inf, LogLevel::error, "Invalid embeddings: a.count=1, b.count=2"},
      {{0, 0}, {1, 0}, inf, LogLevel::warning, "Zero magnitude embedding detected"},
  };
  for (const auto& c : cases) {
    log_.clear();
    EXPECT_EQ(SpeakerUtilities::cosineDistance(c.a, c.b), c.expected);
    if (c.message) {
      EXPECT_TRUE(log_.logged(c.level, c.message)) << c.message;
    } else {
      EXPECT_EQ(log_.count(), 0u);
    }
  }
  // A NaN sum of squares counts as no magnitude; a NaN similarity gives NaN.
  EXPECT_EQ(SpeakerUtilities::cosineDistance({1, std::nanf("")}, {1, 0}), inf);
  EXPECT_TRUE(std::isnan(SpeakerUtilities::cosineDistance({inf, 0}, {0, 1})));
}

TEST_F(SpeakerUtilitiesTest, NearUnitVectorsUseThePlainDotProduct) {
  // Squared norm 1.0009: taken as a unit vector, so the distance is 1 − dot, not 0.4.
  const float x = std::sqrt(1.0009f);
  // x ≈ 1.00045, so the dot product is about 0.60027 and the distance about 0.39973, which differs
  // from 0.4.
  EXPECT_FLOAT_EQ(SpeakerUtilities::cosineDistance({0.6f * x, 0.8f * x}, {1, 0}), 1 - 0.6f * x);
  // Squared norm 1.01 is divided out.
  const float y = std::sqrt(1.01f);
  EXPECT_FLOAT_EQ(SpeakerUtilities::cosineDistance({0.6f * y, 0.8f * y}, {1, 0}), 0.4f);
}

TEST_F(SpeakerUtilitiesTest, ValidateEmbeddingChecksInOrder) {
  struct Case {
    std::vector<float> embedding;
    float minMagnitude;
    bool valid;
    LogLevel level;
    std::string message;
  };
  // The order is shown by the levels. Emptiness comes first. The magnitude check comes next and
  // needs a magnitude strictly above the minimum, since a magnitude of exactly 5 fails. NaN fails
  // this magnitude check and logs "nan" before any finiteness test. Infinity passes it, then fails
  // the NaN/Inf check with an error. A valid embedding logs nothing.
  const Case cases[] = {
      {{}, 0.1f, false, LogLevel::error, "Empty embedding"},
      {{0.05f, 0.05f}, 0.1f, false, LogLevel::warning, "Low magnitude embedding: " + floatText(std::sqrt(0.05f * 0.05f + 0.05f * 0.05f))},
      {{3, 4}, 5.0f, false, LogLevel::warning, "Low magnitude embedding: 5.0"},
      {{std::nanf(""), 1}, 0.1f, false, LogLevel::warning, "Low magnitude embedding: nan"},
      {{inf, 1}, 0.1f, false, LogLevel::error, "Embedding contains NaN or Inf"},
      {{0.3f, 0.4f}, 0.1f, true, LogLevel::debug, ""},
  };
  for (const auto& c : cases) {
    log_.clear();
    EXPECT_EQ(SpeakerUtilities::validateEmbedding(c.embedding, c.minMagnitude), c.valid) << c.message;
    if (!c.message.empty()) {
      EXPECT_EQ(log_.messages(c.level), std::vector<std::string>{c.message});
    } else {
      EXPECT_EQ(log_.count(), 0u);
    }
  }
}

TEST_F(SpeakerUtilitiesTest, AssignmentDecisionsWithTheDesktopPreset) {
  struct Case {
    float distance, duration;
    bool assign, update;
    const char* reason;
  };
  // At 0.1 the speaker is always assigned, but updated only with a long enough duration (4.0 but
  // not 0.3). At 0.5 the speaker is assigned without an update. At 0.4 and 0.45 an update needs
  // duration 4.0 or 5.0, not 1.0. A NaN distance fails every comparison and reports "Duration too
  // short".
  const Case cases[] = {
      {0.1f, 0.3f, true, false, "Very high confidence match"},
      {0.1f, 4.0f, true, true, "Very high confidence match"},
      {0.2f, 0.5f, false, false, "Duration too short"},
      {0.5f, 5.0f, true, false, "Sufficient confidence and duration"},
      {0.45f, 4.0f, true, true, "Sufficient confidence and duration"},
      {0.4f, 5.0f, true, true, "Sufficient confidence and duration"},
      {0.4f, 1.0f, true, false, "Sufficient confidence and duration"},
      {0.4f, 0.5f, false, false, "Duration too short"},
      {0.65f, 10.0f, false, false, "Distance too far"},
      {std::nanf(""), 10.0f, false, false, "Duration too short"},
  };
  for (const auto& c : cases) {
    const auto decision = SpeakerUtilities::shouldAssignSpeaker(c.distance, c.duration, AssignmentConfig::current());
    EXPECT_EQ(decision.shouldAssign, c.assign) << c.distance << " " << c.duration;
    EXPECT_EQ(decision.shouldUpdate, c.update) << c.distance << " " << c.duration;
    EXPECT_EQ(decision.reason, c.reason) << c.distance << " " << c.duration;
    if (!std::isnan(c.distance)) {
      // Confidence is 1 − distance; it is skipped for NaN because NaN never compares equal.
      EXPECT_FLOAT_EQ(decision.confidence, 1 - c.distance);
    }
  }
  EXPECT_EQ(AssignmentConfig::iOS().maxDistanceForAssignment, 0.55f);
  // In this build, current() is expected to use the same assignment distance as the macOS preset.
  EXPECT_EQ(AssignmentConfig::current().maxDistanceForAssignment, AssignmentConfig::macOS().maxDistanceForAssignment);
}

TEST_F(SpeakerUtilitiesTest, FindClosestSpeakerTakesTheFirstOfTheClosest) {
  const std::vector<Speaker> candidates = {Speaker("a", "A", {0, 0}), Speaker("b", "B", {1, 1}),
                                           Speaker("c", "C", {2, 2}), Speaker("d", "D", {1, 0})};
  // (0, 0) has no magnitude and gives infinity. (1, 1) and (2, 2) are both at distance 0, and the
  // earlier one, "b", wins.
  const auto closest = SpeakerUtilities::findClosestSpeaker({1, 1}, candidates);
  ASSERT_TRUE(closest.speaker);
  EXPECT_EQ(closest.speaker->id, "b");
  EXPECT_NEAR(closest.distance, 0, 1e-6);
  const auto none = SpeakerUtilities::findClosestSpeaker({1, 1}, {});
  EXPECT_FALSE(none.speaker);
  EXPECT_EQ(none.distance, inf);
}

TEST_F(SpeakerUtilitiesTest, SpeakerCreationIsValidatedAndLogged) {
  const auto tooShort = SpeakerUtilities::createSpeaker("5", std::nullopt, 3.0f, {1, 0}, AssignmentConfig::macOS());
  EXPECT_FALSE(tooShort);
  // The macOS preset's minimum duration is 4.0, as the message shows. createSpeaker returns
  // nothing and logs the failure reason as an error.
  EXPECT_TRUE(log_.logged(LogLevel::error, "Failed to create speaker: Duration 3.0 < minimum 4.0"));

  const auto result =
      SpeakerUtilities::validateSpeakerCreation("5", std::nullopt, 2.5f, {1, 0}, AssignmentConfig::macOS());
  ASSERT_TRUE(std::holds_alternative<SpeakerCreationFailure>(result));
  EXPECT_EQ(std::get<SpeakerCreationFailure>(result).reason, "Duration 2.5 < minimum 4.0");

  const auto weak =
      SpeakerUtilities::validateSpeakerCreation("5", std::nullopt, 5.0f, {0.01f, 0}, AssignmentConfig::macOS());
  // (0.01, 0) passes the duration check but fails embedding validation.
  EXPECT_EQ(std::get<SpeakerCreationFailure>(weak).reason, "Invalid embedding: failed quality checks");

  const auto created = SpeakerUtilities::createSpeaker("7", std::nullopt, 5.0f, {0, 2}, AssignmentConfig::macOS());
  ASSERT_TRUE(created);
  // Without a name, the default is "Speaker " plus the id. (0, 2) is normalised to (0, 1).
  EXPECT_EQ(created->name, "Speaker 7");
  EXPECT_EQ(created->currentEmbedding, (std::vector<float>{0, 1}));
  EXPECT_EQ(created->updateCount, 1);
  EXPECT_EQ(created->createdAt, created->updatedAt);
  EXPECT_EQ(SpeakerUtilities::createSpeaker("7", "Ann", 5.0f, {0, 2}, AssignmentConfig::macOS())->name, "Ann");
}

TEST_F(SpeakerUtilitiesTest, UpdateEmbeddingBlendsNormalisedVectors) {
  // 0.9 × (1, 0) + 0.1 × (0, 1) = (0.9, 0.1), which is then divided by its norm √0.82.
  const auto blended = SpeakerUtilities::updateEmbedding({1, 0}, {0, 1}, 0.9f);
  ASSERT_TRUE(blended);
  const float norm = std::sqrt(0.81f + 0.01f);
  EXPECT_FLOAT_EQ((*blended)[0], 0.9f / norm);
  EXPECT_FLOAT_EQ((*blended)[1], 0.1f / norm);
  // Refused inputs are an empty pair, a length mismatch and a new vector too weak to pass
  // validation; each logs the same error.
  for (const auto& [current, fresh] : {std::pair<std::vector<float>, std::vector<float>>{{}, {}},
                                      {{1, 0}, {1, 0, 0}},
                                      {{1, 0}, {0.01f, 0}}}) {
    log_.clear();
    EXPECT_FALSE(SpeakerUtilities::updateEmbedding(current, fresh, 0.5f));
    EXPECT_TRUE(log_.logged(LogLevel::error, "Invalid embeddings for update"));
  }
}

// Every sample is (1, 0), the ids run from firstId upward, and timestamps are one second apart
// with the oldest first.
std::vector<RawEmbedding> history(std::size_t count, SpeakerDate start, uint8_t firstId = 0) {
  std::vector<RawEmbedding> list;
  for (std::size_t i = 0; i < count; ++i) {
    list.emplace_back(segment(static_cast<uint8_t>(firstId + i)), std::vector<float>{1, 0},
                      start + std::chrono::seconds(i));
  }
  return list;
}

TEST_F(SpeakerUtilitiesTest, RawEmbeddingHistoryAddAndRemove) {
  struct Case {
    std::size_t before;
    std::size_t after;
    bool recalculate;
  };
  // A full list of 50 stays at 50 by dropping its oldest sample. 2 grows to 3. 0 grows to 1, and a
  // single sample needs no recalculation. A list already at 51 loses only its first element and
  // stays at 51. The new sample, (0, 3) normalised to (0, 1), always goes at the back.
  for (const auto& c : {Case{50, 50, true}, Case{2, 3, true}, Case{0, 1, false}, Case{51, 51, true}}) {
    const auto list = history(c.before, base);
    const auto added = SpeakerUtilities::addRawEmbedding(list, segment(200), {0, 3}, base, 50);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->updated.size(), c.after);
    EXPECT_EQ(added->shouldRecalculate, c.recalculate);
    EXPECT_EQ(added->updated.back().embedding, (std::vector<float>{0, 1}));
    if (c.before >= 50) {
      EXPECT_EQ(added->updated.front().segmentId, segment(1));
    }
  }
  // A zero vector is refused with a warning that names the segment.
  EXPECT_FALSE(SpeakerUtilities::addRawEmbedding({}, segment(3), {0, 0}, base, 50));
  EXPECT_TRUE(log_.logged(LogLevel::warning, "Invalid embedding for segment " + segment(3).uuidString()));

  // Removing the only sample returns it and leaves an empty list with nothing to recalculate. A
  // missing id leaves the list unchanged.
  const auto only = SpeakerUtilities::removeRawEmbedding(history(1, base), segment(0));
  EXPECT_TRUE(only.updated.empty());
  ASSERT_TRUE(only.removed);
  EXPECT_EQ(only.removed->segmentId, segment(0));
  EXPECT_FALSE(only.shouldRecalculate);
  const auto missing = SpeakerUtilities::removeRawEmbedding(history(2, base), segment(9));
  EXPECT_EQ(missing.updated.size(), 2u);
  EXPECT_FALSE(missing.removed);
  EXPECT_FALSE(missing.shouldRecalculate);
}

TEST_F(SpeakerUtilitiesTest, UpdateSpeakerWithSegment) {
  // An empty new embedding returns nothing and logs nothing.
  EXPECT_FALSE(SpeakerUtilities::updateSpeakerWithSegment({1, 0}, {}, 2, 0.5f, {0, 1}, segment(1), 0.9f, 1.0f));
  EXPECT_EQ(log_.count(), 0u);

  const auto result =
      SpeakerUtilities::updateSpeakerWithSegment({1, 0}, history(2, base), 2, 1.5f, {0, 2}, segment(1), 0.9f, 1.0f);
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->updatedMainEmbedding);
  EXPECT_FLOAT_EQ((*result->updatedMainEmbedding)[1], 0.1f / std::sqrt(0.82f));
  EXPECT_EQ(result->updatedRawEmbeddings.size(), 3u);
  EXPECT_TRUE(result->shouldRecalculate);
  EXPECT_FLOAT_EQ(result->updatedDuration, 3.5f);

  // A main embedding of another length refuses the blend but keeps the rest.
  const auto mismatched =
      SpeakerUtilities::updateSpeakerWithSegment({1, 0, 0}, {}, 0, 1.0f, {0, 2}, segment(1), 0.9f, 1.0f);
  ASSERT_TRUE(mismatched);
  EXPECT_FALSE(mismatched->updatedMainEmbedding);
  EXPECT_EQ(mismatched->updatedRawEmbeddings.size(), 1u);
  EXPECT_FALSE(mismatched->shouldRecalculate);
}

// a spans base + 0 to 29 s and b spans base + 1 to 30 s. Of the 60 samples, the 10 oldest are cut:
// a0, b100, a1, b101 and so on down to b104. That removes b[0], so the mean stays (1, 0).
TEST_F(SpeakerUtilitiesTest, MergeSpeakersCapsByNewest) {
  const auto a = history(30, base, 0);
  auto b = history(30, base + 1s, 100);
  b[0].embedding = {0, 1};  // the oldest of b, dropped by the cap
  const auto merged = SpeakerUtilities::mergeSpeakers(a, 1.5f, b, 2.0f, 50);
  ASSERT_EQ(merged.mergedRaw.size(), 50u);
  EXPECT_EQ(merged.mergedRaw.front().segmentId, segment(129));
  for (std::size_t i = 1; i < 50; ++i) EXPECT_GE(merged.mergedRaw[i - 1].timestamp, merged.mergedRaw[i].timestamp);
  // Equal timestamps keep the concatenated order: a's sample before b's.
  EXPECT_EQ(merged.mergedRaw[1].segmentId, segment(29));
  EXPECT_EQ(merged.mergedRaw[2].segmentId, segment(128));
  // The durations add: 1.5 + 2.0 = 3.5.
  EXPECT_FLOAT_EQ(merged.mergedDuration, 3.5f);
  EXPECT_EQ(*merged.newMainEmbedding, (std::vector<float>{1, 0}));

  // 40 samples fit under the cap and are not sorted. Index 0 is a's oldest sample, although all of
  // a is newer than b, and b's samples start at index 20.
  const auto small = SpeakerUtilities::mergeSpeakers(history(20, base + 100s, 0), 1, history(20, base, 100), 2, 50);
  ASSERT_EQ(small.mergedRaw.size(), 40u);
  EXPECT_EQ(small.mergedRaw[0].segmentId, segment(0));
  EXPECT_EQ(small.mergedRaw[20].segmentId, segment(100));
}

TEST_F(SpeakerUtilitiesTest, AverageEmbeddingsSkipsOtherLengths) {
  // (0, 1, 0) is skipped, and the mean (0.5, 0.5) normalises to (√0.5, √0.5). A list whose first
  // entry is empty also yields nothing.
  const auto average = SpeakerUtilities::averageEmbeddings({{1, 0}, {0, 1, 0}, {0, 1}});
  ASSERT_TRUE(average);
  EXPECT_FLOAT_EQ((*average)[0], std::sqrt(0.5f));
  EXPECT_FLOAT_EQ((*average)[1], std::sqrt(0.5f));
  EXPECT_FALSE(SpeakerUtilities::averageEmbeddings({}));
  EXPECT_FALSE(SpeakerUtilities::averageEmbeddings({{}, {1}}));
}

}  // namespace speaker_utilities_tests
}  // namespace tessaro
