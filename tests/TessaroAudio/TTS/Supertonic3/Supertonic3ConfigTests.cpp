/*
 * Checks that Supertonic3Config reads only the ae and ttl integers out of a tts.json document and
 * derives frame and channel sizes from them. It also checks that toJSON writes back the same four
 * keys and that a document with a missing, non-integer or out-of-range value is refused. Every
 * refusal starts with the configLoadFailed prefix and names the offending key.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Config.h"

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using tolvane::test::errorText;

TEST(Supertonic3ConfigTest, ReadsTheFourKeysAndIgnoresTheRest) {
  // The extra keys "tts_version", "dp", "x" and "y" are present on purpose, to show that fromJSON
  // skips anything outside the four values it needs.
  const auto config = Supertonic3Config::fromJSON(nlohmann::json::parse(
      R"({"tts_version":"3","ae":{"sample_rate":24000,"base_chunk_size":256,"x":1},
          "ttl":{"chunk_compress_factor":4,"latent_dim":32,"y":[1]},"dp":{}})"));
  EXPECT_EQ(config.ae.sampleRate, 24000);
  EXPECT_EQ(config.ae.baseChunkSize, 256);
  EXPECT_EQ(config.ttl.chunkCompressFactor, 4);
  EXPECT_EQ(config.ttl.latentDim, 32);
  // samplesPerLatentFrame is baseChunkSize times chunkCompressFactor (256 × 4 = 1024), and
  // latentChannels is latentDim times chunkCompressFactor (32 × 4 = 128).
  EXPECT_EQ(config.samplesPerLatentFrame(), 1024);
  EXPECT_EQ(config.latentChannels(), 128);
  // The defaults give 512 × 6 = 3072 samples per frame and 24 × 6 = 144 channels, the sizes the
  // sampler and store tests rely on.
  EXPECT_EQ(Supertonic3Config::defaults().samplesPerLatentFrame(), 3072);
  EXPECT_EQ(Supertonic3Config::defaults().latentChannels(), 144);
}

TEST(Supertonic3ConfigTest, WritesAeThenTtlInKeyOrder) {
  // The expected string pins the key order exactly: ae before ttl, and within each object the
  // order shown.
  EXPECT_EQ(Supertonic3Config::defaults().toJSON().dump(),
            R"({"ae":{"sample_rate":44100,"base_chunk_size":512},"ttl":{"chunk_compress_factor":6,"latent_dim":24}})");
  // Parsing the dumped text and comparing it with the defaults shows that toJSON and fromJSON are
  // exact inverses.
  EXPECT_EQ(Supertonic3Config::fromJSON(nlohmann::json::parse(Supertonic3Config::defaults().toJSON().dump())),
            Supertonic3Config::defaults());
}

TEST(Supertonic3ConfigTest, RefusesMissingOrNonIntegerOrUnusableValues) {
  const std::string ae = R"("ae":{"sample_rate":44100,"base_chunk_size":512})";
  // The cases cover a missing inner key, a missing section, a fractional value, a string value,
  // zero, a negative number, a value too large for the integer type, and a root that is not an
  // object.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{" + ae + R"(,"ttl":{"chunk_compress_factor":6}})", "key \"latent_dim\" is missing"},
      {"{" + ae + "}", "key \"ttl\" is missing"},
      {"{" + ae + R"(,"ttl":{"chunk_compress_factor":6,"latent_dim":24.5}})", "\"latent_dim\" must be a whole number"},
      {"{" + ae + R"(,"ttl":{"chunk_compress_factor":6,"latent_dim":"24"}})", "\"latent_dim\" must be a whole number"},
      {R"({"ae":{"sample_rate":44100,"base_chunk_size":0},"ttl":{"chunk_compress_factor":6,"latent_dim":24}})",
       "\"base_chunk_size\" must be a whole number"},
      {"{" + ae + R"(,"ttl":{"chunk_compress_factor":-6,"latent_dim":24}})", "\"chunk_compress_factor\" must be"},
      {"{" + ae + R"(,"ttl":{"chunk_compress_factor":6,"latent_dim":18446744073709551615}})", "\"latent_dim\" must be"},
      {"[]", "\"tts.json\" is not an object"},
  };
  for (const auto& [text, fragment] : cases) {
    const std::string message = errorText([&] { Supertonic3Config::fromJSON(nlohmann::json::parse(text)); });
    // rfind with position 0 returns 0 only when the message begins with the prefix, so this is a
    // starts-with check.
    EXPECT_EQ(message.rfind("Supertonic3 tts.json load failed: ", 0), 0u) << text;
    EXPECT_NE(message.find(fragment), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace tessaro
