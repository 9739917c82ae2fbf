/*
 * Exercises the Speaker record and its helpers: construction with filled-in defaults and a
 * normalised embedding, rules for refusing and blending samples in updateMainEmbedding, the capped
 * raw-embedding history, merging, identity by id, conversion to SendableSpeaker with a numeric id,
 * strict JSON round trips and date conversion. The fixtures below are shared by every test: a
 * fixed date, UUIDs built from one byte, and axis unit vectors. Most tests build a Speaker
 * directly, change its public fields, then call one method and check every field it should or
 * should not touch.
 */
#include "TessaroAudio/Diarizer/Clustering/Speaker.h"

#include "TessaroAudio/Diarizer/Clustering/SpeakerId.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaro {
namespace {

using namespace std::chrono_literals;

// The date has a nonzero microsecond part so lost precision shows up: 1'700'000'000'123'456 µs is
// 1700000000.123456 seconds, which the JSON test reads back as createdAt.
const SpeakerDate base = SpeakerDate(std::chrono::microseconds(1'700'000'000'123'456));

// Every byte is zero except the last, so each n from 0 to 255 gives a distinct segment id that
// tests can compare.
platform::UUID segment(uint8_t n) {
  platform::UUID::Bytes bytes{};
  bytes[15] = n;
  return platform::UUID(bytes);
}

// Axis must be below dimension; the result has length dimension and magnitude 1.
std::vector<float> unit(std::size_t dimension, std::size_t axis) {
  std::vector<float> v(dimension, 0.0f);
  v[axis] = 1.0f;
  return v;
}

TEST(SpeakerTest, ConstructionFillsAbsentIdNameAndDatesAndNormalises) {
  // (3, 4) has norm 5, so it is stored as (0.6, 0.8). The absent id becomes a 36-character UUID
  // string, and the absent name copies that id.
  const Speaker speaker(std::nullopt, std::nullopt, {3, 4});
  EXPECT_EQ(speaker.id.size(), 36u);
  EXPECT_TRUE(platform::UUID::parse(speaker.id));
  // Parsing and re-formatting the id only gives the same string if the generated id already uses
  // the canonical upper case.
  EXPECT_EQ(speaker.id, platform::UUID::parse(speaker.id)->uuidString());  // upper case
  EXPECT_EQ(speaker.name, speaker.id);
  EXPECT_FLOAT_EQ(speaker.currentEmbedding[0], 0.6f);
  EXPECT_FLOAT_EQ(speaker.currentEmbedding[1], 0.8f);
  EXPECT_EQ(speaker.updateCount, 1);
  EXPECT_TRUE(speaker.rawEmbeddings.empty());
  EXPECT_EQ(speaker.createdAt, speaker.updatedAt);
  EXPECT_FALSE(speaker.isPermanent);
}

TEST(SpeakerTest, UpdateMainEmbeddingIgnoresNearZeroAndNaNSamples) {
  // Three refused samples: all zero; (0.07, 0.07), whose magnitude is about 0.099 and counts as
  // near zero; and one holding NaN. After each one, the count, duration, updatedAt, history and
  // embedding must all be unchanged.
  for (const std::vector<float>& refused : {std::vector<float>{0, 0}, std::vector<float>{0.07f, 0.07f},
                                            std::vector<float>{std::nanf(""), 1}}) {
    Speaker speaker("1", "A", {1, 0}, 2.0f, base, base);
    speaker.updateMainEmbedding(5.0f, refused, segment(1), 0.9f);
    EXPECT_EQ(speaker.updateCount, 1);
    EXPECT_EQ(speaker.duration, 2.0f);
    EXPECT_EQ(speaker.updatedAt, base);
    EXPECT_TRUE(speaker.rawEmbeddings.empty());
    EXPECT_EQ(speaker.currentEmbedding, (std::vector<float>{1, 0}));
  }
}

TEST(SpeakerTest, FirstUpdateTakesTheNewDirectionWhateverAlphaThenBlends) {
  Speaker speaker("1", "A", {1, 0}, 1.0f, base, base);
  // With an empty history the result is the new direction, (0, 5) normalised to (0, 1), with no
  // blend toward (1, 0) even at alpha 0.9. The duration adds up to 1 + 2 = 3, the sample is
  // stored, and updatedAt moves past base.
  speaker.updateMainEmbedding(2.0f, {0, 5}, segment(1), 0.9f);
  EXPECT_FLOAT_EQ(speaker.currentEmbedding[0], 0.0f);
  EXPECT_FLOAT_EQ(speaker.currentEmbedding[1], 1.0f);
  EXPECT_EQ(speaker.updateCount, 2);
  EXPECT_FLOAT_EQ(speaker.duration, 3.0f);
  ASSERT_EQ(speaker.rawEmbeddings.size(), 1u);
  EXPECT_EQ(speaker.rawEmbeddings[0].segmentId, segment(1));
  EXPECT_GT(speaker.updatedAt, base);

  // History [(0,1), (1,0)]: mean direction (0.707, 0.707), blended 0.9 with the sample (1, 0).
  speaker.updateMainEmbedding(1.0f, {1, 0}, segment(2), 0.9f);
  // Worked numbers: m ≈ 0.7071, so x ≈ 0.7364, y ≈ 0.6364 and norm ≈ 0.9733, which gives about
  // (0.7566, 0.6539).
  const float m = std::sqrt(0.5f);
  const float x = 0.9f * m + 0.1f, y = 0.9f * m;
  const float norm = std::sqrt(x * x + y * y);
  EXPECT_NEAR(speaker.currentEmbedding[0], x / norm, 1e-6);
  EXPECT_NEAR(speaker.currentEmbedding[1], y / norm, 1e-6);
  EXPECT_EQ(speaker.updateCount, 3);
}

TEST(SpeakerTest, HistoryKeepsFiftyDroppingIndexZeroAndMeanSkipsOtherLengths) {
  Speaker speaker("1", "A", {1, 0, 0}, 0, base, base);
  // 51 additions against a cap of 50 drop only segment 0 from the front, leaving segments 1 to 50
  // in insertion order.
  for (uint8_t i = 0; i < 51; ++i) speaker.addRawEmbedding(RawEmbedding(segment(i), unit(3, i % 2), base));
  ASSERT_EQ(speaker.rawEmbeddings.size(), 50u);
  EXPECT_EQ(speaker.rawEmbeddings.front().segmentId, segment(1));
  EXPECT_EQ(speaker.rawEmbeddings.back().segmentId, segment(50));

  // Adding samples recomputes currentEmbedding from the history. The 3-element sample is skipped,
  // so the mean of (1, 0) and (0, 1) normalises to (√0.5, √0.5).
  Speaker mixed("2", "B", {1, 0}, 0, base, base);
  mixed.addRawEmbedding(RawEmbedding(segment(1), {1, 0}, base));
  mixed.addRawEmbedding(RawEmbedding(segment(2), {0, 0, 1}, base));
  mixed.addRawEmbedding(RawEmbedding(segment(3), {0, 1}, base));
  EXPECT_NEAR(mixed.currentEmbedding[0], std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(mixed.currentEmbedding[1], std::sqrt(0.5f), 1e-6);
}

TEST(SpeakerTest, RemoveRawEmbeddingReturnsTheSampleAndKeepsTheMainEmbeddingWhenEmptied) {
  Speaker speaker("1", "A", {1, 0}, 0, base, base);
  speaker.addRawEmbedding(RawEmbedding(segment(1), {0, 1}, base));
  // An unknown segment returns nothing and leaves the history as it was.
  EXPECT_FALSE(speaker.removeRawEmbedding(segment(9)));
  EXPECT_EQ(speaker.rawEmbeddings.size(), 1u);
  const auto removed = speaker.removeRawEmbedding(segment(1));
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->segmentId, segment(1));
  EXPECT_TRUE(speaker.rawEmbeddings.empty());
  // Removing the last sample leaves (0, 1), the embedding computed when it was added; the
  // embedding does not return to (1, 0).
  EXPECT_EQ(speaker.currentEmbedding, (std::vector<float>{0, 1}));
}

TEST(SpeakerTest, MergeKeepsTheFiftyNewestNewestFirstAndAddsCounts) {
  Speaker a("1", "A", {1, 0}, 3.0f, base, base, true);
  Speaker b("2", "B", {0, 1}, 4.0f, base, base);
  // a's samples sit at even seconds and b's at odd seconds, so the 80 merged samples interleave.
  // Sorted newest first and cut to 50, they start with b's segment 139 at 79 s and then a's
  // segment 39 at 78 s.
  for (uint8_t i = 0; i < 40; ++i) {
    a.rawEmbeddings.emplace_back(segment(i), unit(2, 0), base + std::chrono::seconds(2 * i));
    b.rawEmbeddings.emplace_back(segment(100 + i), unit(2, 1), base + std::chrono::seconds(2 * i + 1));
  }
  a.updateCount = 5;
  b.updateCount = 7;
  // The counts add up (5 + 7 = 12) and so do the durations (3 + 4 = 7). The name becomes "Merged",
  // while the id, createdAt and permanence stay a's.
  a.mergeWith(b, "Merged");
  ASSERT_EQ(a.rawEmbeddings.size(), 50u);
  EXPECT_EQ(a.rawEmbeddings[0].segmentId, segment(139));
  EXPECT_EQ(a.rawEmbeddings[1].segmentId, segment(39));
  for (std::size_t i = 1; i < 50; ++i) EXPECT_GT(a.rawEmbeddings[i - 1].timestamp, a.rawEmbeddings[i].timestamp);
  EXPECT_EQ(a.updateCount, 12);
  EXPECT_FLOAT_EQ(a.duration, 7.0f);
  EXPECT_EQ(a.name, "Merged");
  EXPECT_EQ(a.id, "1");
  EXPECT_EQ(a.createdAt, base);
  EXPECT_TRUE(a.isPermanent);

  // The reordered history is newest first: a further sample drops the newest.
  a.addRawEmbedding(RawEmbedding(segment(200), {1, 1}, base));
  EXPECT_EQ(a.rawEmbeddings.size(), 50u);
  EXPECT_EQ(a.rawEmbeddings[0].segmentId, segment(39));
}

TEST(SpeakerTest, MergeOfSmallHistoriesKeepsConcatenatedOrderAndName) {
  Speaker a("1", "A", {1, 0}, 0, base, base);
  Speaker b("2", "B", {0, 1}, 0, base, base);
  a.rawEmbeddings.emplace_back(segment(1), unit(2, 0), base + 5s);
  b.rawEmbeddings.emplace_back(segment(2), unit(2, 1), base);
  // Without a name argument, the merged speaker keeps a's name.
  a.mergeWith(b);
  ASSERT_EQ(a.rawEmbeddings.size(), 2u);
  EXPECT_EQ(a.rawEmbeddings[0].segmentId, segment(1));
  EXPECT_EQ(a.name, "A");
}

TEST(SpeakerTest, EqualityAndHashUseTheIdOnly) {
  const Speaker a("7", "A", {1, 0});
  const Speaker b("7", "B", {0, 1});
  // Equality and hashing look only at the id, so differing names and embeddings do not matter.
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<Speaker>()(a), std::hash<Speaker>()(b));
  EXPECT_NE(a, Speaker("8", "A", {1, 0}));
}

TEST(SpeakerTest, SendableIdReadsDecimalIdsAndHashesOthersStably) {
  struct Case {
    const char* id;
    int64_t expected;
  };
  // An id that parses wholly as a signed decimal within int64 is used as that number. Any other id
  // falls back to speakerIdHash, which the cases show is FNV-1a 64 with the top bit cleared and so
  // never negative.
  const Case cases[] = {
      {"42", 42}, {"-7", -7}, {"+3", 3}, {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      // FNV-1a 64 of the bytes, top bit cleared (0xAF63DC4C8601EC8C for "a").
      {"a", 0x2F63DC4C8601EC8Cll}, {"", static_cast<int64_t>(14695981039346656037ull & 0x7FFFFFFFFFFFFFFFull)}};
  for (const auto& c : cases) {
    EXPECT_EQ(Speaker(c.id, "x", {1}).toSendable().id, c.expected) << c.id;
  }
  for (const char* text : {"speaker_3", "9223372036854775808", " 7", "1.0", "+", "-"}) {
    const int64_t id = SendableSpeaker(Speaker(text, "x", {1})).id;
    EXPECT_GE(id, 0) << text;
    EXPECT_EQ(id, speakerIdHash(text)) << text;
  }
  // Leading zeros are accepted, but trailing letters make the whole text non-numeric.
  EXPECT_EQ(numericSpeakerId("0012"), 12);
  EXPECT_FALSE(numericSpeakerId("12a"));
}

TEST(SpeakerTest, SendableCopiesFieldsAndLabelsAndComparesByIdAndName) {
  Speaker speaker("42", "", {3, 4}, 2.5f, base, base + 1s);
  const SendableSpeaker sendable = speaker.toSendable();
  EXPECT_EQ(sendable.label(), "Speaker #42");
  EXPECT_EQ(sendable.mainEmbedding, speaker.currentEmbedding);
  EXPECT_EQ(sendable.duration, 2.5f);
  EXPECT_EQ(sendable.createdAt, base);
  EXPECT_EQ(sendable.updatedAt, base + 1s);
  EXPECT_EQ(SendableSpeaker(42, "Ann", 0, {}, base, base).label(), "Ann");
  // SendableSpeaker equality compares the id and the name and ignores the other fields, while its
  // hash ignores the name, so "A" and "B" collide.
  EXPECT_NE(SendableSpeaker(1, "A", 0, {}, base, base), SendableSpeaker(1, "B", 0, {}, base, base));
  EXPECT_EQ(SendableSpeaker(1, "A", 0, {}, base, base), SendableSpeaker(1, "A", 9, {1}, base + 1s, base));
  EXPECT_EQ(std::hash<SendableSpeaker>()(SendableSpeaker(1, "A", 0, {}, base, base)),
            std::hash<SendableSpeaker>()(SendableSpeaker(1, "B", 0, {}, base, base)));
}

// Compares all nine fields that the JSON encoding writes, raw samples included.
void expectSameRecord(const Speaker& a, const Speaker& b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.currentEmbedding, b.currentEmbedding);
  EXPECT_EQ(a.duration, b.duration);
  EXPECT_EQ(a.createdAt, b.createdAt);
  EXPECT_EQ(a.updatedAt, b.updatedAt);
  EXPECT_EQ(a.updateCount, b.updateCount);
  EXPECT_EQ(a.rawEmbeddings, b.rawEmbeddings);
  EXPECT_EQ(a.isPermanent, b.isPermanent);
}

// The record covers cases an encoder could lose: a permanent flag, sub-second dates, a timestamp
// before 1970, samples of different lengths, an unnormalised embedding and a denormal-scale 1e-30
// value.
Speaker sampleRecord() {
  Speaker speaker("spk-1", "Ann", {0.1f, 0.2f, 0.3f}, 12.345f, base, base + 1234567us, true);
  speaker.updateCount = 17;
  speaker.rawEmbeddings.emplace_back(segment(1), std::vector<float>{1, 2, 2}, base + 1us);
  speaker.rawEmbeddings.emplace_back(segment(2), std::vector<float>{0.3f, 0.4f}, SpeakerDate(-1'500'000us));
  // Not normalised: decoding must store what it reads.
  speaker.currentEmbedding = {1.1f, -2.5f, 1e-30f};
  speaker.rawEmbeddings[1].embedding = {7, 0.1f};
  return speaker;
}

TEST(SpeakerTest, JSONWritesNineKeysInOrderAndReadsBackEqual) {
  const Speaker speaker = sampleRecord();
  const auto json = speaker.toJSON();
  std::vector<std::string> keys;
  // Checking the key order relies on ordered_json, which keeps keys in the order they were
  // inserted.
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "currentEmbedding", "duration", "createdAt", "updatedAt",
                                            "updateCount", "rawEmbeddings", "isPermanent"}));
  // Dates are written as double seconds since 1970, keeping the microsecond fraction.
  EXPECT_DOUBLE_EQ(json["createdAt"].get<double>(), 1700000000.123456);
  EXPECT_EQ(json["rawEmbeddings"][0]["segmentId"], segment(1).uuidString());
  std::vector<std::string> rawKeys;
  for (const auto& item : json["rawEmbeddings"][0].items()) rawKeys.push_back(item.key());
  EXPECT_EQ(rawKeys, (std::vector<std::string>{"segmentId", "embedding", "timestamp"}));

  // The round trip goes through dumped text, so the decoded floats must survive printing and
  // parsing exactly.
  expectSameRecord(Speaker::fromJSON(nlohmann::ordered_json::parse(json.dump())), speaker);

  auto withExtra = json;
  withExtra["unknown"] = 1;
  // An unknown key is ignored rather than rejected.
  expectSameRecord(Speaker::fromJSON(withExtra), speaker);
}

TEST(SpeakerTest, JSONDecodeFailsOnEachMissingOrMistypedKey) {
  const auto json = sampleRecord().toJSON();
  for (const auto& item : json.items()) {
    auto missing = json;
    missing.erase(item.key());
    EXPECT_THROW(Speaker::fromJSON(missing), nlohmann::json::exception) << "without " << item.key();
    auto mistyped = json;
    // A string field is given a number and any other field is given the string "x", so every key
    // is made the wrong type.
    mistyped[item.key()] = item.value().is_string() ? nlohmann::ordered_json(5) : nlohmann::ordered_json("x");
    EXPECT_THROW(Speaker::fromJSON(mistyped), nlohmann::json::exception) << "mistyped " << item.key();
  }
  for (const char* key : {"segmentId", "embedding", "timestamp"}) {
    auto missing = json;
    missing["rawEmbeddings"][0].erase(key);
    EXPECT_THROW(Speaker::fromJSON(missing), nlohmann::json::exception) << "sample without " << key;
  }
  // The values are still JSON numbers or arrays, yet each must fail: an update count that is not
  // an integer, a date of 1e300 seconds, a mixed array, and magnitudes beyond float's largest
  // finite value, about 3.4e38.
  const std::pair<const char*, nlohmann::ordered_json> bad[] = {
      {"updateCount", 1.5},
      {"createdAt", 1e300},
      {"currentEmbedding", nlohmann::ordered_json::array({1, "2"})},
      // Beyond a float: read as an infinity, the record could not be written back.
      {"duration", 1e39},
      {"currentEmbedding", nlohmann::ordered_json::array({0.5, -1e39})}};
  for (const auto& [key, value] : bad) {
    auto broken = json;
    broken[key] = value;
    EXPECT_THROW(Speaker::fromJSON(broken), nlohmann::json::exception) << key;
  }
  auto hugeSample = json;
  // 3.5e38 is just past float's maximum, so the range check also applies inside raw samples.
  hugeSample["rawEmbeddings"][0]["embedding"][0] = 3.5e38;
  EXPECT_THROW(Speaker::fromJSON(hugeSample), nlohmann::json::exception);
  auto badUuid = json;
  badUuid["rawEmbeddings"][0]["segmentId"] = "not-a-uuid";
  EXPECT_THROW(Speaker::fromJSON(badUuid), nlohmann::json::exception);
}

TEST(SpeakerTest, DatesReadBackToTheMicrosecond) {
  // Values include ±1 µs around 1970 and large dates that end in a single microsecond; each must
  // survive conversion to double seconds and back exactly.
  for (const int64_t micros : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{1'765'500'000'999'999},
                               int64_t{4'102'444'800'000'001}}) {
    const SpeakerDate date{std::chrono::microseconds(micros)};
    EXPECT_EQ(speakerDateFromSecondsSince1970(secondsSince1970(date)), date) << micros;
  }
  // Non-finite seconds give no date.
  EXPECT_FALSE(speakerDateFromSecondsSince1970(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(speakerDateFromSecondsSince1970(std::nan("")));
}

}  // namespace
}  // namespace tessaro
