/*
 * Tests of the custom-vocabulary bias: which surfaces of a term are usable and at what boost, and
 * how a surface turns into a lower-case, composed piece form with word marks. `make` builds a bias
 * from terms and an id-to-piece map. `observe` feeds each emitted id into a tail of text capped at
 * `tailCap`, and `candidates` offers pieces that begin a term or continue the tail, each with the
 * largest boost among the terms it fits. `boostedChoice` lets a boosted candidate replace the
 * model's pick only by scoring strictly higher. `flipLine` and `flipLogEnabled` format and switch
 * the log line printed when that happens.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronVocabularyBias.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaro {
namespace {

using Candidate = NemotronVocabularyBias::Candidate;

// Turns a UTF-32 literal into the string type that pieceForm and tail return.
std::u32string form(const char32_t* text) { return text; }

// ▁n, ▁ne, ▁new, ▁y, ▁yo, ▁york, a language tag and two pieces differing in case.
const std::map<std::int64_t, std::string> kPieces{{1, "\u2581n"},   {2, "\u2581ne"},  {3, "\u2581new"},
                                                  {4, "\u2581y"},   {5, "\u2581yo"},  {6, "<en>"},
                                                  {7, "\u2581york"}, {8, "\u2581ku"}, {9, "\u2581k"},
                                                  {10, "\u2581Ne"}};

// Keeps only ids, in the order given, so tests can compare candidates without their boosts.
std::vector<std::int64_t> idsOf(const std::vector<Candidate>& candidates) {
  std::vector<std::int64_t> ids;
  for (const auto& candidate : candidates) ids.push_back(candidate.tokenId);
  return ids;
}

TEST(NemotronVocabularyBias, SurfacesNeedThreeCharactersOrTwoEastAsianOnes) {
  struct Case {
    CustomVocabularyTerm term;
    std::vector<std::string> usable;
  };
  // "a b" is refused while "a 東" is taken, so the space does not count. "K8" is dropped as too
  // short, the repeated "k8s" stays twice, a weight of 0 or below removes every surface, and a
  // weight of 10 keeps the term.
  const std::vector<Case> cases{
      {CustomVocabularyTerm("AI"), {}},
      {CustomVocabularyTerm("\u6771\u4eac"), {"\u6771\u4eac"}},
      {CustomVocabularyTerm("a \u6771"), {"a \u6771"}},
      {CustomVocabularyTerm("a b"), {}},
      {CustomVocabularyTerm(" New York "), {" New York "}},
      // Combining marks belong to their letter: two characters.
      {CustomVocabularyTerm("e\u0301e\u0301"), {}},
      {CustomVocabularyTerm("Kubernetes", std::nullopt, std::vector<std::string>{"k8s", "K8", "k8s"}),
       {"Kubernetes", "k8s", "k8s"}},
      {CustomVocabularyTerm("Kubernetes", 0.0f), {}},
      {CustomVocabularyTerm("Kubernetes", -1.0f), {}},
      {CustomVocabularyTerm("Kubernetes", 10.0f), {"Kubernetes"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NemotronVocabularyBias::usableSurfaces(c.term, 4.5f), c.usable) << c.term.text();
}

TEST(NemotronVocabularyBias, WeightsAboveTheCeilingTakeTheDefaultBoost) {
  const struct {
    std::optional<float> weight;
    float boost;
  } cases[]{{6.0f, 6.0f},
            {10.0f, 4.5f},
            {std::nullopt, 4.5f},
            {2.5f, 2.5f},
            {std::numeric_limits<float>::quiet_NaN(), 4.5f},
            {0.0f, 0.0f}};
  // 6.0 stays 6.0 although it is above the 4.5 passed in, so that argument is the default and not
  // the ceiling. 10, NaN and no weight all fall back to 4.5, while 0 is kept as 0.
  for (const auto& c : cases)
    EXPECT_EQ(NemotronVocabularyBias::boostOf(CustomVocabularyTerm("term", c.weight), 4.5f), c.boost);
}

TEST(NemotronVocabularyBias, PieceFormsAreLowerCaseComposedAndMarkWords) {
  const struct {
    const char* surface;
    std::u32string form;
  } cases[]{{"New York", form(U"\u2581new\u2581york")},
            {" Kubernetes", form(U"\u2581kubernetes")},
            {"\u6771\u4eac \u30bf\u30ef\u30fc", form(U"\u6771\u4eac\u30bf\u30ef\u30fc")},
            {"AB\u6771", form(U"\u2581ab\u6771")},
            {"Cafe\u0301\tBar", form(U"\u2581caf\u00e9\u2581bar")},
            {"\u00c9COLE", form(U"\u2581\u00e9cole")}};
  // Case folds to lower, e with U+0301 composes to é, a tab marks a word like a space, and a
  // leading space does not double the mark. East Asian characters take no mark, and the space
  // between them is dropped.
  for (const auto& c : cases) EXPECT_EQ(NemotronVocabularyBias::pieceForm(c.surface), c.form) << c.surface;
}

TEST(NemotronVocabularyBias, OffersTermBeginningsAndContinuationsOfTheEmittedText) {
  auto bias = NemotronVocabularyBias::make({CustomVocabularyTerm("New York")}, kPieces);
  ASSERT_TRUE(bias);
  // 9 is the length in code points of "▁new▁york".
  EXPECT_EQ(bias->tailCap(), 9u);
  // ▁n covers one letter at the start of a word: not offered. ▁Ne normalises to ▁ne.
  EXPECT_EQ(idsOf(bias->candidates()), (std::vector<std::int64_t>{2, 3, 10}));
  bias->observe(3);
  // After ▁new the tail can continue with ▁y, ▁yo and ▁york (4, 5, 7), merged with the beginnings
  // in id order; ▁y is offered here although a lone letter is not offered at a term's start.
  EXPECT_EQ(idsOf(bias->candidates()), (std::vector<std::int64_t>{2, 3, 4, 5, 7, 10}));
  for (const auto& candidate : bias->candidates()) EXPECT_EQ(candidate.boost, 4.5f);

  // Tags and unknown ids change nothing.
  const auto before = bias->candidates();
  bias->observe(6);
  bias->observe(999);
  EXPECT_EQ(bias->candidates(), before);

  // The whole term emitted: nothing continues it, the beginnings stay.
  bias->observe(7);
  EXPECT_EQ(bias->tail(), form(U"\u2581new\u2581york"));
  EXPECT_EQ(idsOf(bias->candidates()), (std::vector<std::int64_t>{2, 3, 10}));

  bias->observe(3);
  // Once the tail is cleared, the ▁new just observed no longer brings back the continuations.
  bias->resetMatchState();
  EXPECT_TRUE(bias->tail().empty());
  EXPECT_EQ(idsOf(bias->candidates()), (std::vector<std::int64_t>{2, 3, 10}));
}

TEST(NemotronVocabularyBias, TailKeepsOnlyTheLongestEntry) {
  auto bias = NemotronVocabularyBias::make({CustomVocabularyTerm("kubernetes")}, kPieces);
  ASSERT_TRUE(bias);
  // ▁k is one letter at a word start, ▁ku two.
  EXPECT_EQ(idsOf(bias->candidates()), (std::vector<std::int64_t>{8}));
  // Five ▁new give 20 code points, but the cap is 11 (the length of "▁kubernetes"), so only the
  // last 11 remain and the first kept ▁new loses its mark.
  for (int i = 0; i < 5; ++i) bias->observe(3);
  EXPECT_EQ(bias->tail().size(), bias->tailCap());
  EXPECT_EQ(bias->tail(), form(U"new\u2581new\u2581new"));
}

TEST(NemotronVocabularyBias, TheLargerBoostWinsAPieceSharedByTerms) {
  auto bias = NemotronVocabularyBias::make(
      {CustomVocabularyTerm("news", 2.0f), CustomVocabularyTerm("newt", 5.0f), CustomVocabularyTerm("nest", 3.0f)},
      kPieces);
  ASSERT_TRUE(bias);
  // ▁ne and ▁Ne begin all three terms and ▁new two of them, and each takes the largest boost, 5.0
  // from "newt". Boosts are not summed.
  EXPECT_EQ(bias->candidates(), (std::vector<Candidate>{{2, 5.0f}, {3, 5.0f}, {10, 5.0f}}));
  // Both terms are two letters, so there are no usable surfaces and make returns nothing.
  EXPECT_FALSE(NemotronVocabularyBias::make({CustomVocabularyTerm("AI"), CustomVocabularyTerm("ok", 3.0f)}, kPieces));
}

TEST(NemotronVocabularyBias, ACandidateMustBeatTheBestScoreStrictly) {
  // Blank (id 0) at 5.0, ▁ne (id 2) at 1.0.
  const std::vector<float> logits{5.0f, 0.0f, 1.0f, 2.0f};
  const auto read = [&](std::int64_t id) { return logits[static_cast<std::size_t>(id)]; };
  // ▁ne scores 1.0 + 4.5 = 5.5, above blank's 5.0, and wins; with 4.0 it reaches only 5.0, a tie,
  // and blank stays.
  EXPECT_EQ(NemotronVocabularyBias::boostedChoice(0, 5.0f, {{2, 4.5f}}, 4, read), 2);
  EXPECT_EQ(NemotronVocabularyBias::boostedChoice(0, 5.0f, {{2, 4.0f}}, 4, read), 0);
  // Equal boosted scores: the earlier candidate keeps it.
  EXPECT_EQ(NemotronVocabularyBias::boostedChoice(0, 5.0f, {{2, 5.0f}, {3, 4.0f}}, 4, read), 2);
  // Both candidates reach 6.0 (2.0 + 4.0 and 1.0 + 5.0), so the one listed first is chosen.
  EXPECT_EQ(NemotronVocabularyBias::boostedChoice(0, 5.0f, {{3, 4.0f}, {2, 5.0f}}, 4, read), 3);
  // Ids outside the logits are skipped.
  EXPECT_EQ(NemotronVocabularyBias::boostedChoice(0, 5.0f, {{7, 100.0f}, {-1, 100.0f}}, 4, read), 0);
}

TEST(NemotronVocabularyBias, FlipLinesPrintTheShortestExactLogits) {
  EXPECT_EQ(NemotronVocabularyBias::flipLine("<blank>", 7.25f, "\u2581ne", -3.5f),
            "bias-flip: '<blank>'(7.25) -> '\u2581ne'(-3.5)\n");
  // Logits print in the shortest form that reads back to the same float: 0.1f as 0.1, and 1e-7f as
  // 1e-07.
  EXPECT_EQ(NemotronVocabularyBias::flipLine("?", 0.1f, "x", 1e-7f), "bias-flip: '?'(0.1) -> 'x'(1e-07)\n");
  const struct {
    std::optional<std::string> value;
    bool on;
  } cases[]{{std::nullopt, false}, {"", false},    {"0", false},   {"false", false}, {"FALSE", false},
            {"1", true},           {"true", true}, {"no", true},   {"off", true}};
  // Unset, empty, "0" and "false" in any case switch the log off; any other text, even "no" or
  // "off", switches it on.
  for (const auto& c : cases) EXPECT_EQ(NemotronVocabularyBias::flipLogEnabled(c.value), c.on) << c.value.value_or("(none)");
}

}  // namespace
}  // namespace tessaro
