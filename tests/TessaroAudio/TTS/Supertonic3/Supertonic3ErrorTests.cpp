/*
 * Checks that each Supertonic3Error factory builds its exact user-facing message, and that kind()
 * reports the case it was built from. It also checks the Supertonic3Constants language list and
 * chunk sizes that those messages and the config defaults depend on.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Constants.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Each pair holds a factory call and the full what() text, so any change to a message format or
// argument order breaks the test.
TEST(Supertonic3ErrorTest, EveryCaseReadsItsMessage) {
  const std::vector<std::pair<Supertonic3Error, std::string>> cases = {
      {Supertonic3Error::modelFileNotFound("Vocoder.mlmodelc"), "Supertonic3 model file not found: Vocoder.mlmodelc"},
      {Supertonic3Error::corruptedModel("Vocoder.mlmodelc", "bad manifest"),
       "Supertonic3 model appears corrupted: Vocoder.mlmodelc (bad manifest)"},
      {Supertonic3Error::downloadFailed("offline"), "Supertonic3 download failed: offline"},
      {Supertonic3Error::unsupportedLanguage("zh"),
       "Supertonic3 unsupported language 'zh'. Available: en, ko, ja, ar, bg, cs, da, de, el, es, et, fi, fr, hi, hr, "
       "hu, id, it, lt, lv, nl, pl, pt, ro, ru, sk, sl, sv, tr, uk, vi, na"},
      {Supertonic3Error::voiceStyleLoadFailed("/m/M1.json", "decode: bad"),
       "Supertonic3 voice style load failed at /m/M1.json: decode: bad"},
      {Supertonic3Error::voiceStyleShapeMismatch("style_ttl", {1, 50, 256}, {1, 50}),
       "Supertonic3 voice style style_ttl shape mismatch: expected [1, 50, 256], got [1, 50]"},
      {Supertonic3Error::unicodeIndexerLoadFailed("not an array"),
       "Supertonic3 unicode_indexer.json load failed: not an array"},
      {Supertonic3Error::configLoadFailed("missing"), "Supertonic3 tts.json load failed: missing"},
      {Supertonic3Error::textTooLong(300, 128), "Supertonic3 input chunk has 300 chars; max chunk length is 128."},
      {Supertonic3Error::inferenceFailed("vocoder", "boom"), "Supertonic3 vocoder inference failed: boom"},
      {Supertonic3Error::invalidTensorShape("tensor", "[1, 128]", "len=3"),
       "Supertonic3 tensor tensor shape mismatch: expected [1, 128], got len=3"},
      {Supertonic3Error::notInitialized(), "Supertonic3 manager has not been initialized. Call initialize() first."},
      {Supertonic3Error::emptyText(), "Supertonic3 received empty text after normalization."},
  };
  for (const auto& [error, message] : cases) EXPECT_EQ(error.what(), message);
  // kind() lets callers branch on the case without parsing the text.
  EXPECT_EQ(Supertonic3Error::emptyText().kind(), Supertonic3Error::Kind::emptyText);
}

TEST(Supertonic3ConstantsTest, LanguagesAndSizes) {
  const auto& languages = Supertonic3Constants::availableLanguages();
  // There are 32 languages, and "en" and "na" sit at the ends, matching the unsupportedLanguage
  // message above.
  ASSERT_EQ(languages.size(), 32u);
  EXPECT_EQ(languages.front(), "en");
  EXPECT_EQ(languages.back(), "na");
  EXPECT_EQ(Supertonic3Constants::cjkLanguages(), (std::set<std::string>{"ja", "ko"}));
  // 512 × 6 = 3072 is the same samples-per-frame figure that Supertonic3Config::defaults()
  // derives.
  EXPECT_EQ(Supertonic3Constants::baseChunkSize * Supertonic3Constants::chunkCompressFactor, 3072);
}

}  // namespace
}  // namespace tessaro
