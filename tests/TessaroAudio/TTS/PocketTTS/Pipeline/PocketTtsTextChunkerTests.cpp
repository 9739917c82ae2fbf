/*
 * Checks the text chunker of PocketTtsSynthesizer using the test character tokenizer, with every
 * budget given in tokens. Text is split into sentences, long sentences are split into clauses and
 * then words, and the pieces are packed into chunks within the budget. Each TextChunk pairs its
 * text with a flag that is true when it continues a sentence begun in an earlier chunk. The cases
 * cover abbreviations by language, punctuation and quote normalisation, over-long words, that
 * nothing is lost or reordered across chunks, and that concurrent calls agree.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Pipeline/CharacterTokenizer.h"

#include <gtest/gtest.h>

#include <thread>

namespace tessaro {
namespace {

using Chunk = PocketTtsSynthesizer::TextChunk;
using Strings = std::vector<std::string>;

// Abbreviations depend on the language: Mme. holds a French sentence together but not an English
// one, and Mrs. does the reverse. A run of periods ends a sentence at each period, and blank input
// gives no sentences at all.
TEST(PocketTtsTextChunkerTest, SentencesEndAtMarksButNotAtAbbreviationsInitialsOrDecimalPoints) {
  struct Case {
    const char* text;
    PocketTtsLanguage language;
    Strings sentences;
  };
  const auto english = PocketTtsLanguage::english;
  const auto french = PocketTtsLanguage::french24L;
  const Case cases[] = {
      {"Dr. Smith arrived. He sat down.", english, {"Dr. Smith arrived.", "He sat down."}},
      {"It costs 3.50 now.", english, {"It costs 3.50 now."}},
      {"J. Smith left.", english, {"J. Smith left."}},
      {"Wait...", english, {"Wait.", ".", "."}},
      {"Really?  Yes! ok", english, {"Really?", "Yes!", "ok"}},
      {"See the ETC. Then go", english, {"See the ETC. Then go"}},
      {"Mme. Dupont parle. Mrs. Smith", french, {"Mme. Dupont parle.", "Mrs.", "Smith"}},
      {"Mme. Dupont parle. Mrs. Smith", english, {"Mme.", "Dupont parle.", "Mrs. Smith"}},
      {"\xC3\x89. Zola lit.", english, {"\xC3\x89. Zola lit."}},  // an accented initial
      {"", english, {}},
      {"  \t ", english, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PocketTtsSynthesizer::splitSentences(c.text, c.language), c.sentences);
  }
}

// A comma between digits stays inside its number. A comma at the very start becomes a piece of its
// own.
TEST(PocketTtsTextChunkerTest, ClausesEndAtMarksButNotAtAThousandsSeparator) {
  EXPECT_EQ(PocketTtsSynthesizer::splitAtClauseBoundaries("1,000 people, then more"),
            (Strings{"1,000 people,", "then more"}));
  EXPECT_EQ(PocketTtsSynthesizer::splitAtClauseBoundaries("a;b: c"), (Strings{"a;", "b:", "c"}));
  EXPECT_EQ(PocketTtsSynthesizer::splitAtClauseBoundaries(",5 and 5,"), (Strings{",", "5 and 5,"}));
}

// Rather than leaving a single word at the end, the split is balanced: "a b c d" becomes two
// pairs, not three words and one.
TEST(PocketTtsTextChunkerTest, WordSplitsNeverEndWithALoneWordTakenFromALongerPiece) {
  const auto tokenizer = test::characterTokenizer();
  EXPECT_EQ(PocketTtsSynthesizer::splitAtWordBoundaries("a b c d", tokenizer, 6), (Strings{"a b", "c d"}));
  EXPECT_EQ(PocketTtsSynthesizer::splitAtWordBoundaries("a b c d e f", tokenizer, 6), (Strings{"a b c", "d e f"}));
  // A single word over the budget is a piece of its own, and stays whole.
  EXPECT_EQ(PocketTtsSynthesizer::splitAtWordBoundaries("abcdefghij", tokenizer, 3), (Strings{"abcdefghij"}));
  EXPECT_EQ(PocketTtsSynthesizer::splitAtWordBoundaries("abcdefghij a", tokenizer, 5), (Strings{"abcdefghij", "a"}));
  EXPECT_EQ(PocketTtsSynthesizer::splitAtWordBoundaries("  lone  ", tokenizer, 1), (Strings{"  lone  "}));
}

// Chunks are trimmed and curly quotes become straight ones. Empty or blank text still gives
// exactly one empty chunk.
TEST(PocketTtsTextChunkerTest, ChunksKeepSentenceStartsApartFromContinuations) {
  const auto tokenizer = test::characterTokenizer();
  struct Case {
    const char* name;
    std::string text;
    int budget;
    PocketTtsLanguage language;
    std::vector<Chunk> chunks;
  };
  const auto english = PocketTtsLanguage::english;
  // In the packing case, "Stop" joins the preceding chunk, and "here now." is flagged as its
  // continuation. The French case turns guillemets and no-break spaces into plain quotes and
  // spaces, which other languages keep.
  const Case cases[] = {
      {"within the budget, straightened and trimmed", " \n\xE2\x80\x9CHi.\xE2\x80\x9D \xE2\x80\x98Yo.\xE2\x80\x99\n", 50,
       english, {{"\"Hi.\" 'Yo.'", false}}},
      {"empty", "", 5, english, {{"", false}}},
      {"blank", " \n \t\n", 5, english, {{"", false}}},
      {"two sentences over the budget", "Dr. Smith arrived. He sat down.", 20, english,
       {{"Dr. Smith arrived.", false}, {"He sat down.", false}}},
      {"short sentences packed, the last with the first piece of a long one", "Hi. Yo. Go on. Stop here now.", 12,
       english, {{"Hi. Yo.", false}, {"Go on. Stop", false}, {"here now.", true}}},
      {"a long sentence in three pieces, then a short one", "aaaa bbbb, cccc dddd, eeee ffff. Go.", 16, english,
       {{"aaaa bbbb,", false}, {"cccc dddd,", true}, {"eeee ffff.", true}, {"Go.", false}}},
      {"French guillemets and no-break spaces",
       "\xC2\xAB\xC2\xA0Oui\xC2\xA0\xC2\xBB, dit-il. Non\xE2\x80\xAF!", 18, PocketTtsLanguage::french24L,
       {{"\" Oui \", dit-il.", false}, {"Non !", false}}},
      {"guillemets stay in other languages", "\xC2\xABOui\xC2\xBB", 12, english, {{"\xC2\xABOui\xC2\xBB", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PocketTtsSynthesizer::chunkTextWithMetadata(c.text, tokenizer, c.budget, c.language), c.chunks);
  }
}

// Sixty numbered words, with a comma after every seventh word and a short sentence after every
// eleventh, end in one word far over the 20-token budget.
TEST(PocketTtsTextChunkerTest, EveryChunkFitsTheBudgetUnlessItIsOneLongWord) {
  const auto tokenizer = test::characterTokenizer();
  std::string text;
  for (int i = 0; i < 60; ++i) {
    text += "word" + std::to_string(i) + (i % 7 == 6 ? ", " : " ") + (i % 11 == 10 ? "Next. " : "");
  }
  text += "Done. incomprehensibilities";
  const auto chunks = PocketTtsSynthesizer::chunkTextWithMetadata(text, tokenizer, 20);
  ASSERT_GT(chunks.size(), 5u);
  std::string joined;
  for (const auto& chunk : chunks) {
    const bool oneWord = chunk.text.find(' ') == std::string::npos;
    EXPECT_TRUE(tokenizer.encode(chunk.text).size() <= 20u || oneWord) << chunk.text;
    joined += (joined.empty() ? "" : " ") + chunk.text;
  }
  // Nothing is lost or reordered: only single spaces between pieces changed.
  std::string expected = text;
  // Any doubled space is collapsed before comparing, since the chunks are joined back with single
  // spaces.
  for (std::size_t at; (at = expected.find("  ")) != std::string::npos;) expected.erase(at, 1);
  EXPECT_EQ(joined, expected);
}

// Eight threads each chunk the same text fifty times. Each thread counts mismatches in its own
// slot, so no two threads write the same counter.
TEST(PocketTtsTextChunkerTest, ThreadsChunkingAtOnceGetTheSameChunks) {
  const auto tokenizer = test::characterTokenizer();
  const std::string text = "Dr. Smith arrived at 3.50 p.m. today. He sat down, looked around; then he left.";
  const auto expected = PocketTtsSynthesizer::chunkTextWithMetadata(text, tokenizer, 15);
  std::vector<std::thread> threads;
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        mismatches[std::size_t(t)] += PocketTtsSynthesizer::chunkTextWithMetadata(text, tokenizer, 15) != expected;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace tessaro
