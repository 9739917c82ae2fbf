// The rescorer's entries: word segmentation of token timings, the stopword
// lists, and whole rescoring runs over matrices that spell a term or the
// transcript's own words.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerText.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerTestKit.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tessaro;
using namespace tessaro::test;
using Word = VocabularyRescorer::WordTiming;
using IndexRange = VocabularyRescorer::IndexRange;

namespace {

// Builds a TokenTiming from its text and times; the second field is always 0 and the last always
// 1.0f here, so the cases differ only in text and timing.
TokenTiming token(std::string text, double start, double end) { return {std::move(text), 0, start, end, 1.0f}; }

}  // namespace

TEST(VocabularyRescorerTests, WordTimingsFollowTheWordMarkers) {
  const struct {
    const char* name;
    std::vector<TokenTiming> tokens;
    std::vector<Word> expected;
  } cases[] = {
      {"pieces and a blank between words",
       {token("\u2581Hel", 0.0, 0.1), token("lo", 0.1, 0.2), token("<blank>", 0.2, 0.3), token("\u2581world", 0.3, 0.5)},
       {{"Hello", 0.0, 0.2, IndexRange{0, 2}}, {"world", 0.3, 0.5, IndexRange{3, 4}}}},
      {"a skipped token inside a word voids its range",
       {token("\u2581Hel", 0.0, 0.1), token("<blank>", 0.1, 0.2), token("lo", 0.2, 0.3)},
       {{"Hello", 0.0, 0.3, std::nullopt}}},
      {"a lone marker then a piece",
       {token("\u2581", 0.0, 0.1), token("foo", 0.2, 0.3)},
       {{"foo", 0.2, 0.3, IndexRange{1, 2}}}},
      {"a first piece without a marker starts a word",
       {token("lo", 0.0, 0.1), token("\u2581x", 0.1, 0.2)},
       {{"lo", 0.0, 0.1, IndexRange{0, 1}}, {"x", 0.1, 0.2, IndexRange{1, 2}}}},
      {"space markers as the recognizer writes them",
       {token(" new", 0.0, 0.1), token(" york", 0.1, 0.2), token("<pad>", 0.2, 0.3), token("", 0.3, 0.4)},
       {{"new", 0.0, 0.1, IndexRange{0, 1}}, {"york", 0.1, 0.2, IndexRange{1, 2}}}},
      {"words of spaces and tabs are dropped",
       {token("\u2581\t ", 0.0, 0.1), token("\u2581a\t", 0.1, 0.2)},
       {{"a", 0.1, 0.2, IndexRange{1, 2}}}},
      {"only blanks", {token("<blank>", 0.0, 0.1), token("<blank>", 0.1, 0.2)}, {}},
  };
  // The case name is streamed so that a failure says which case broke.
  for (const auto& c : cases) EXPECT_EQ(VocabularyRescorer::buildWordTimings(c.tokens), c.expected) << c.name;
}

TEST(VocabularyRescorerTests, StopwordListsHoldTheirWords) {
  const auto& single = VocabularyRescorer::stopwords();
  const auto& multi = VocabularyRescorer::multiWordStopwords();
  // The sizes pin both lists, so any edit to either list must update these counts.
  EXPECT_EQ(single.size(), 122u);
  EXPECT_EQ(multi.size(), 83u);
  // Every multi-word stopword must also be a single-word stopword.
  for (const auto& word : multi) EXPECT_TRUE(single.contains(word)) << word;
  for (const char* word : {"a", "could", "i", "why", "the", "of"}) EXPECT_TRUE(multi.contains(word)) << word;
  // Verbs and fillers guard single words only.
  for (const char* word : {"go", "thought", "just", "last", "new", "great"}) {
    EXPECT_TRUE(single.contains(word)) << word;
    EXPECT_FALSE(multi.contains(word)) << word;
  }
  // Lookup is exact and case-sensitive: "The" is absent although "the" is present.
  for (const char* word : {"aurora", "The", "cat"}) EXPECT_FALSE(single.contains(word)) << word;
}

// With no usable words or no matrix, the transcript comes back exactly as given, double space
// included; compare the rebuilt text in the next test.
TEST(VocabularyRescorerTests, NothingToWorkOnKeepsTheTranscript) {
  const auto rescorer = rescorerOf(vocabularyOf({termOf("Aurora")}));
  const auto matrix = spelled(framesSpelling("aurora"));
  const std::vector<TokenTiming> blanks{token("<blank>", 0.0, 0.1)};
  // Blank-only timings produce no words, so they act like empty timings.
  for (const auto& timings : {std::vector<TokenTiming>{}, blanks}) {
    const auto output = rescorer.ctcTokenRescore("or  roar a", timings, matrix, kitFrame, 4.5f, 0.5, 0.5f);
    EXPECT_EQ(output, (VocabularyRescorer::RescoreOutput{"or  roar a", {}, false}));
  }
  // An empty matrix also leaves the text untouched even though the timings hold words.
  const auto output = rescorer.ctcTokenRescore("or  roar a", timingsOf(evenlyTimed({"or", "roar", "a"}, 0.2)), {},
                                               kitFrame, 4.5f, 0.5, 0.5f);
  EXPECT_EQ(output.text, "or  roar a");
  const auto evidence = rescorer.ctcTokenEvaluateCandidates("or roar a", {}, matrix, kitFrame, 4.5f, 0.5, 0.5f);
  // With no timings, the evidence run returns the base text with no words and no candidates.
  EXPECT_EQ(evidence, (VocabularyRescorer::CandidateEvidenceOutput{"or roar a", {}, {}}));
}

TEST(VocabularyRescorerTests, TextIsRebuiltFromTheWordsWhenNothingIsReplaced) {
  const auto rescorer = rescorerOf(vocabularyOf({termOf("Aurora")}));
  // "hello" is six tokens of two frames each.
  const auto output = rescorer.ctcTokenRescore("hello   world", timingsOf(evenlyTimed({"hello", "world"}, 0.96)),
                                               spelled(framesSpelling("hello world")), kitFrame, 4.5f, 0.5, 0.5f);
  // Once words exist and a matrix is present, the text is rejoined with single spaces, so "hello
  // world" becomes "hello world" even though nothing is replaced. Each 0.96 s word covers twelve
  // frames at the 0.08 s frame reported by the debug test.
  EXPECT_EQ(output, (VocabularyRescorer::RescoreOutput{"hello world", {}, false}));
}

TEST(VocabularyRescorerTests, MisheardWordsBecomeTheTermTheAudioSpells) {
  // Frames 0…7 spell "▁a ur o r a" with blanks between; the words lie under them.
  const auto rescorer = rescorerOf(vocabularyOf({termOf("Aurora")}));
  const auto timings = timingsOf({{"or", 0.0, 0.2}, {"roar", 0.2, 0.45}, {"a", 0.5, 0.6}});
  const auto matrix = spelled(framesSpelling("aurora", 2));
  // The three trailing arguments are the CBW 4.5, a 0.5 s margin and a 0.5 minimum similarity, as
  // the debug log prints them.
  const auto output = rescorer.ctcTokenRescore("or roar a", timings, matrix, kitFrame, 4.5f, 0.5, 0.5f);
  ASSERT_TRUE(output.wasModified);
  EXPECT_EQ(output.text, "Aurora");
  ASSERT_EQ(output.replacements.size(), 1u);
  const auto& replacement = output.replacements.front();
  // A multi-word replacement reports all the words it covers, joined by single spaces.
  EXPECT_EQ(replacement.originalWord, "or roar a");
  EXPECT_EQ(replacement.replacementWord, "Aurora");
  ASSERT_TRUE(replacement.replacementScore);
  EXPECT_GT(*replacement.replacementScore, replacement.originalScore);
  // Both scores are printed with two decimals, and the replacement score comes first.
  EXPECT_EQ(replacement.reason, "CTC-vs-CTC (multi-word): 'Aurora'=" + fixed2(*replacement.replacementScore) +
                                    " > 'or roar a'=" + fixed2(replacement.originalScore));

  // The same run with evidence: the spotter rescue proposed it, and it was applied.
  const auto evidence = rescorer.ctcTokenEvaluateCandidates("or roar a", timings, matrix, kitFrame, 4.5f, 0.5, 0.5f);
  EXPECT_EQ(evidence.baseWords, (std::vector<std::string>{"or", "roar", "a"}));
  ASSERT_EQ(evidence.candidates.size(), 1u);
  const auto& candidate = evidence.candidates.front();
  EXPECT_EQ(candidate.origin, VocabularyRescorer::CandidateOrigin::spotterRescue);
  EXPECT_EQ(candidate.legacyOutcome, VocabularyRescorer::LegacyApplicationOutcome::applied);
  // Both ranges cover all three words; here each word is one token.
  EXPECT_EQ(candidate.wordRange, (IndexRange{0, 3}));
  EXPECT_EQ(candidate.tokenRange, (IndexRange{0, 3}));
  // The UTF-8 range is byte offsets into the base text: "or roar a" is 9 bytes long.
  EXPECT_EQ(candidate.baseTextUTF8Range, (VocabularyRescorer::Utf8Range{0, 9}));
  // The evidence run gives the same reason as the rescoring run.
  EXPECT_EQ(candidate.reason, replacement.reason);
}

TEST(VocabularyRescorerTests, CreateLoadsTheTokenizerFromTheModelFolder) {
  tolvane::test::TemporaryFolder root;
  const platform::RootedFolders folders(root.path());
  const auto spotter = CtcKeywordSpotter(CtcModels{}, kitBlank);
  const auto vocabulary = vocabularyOf({termOf("Aurora")});
  const auto folder = root / "models";
  // The tokenizer must exist before create: the error names the folder that was searched.
  EXPECT_EQ(tolvane::test::errorText([&] { VocabularyRescorer::create(spotter, vocabulary, {}, folder, folders); }),
            "tokenizer.json not found at " + folder.string());
  writeFile(folder / "tokenizer.json", ctcTokenizerJson().dump());
  const auto rescorer = VocabularyRescorer::create(spotter, vocabulary, {}, folder, folders);
  ASSERT_TRUE(rescorer.ctcTokenizer());
  // The loaded tokenizer encodes text the same way as the kit's tokensOf.
  EXPECT_EQ(rescorer.ctcTokenizer()->encode("aurora"), tokensOf("aurora"));
  EXPECT_FALSE(rescorer.debugMode());
  EXPECT_FALSE(rescorer.useBKTree());
  EXPECT_FALSE(rescorer.bkTree());
  // A created rescorer has debug mode and the BK-tree off, has no tree, and still reports a
  // maximum distance of 3.
  EXPECT_EQ(rescorer.bkTreeMaxDistance(), 3);
  // Without a folder: the small CTC model's default folder.
  const auto expected = root / "share" / "TessaroAudio" / "Models" / "parakeet-ctc-110m-coreml";
  EXPECT_EQ(
      tolvane::test::errorText([&] { VocabularyRescorer::create(spotter, vocabulary, {}, std::nullopt, folders); }),
      "tokenizer.json not found at " + expected.string());
}

TEST(VocabularyRescorerTests, DebugModeLogsThePassAndItsComparisons) {
  // The third argument turns debug mode on.
  const auto rescorer = rescorerOf(vocabularyOf({termOf("Aurora")}), {}, true);
  CapturedLog log;
  rescorer.ctcTokenRescore("or roar a", timingsOf({{"or", 0.0, 0.2}, {"roar", 0.2, 0.45}, {"a", 0.5, 0.6}}),
                           spelled(framesSpelling("aurora", 2)), kitFrame, 4.5f, 0.5, 0.5f);
  const auto lines = log.messages("VocabularyRescorer", platform::LogLevel::debug);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "=== VocabularyRescorer (Constrained CTC - Term-Centric) ===");
  // The counts are the transcript's words and the matrix's frames.
  EXPECT_EQ(lines[1], "Words: 3, Frames: 12");
  EXPECT_EQ(lines[2], "Frame duration: 0.0800s");
  // The comparison line below uses the similarity of the joined words to the lowercased term, in
  // two decimals, and the number of words spanned.
  EXPECT_EQ(lines[3], "CBW: 4.5, Margin: 0.5s, MinSimilarity: 0.5");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  [MULTI] 'or roar a' vs 'Aurora' (sim=" +
                                                      fixed2(VocabularyRescorer::stringSimilarity("or roar a", "aurora")) +
                                                      ", span=3)"),
            lines.end());
  EXPECT_EQ(lines[lines.size() - 3], "Final: Aurora");
  EXPECT_EQ(lines[lines.size() - 2], "Replacements: 1");
  // The pass ends with the final text, the number of replacements and a rule of 43 '=' characters.
  EXPECT_EQ(lines.back(), std::string(43, '='));
  // A rescorer the system builds is silent.
  CapturedLog quiet;
  rescorerOf(vocabularyOf({termOf("Aurora")}))
      .ctcTokenRescore("or roar a", timingsOf({{"or", 0.0, 0.2}, {"roar", 0.2, 0.45}, {"a", 0.5, 0.6}}),
                       spelled(framesSpelling("aurora", 2)), kitFrame, 4.5f, 0.5, 0.5f);
  // Without debug mode, nothing at all is logged under the rescorer's tag.
  EXPECT_EQ(quiet.count("VocabularyRescorer"), 0u);
}
