/*
 * Checks the table of PocketTTS language packs: each case's raw name, the parse back from that
 * name, the layer count and the repository subfolder.
 */
#include "TessaroAudio/TTS/PocketTTS/PocketTtsLanguage.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(PocketTtsLanguageTest, RawValuesRoundTripAndLayersFollowTheTwentyFourLayerSuffix) {
  struct Case {
    PocketTtsLanguage language;
    const char* raw;
    int layers;
  };
  // Rows follow the order of allCases. Names ending in _24l have 24 transformer layers and the
  // rest 6, and each pack lives under v2.1/ plus its raw name.
  const Case cases[] = {
      {PocketTtsLanguage::english, "english", 6},           {PocketTtsLanguage::french24L, "french_24l", 24},
      {PocketTtsLanguage::german, "german", 6},             {PocketTtsLanguage::german24L, "german_24l", 24},
      {PocketTtsLanguage::italian, "italian", 6},           {PocketTtsLanguage::italian24L, "italian_24l", 24},
      {PocketTtsLanguage::portuguese, "portuguese", 6},     {PocketTtsLanguage::portuguese24L, "portuguese_24l", 24},
      {PocketTtsLanguage::spanish, "spanish", 6},           {PocketTtsLanguage::spanish24L, "spanish_24l", 24},
  };
  ASSERT_EQ(PocketTtsLanguages::allCases.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(PocketTtsLanguages::allCases[i], c.language);
    EXPECT_EQ(rawValue(c.language), c.raw);
    EXPECT_EQ(pocketTtsLanguageFromRaw(c.raw), c.language);
    EXPECT_EQ(transformerLayers(c.language), c.layers);
    EXPECT_EQ(repoSubdirectory(c.language), std::string("v2.1/") + c.raw);
  }
}

TEST(PocketTtsLanguageTest, OnlyExactRawValuesNameAPack) {
  // Lookup is exact, so a wrong case, a dropped underscore, a missing suffix, a leading space or
  // an empty name all find nothing.
  for (const char* raw : {"french", "English", "SPANISH_24L", "", "spanish24L", " english"}) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(pocketTtsLanguageFromRaw(raw), std::nullopt);
  }
}

}  // namespace
}  // namespace tessaro
