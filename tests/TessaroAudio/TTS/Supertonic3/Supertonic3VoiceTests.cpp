/*
 * Checks Supertonic3Voices lookups. fromName matches regardless of case, while fromRawValue needs
 * the exact uppercase raw value. fileName maps a voice to its style JSON, and allCases lists F1 to
 * F5, then M1 to M5.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Voice.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(Supertonic3VoiceTest, NamesRawValuesAndFiles) {
  EXPECT_EQ(Supertonic3Voices::fromName("f3"), Supertonic3Voice::f3);
  EXPECT_EQ(Supertonic3Voices::fileName(Supertonic3Voice::f3), "voice_styles/F3.json");
  EXPECT_EQ(Supertonic3Voices::fromName("M1"), Supertonic3Voice::m1);
  EXPECT_EQ(Supertonic3Voices::fromName("X1"), std::nullopt);
  EXPECT_EQ(Supertonic3Voices::fromRawValue("m1"), std::nullopt);
  EXPECT_EQ(Supertonic3Voices::defaultVoice, Supertonic3Voice::m1);
  std::string all;
  for (auto voice : Supertonic3Voices::allCases) all += std::string(Supertonic3Voices::rawValue(voice)) + " ";
  EXPECT_EQ(all, "F1 F2 F3 F4 F5 M1 M2 M3 M4 M5 ");
}

}  // namespace
}  // namespace tessaro
