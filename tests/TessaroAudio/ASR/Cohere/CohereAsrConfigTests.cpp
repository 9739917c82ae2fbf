// The Cohere languages: codes, names, token ids and the decoder prompt.

#include "TessaroAudio/ASR/Cohere/CohereAsrConfig.h"

#include <gtest/gtest.h>

using namespace tessaro;
using CohereAsrConfig::Language;

TEST(CohereAsrConfigTests, LanguagesRoundTripTheirCodesExactly) {
  const auto& all = CohereAsrConfig::allLanguages();
  // The first and last entries pin the list's order, not just its contents.
  EXPECT_EQ(all.front(), Language::english);
  EXPECT_EQ(all.back(), Language::korean);
  for (Language language : all)
    EXPECT_EQ(CohereAsrConfig::languageFromRawValue(CohereAsrConfig::rawValue(language)), language);
  // Lookup by code is exact: a different case, a trailing space or an empty string all give no
  // language.
  EXPECT_EQ(CohereAsrConfig::languageFromRawValue("EN"), std::nullopt);
  EXPECT_EQ(CohereAsrConfig::languageFromRawValue("en "), std::nullopt);
  EXPECT_EQ(CohereAsrConfig::languageFromRawValue(""), std::nullopt);
  EXPECT_EQ(CohereAsrConfig::englishName(Language::greek), "Greek");
  EXPECT_EQ(CohereAsrConfig::rawValue(Language::greek), "el");
  // Each language's token id is a fixed value that the decoder prompt depends on.
  EXPECT_EQ(CohereAsrConfig::tokenId(Language::spanish), 169);
  EXPECT_EQ(CohereAsrConfig::tokenId(Language::vietnamese), 194);
}

TEST(CohereAsrConfigTests, PromptNamesTheLanguageTwice) {
  EXPECT_EQ(CohereAsrConfig::promptSequence(Language::german),
            (std::vector<int64_t>{13764, 7, 4, 16, 76, 76, 5, 9, 11, 13}));
  // Arabic's prompt differs from German's at index 4, the first of the two adjacent equal entries
  // in the German prompt.
  EXPECT_EQ(CohereAsrConfig::promptSequence(Language::arabic)[4], 28);
  // 35 seconds of audio, which at 16 kHz is 560,000 samples.
  EXPECT_EQ(CohereAsrConfig::maxSamples, CohereAsrConfig::sampleRate * 35);
}
