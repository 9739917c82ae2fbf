/*
 * Checks the synthesizer's static text preparation. normalizeText turns raw text, a mid-sentence
 * flag and a language into the text to speak and the number of frames to run after end of speech.
 * estimateMaxFrames gives the frame cap for a text. Each table row reads as input, flag, language
 * and expected result.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(PocketTtsTextNormalizerTest, SentenceStartsGetACapitalAndAMarkAndShortTextsArePadded) {
  struct Case {
    const char* text;
    bool midSentence;
    PocketTtsLanguage language;
    const char* normalized;
    int framesAfterEos;
  };
  const auto english = PocketTtsLanguage::english;
  // In these rows a sentence start gets a capital and a final period, a trailing semicolon becomes
  // the period, and a question mark is kept. Four words or fewer get eight leading spaces and 3
  // frames after end of speech, while five or more get no padding and 1. Mid-sentence text only
  // has its whitespace collapsed and its quotes made plain.
  const Case cases[] = {
      {"hello world", false, english, "        Hello world.", 3},
      {"hello world", true, english, "hello world", 1},
      {"Well, then;", false, english, "        Well, then.", 3},
      {"one two three four five", false, english, "One two three four five.", 1},
      {"one two three four", false, english, "        One two three four.", 3},
      {",,,", false, english, "        ", 3},
      {"", false, english, "        ", 3},
      {"", true, english, "", 1},
      {"What?", false, english, "        What?", 3},
      {"  a\t\n b \xE2\x80\x83 c  ", true, english, "a b c", 1},
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D it\xE2\x80\x99s", false, english, "        \"quoted\" it's.", 3},
      {"\xC3\xA9t\xC3\xA9 chaud et long ici", false, english, "\xC3\x89t\xC3\xA9 chaud et long ici.", 1},
      {"\xC3\x9F is a letter of five", false, english, "SS is a letter of five.", 1},
      {"3 apples and two pears", false, english, "3 apples and two pears.", 1},
      {"\xC2\xAB\xC2\xA0oui\xC2\xA0\xC2\xBB", false, PocketTtsLanguage::french24L, "        \" oui \".", 3},
      // Marks are dropped before the spaces are trimmed: the comma before the space stays.
      {"oui, ;", false, english, "        Oui,.", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = PocketTtsSynthesizer::normalizeText(c.text, c.midSentence, c.language);
    EXPECT_EQ(result.text, c.normalized);
    EXPECT_EQ(result.framesAfterEos, c.framesAfterEos);
  }
}

TEST(PocketTtsTextNormalizerTest, FrameBudgetIsAboutASecondPerWordPlusTwo) {
  // At 12.5 frames a second the cap is 25 plus 12.5 per word, truncated: one word gives 37.5 and
  // so 37, and three give 62.5 and so 62. Runs of spaces count as one gap, so "  a   b  " is two
  // words and 50.
  EXPECT_EQ(PocketTtsSynthesizer::estimateMaxFrames(""), 25);
  EXPECT_EQ(PocketTtsSynthesizer::estimateMaxFrames("one"), 37);
  EXPECT_EQ(PocketTtsSynthesizer::estimateMaxFrames("one two three"), 62);
  EXPECT_EQ(PocketTtsSynthesizer::estimateMaxFrames("  a   b  "), 50);
}

}  // namespace
}  // namespace tessaro
