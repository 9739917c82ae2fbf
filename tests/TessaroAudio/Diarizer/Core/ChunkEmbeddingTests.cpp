/*
 * Checks ChunkEmbedding's JSON form: exact text with keys in field order, a round trip back to an
 * equal value, unknown keys ignored, and a thrown json exception for each missing key or wrong
 * type.
 */
#include "TessaroAudio/Diarizer/Core/ChunkEmbedding.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using Json = nlohmann::ordered_json;

// All values are exact in binary floating point, so the dumped text can be compared literally.
ChunkEmbedding sample() { return {"S2", 7, 1, 70.0, 80.5, {0.25f, -1.5f}, {0.125, 3.0}}; }

TEST(ChunkEmbeddingTest, JsonRoundTripInFieldOrder) {
  const Json json = sample().toJSON();
  // Whole-number doubles are printed with ".0", and floats keep short exact forms.
  EXPECT_EQ(json.dump(),
            R"({"speakerId":"S2","chunkIndex":7,"speakerIndex":1,"startTimeSeconds":70.0,"endTimeSeconds":80.5,)"
            R"("embedding256":[0.25,-1.5],"rho128":[0.125,3.0]})");
  EXPECT_EQ(ChunkEmbedding::fromJSON(json), sample());
  Json extra = json;
  extra["note"] = 1;
  EXPECT_EQ(ChunkEmbedding::fromJSON(extra), sample());
}

TEST(ChunkEmbeddingTest, DecodingFailsOnMissingKeysAndWrongTypes) {
  const Json good = sample().toJSON();
  for (const auto& [key, value] : good.items()) {
    Json missing = good;
    missing.erase(key);
    EXPECT_THROW(ChunkEmbedding::fromJSON(missing), nlohmann::json::exception) << key;
  }
  // Each decoder is type-checked: a non-integer index, a string for a number, null, a string
  // inside the array, and a scalar where an array is expected.
  const std::vector<std::pair<const char*, Json>> wrong = {
      {"speakerId", 2},          {"chunkIndex", 7.5},        {"speakerIndex", "1"},
      {"startTimeSeconds", "0"}, {"endTimeSeconds", nullptr}, {"embedding256", Json::array({"x"})},
      {"rho128", 1.0}};
  for (const auto& [key, value] : wrong) {
    Json bad = good;
    bad[key] = value;
    EXPECT_THROW(ChunkEmbedding::fromJSON(bad), nlohmann::json::exception) << key;
  }
}

}  // namespace
}  // namespace tessaro
