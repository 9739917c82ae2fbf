// The similarity measure, the normalisation before comparisons, normalised
// forms of terms, capitalisation transfer and the word-boundary helpers.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "TessaroAudio/Shared/StringUtils.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <random>

using namespace tessaro;
using Form = VocabularyRescorer::NormalizedForm;

namespace {

// Wraps the terms in a context whose other arguments are the same for every test here.
CustomVocabularyContext similarityVocabularyOf(std::vector<CustomVocabularyTerm> terms) {
  return CustomVocabularyContext(std::move(terms), 0.5f, -12.0f, 0.52f, 0.54f, 3);
}

CustomVocabularyTerm termWithAliases(const std::string& text, std::vector<std::string> aliases) {
  return CustomVocabularyTerm(text, std::nullopt, std::move(aliases));
}

// Similarity is one minus the edit distance over the longer length in user-perceived characters,
// after case folding. "kitten" against "sitting" is 3 edits over 7, and two empty strings give 1.
// Each pair is checked both ways because the measure is symmetric.
TEST(VocabularyRescorerSimilarityTests, SimilarityOverUserPerceivedCharacters) {
  const struct {
    std::string a;
    std::string b;
    float expected;
  } cases[] = {
      {"", "", 1.0f},
      {"abc", "", 0.0f},
      {"", "abc", 0.0f},
      {"Tessaro", "tESSARO", 1.0f},
      {"cafe", "café", 0.75f},
      {"kitten", "sitting", 1.0f - 3.0f / 7.0f},
      // Canonically equivalent spellings are the same characters.
      {"caf\u00E9", "cafe\u0301", 1.0f},
      {"\u00C9COLE", "e\u0301cole", 1.0f},
      // A flag is one character; CR LF is one character.
      {"\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7", 0.0f},
      {"a\r\nb", "a\nb", 1.0f - 1.0f / 3.0f},
      // Nothing but case is folded.
      {"hello!", "hello", 1.0f - 1.0f / 6.0f},
      {" a", "a", 0.5f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(VocabularyRescorer::stringSimilarity(c.a, c.b), c.expected) << c.a << " / " << c.b;
    EXPECT_FLOAT_EQ(VocabularyRescorer::stringSimilarity(c.b, c.a), c.expected) << c.b << " / " << c.a;
  }
}

// The measure as defined, with none of the fast paths: ICU's own lower-casing
// and the package's edit distance over user-perceived characters.
float referenceSimilarity(const std::string& a, const std::string& b) {
  // Root-locale lower-casing applies no language-specific rules.
  auto lower = [](const std::string& text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
  };
  const std::string lowerA = lower(a), lowerB = lower(b);
  const std::size_t longer = std::max(StringUtils::userPerceivedCharacters(lowerA).size(),
                                      StringUtils::userPerceivedCharacters(lowerB).size());
  // Two empty strings count as identical, which also avoids dividing by zero.
  if (longer == 0) return 1.0f;
  return 1.0f - static_cast<float>(StringUtils::levenshteinDistance(lowerA, lowerB)) / static_cast<float>(longer);
}

TEST(VocabularyRescorerSimilarityTests, FastPathsMeasureLikeTheDefinition) {
  // These pieces are chosen where lower-casing or clustering changes lengths: decomposed accents,
  // the Angstrom sign, dotted I, sharp s, CR LF, flags, Hangul jamo against a syllable, and
  // capital sigma.
  const std::vector<std::string> pieces{"a", "B", "\u00E9", "E\u0301", "\u00C9", "\u212B", "\u00C5", "\u0130",
                                        "\u00DF", "\r\n", "\n", "\U0001F1E9\U0001F1EA", "\u1100\u1161", "\uAC00",
                                        " ", "-", "\u03A3"};
  std::mt19937 random(1408);
  for (int round = 0; round < 3000; ++round) {
    std::string a, b;
    for (int i = static_cast<int>(random() % 8); i > 0; --i) a += pieces[random() % pieces.size()];
    for (int i = static_cast<int>(random() % 8); i > 0; --i) b += pieces[random() % pieces.size()];
    // Exact float equality requires the fast paths to compute the very same value, not just a
    // close one.
    ASSERT_EQ(VocabularyRescorer::stringSimilarity(a, b), referenceSimilarity(a, b)) << a << " / " << b;
  }
}

// Text is lower-cased and loses punctuation except apostrophes and hyphens inside words, and
// whitespace runs collapse to one space. A no-break space is dropped rather than spaced, which
// joins "a" and "b".
TEST(VocabularyRescorerSimilarityTests, NormalisationKeepsWordsAndOneSpaceBetweenThem) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"Hello,  World!", "hello world"},
      {"U.S.A.", "usa"},
      {"a . b", "a b"},
      {"It's well-known", "it's well-known"},
      {"Café Ünïcode", "café ünïcode"},
      {"?!.. , ;", ""},
      {"", ""},
      {"a\r\nb", "a b"},
      {"a\u00A0b", "ab"},
      {"a \t\n  b", "a b"},
      {"  a  ", "a"},
      {"\ta", "a"},
      {"C++ 2.0", "c 20"},
      {"e\u0301", "e\u0301"},
      {"Straße \u2167", "straße \u2177"},
  };
  for (const auto& c : cases) EXPECT_EQ(VocabularyRescorer::normalizeForSimilarity(c.text), c.expected) << c.text;
}

TEST(VocabularyRescorerSimilarityTests, NormalisedFormsSkipEmptyAndRepeatedForms) {
  // Forms that normalise to nothing or repeat an earlier form are dropped. The term comes first
  // with no alias text, each alias keeps its original spelling, and the number is the form's word
  // count.
  EXPECT_EQ(VocabularyRescorer::normalizedForms("Tessaro", {"Tess Aro", "TESSARO", "!!", "tess aro."}),
            (std::vector<Form>{{"tessaro", 1, std::nullopt}, {"tess aro", 2, "Tess Aro"}}));
  EXPECT_TRUE(VocabularyRescorer::normalizedForms("...", {}).empty());
  EXPECT_EQ(VocabularyRescorer::normalizedForms("!", {"Alias"}), (std::vector<Form>{{"alias", 1, "Alias"}}));
}

// A term outside the vocabulary that normalises to "aurora" gathers the aliases of both vocabulary
// spellings, in vocabulary order and without repeats. Its own alias comes last.
TEST(VocabularyRescorerSimilarityTests, TermFormsGatherTheAliasesOfEverySpellingOfTheTerm) {
  const VocabularyRescorer rescorer(similarityVocabularyOf({termWithAliases("Aurora", {"or roar a"}),
                                                  termWithAliases("Kubernetes", {"cube"}),
                                                  termWithAliases("aurora", {"a roar a", "or roar a"})}));
  const CustomVocabularyTerm outside = termWithAliases("AURORA", {"aurorah"});
  EXPECT_EQ(rescorer.buildNormalizedForms(outside),
            (std::vector<Form>{{"aurora", 1, std::nullopt},
                               {"or roar a", 3, "or roar a"},
                               {"a roar a", 3, "a roar a"},
                               {"aurorah", 1, "aurorah"}}));
  EXPECT_EQ(rescorer.buildVocabularyNormalizedSet(),
            (std::set<std::string>{"aurora", "or roar a", "kubernetes", "cube", "a roar a"}));
}

// Capitalisation moves only when the original starts with a capital and the replacement starts
// with a lower-case letter. Full case mapping turns "ß" into "SS", and a leading digit moves
// nothing.
TEST(VocabularyRescorerSimilarityTests, CapitalisationMovesOnlyToALowerCaseFirstLetter) {
  const VocabularyRescorer rescorer(similarityVocabularyOf({}));
  const struct {
    std::string original;
    std::string replacement;
    std::string expected;
  } cases[] = {
      {"Hello", "world", "World"},
      {"hello", "world", "world"},
      {"Hello", "World", "World"},
      {"HELLO", "wORLD", "WORLD"},
      {"Hello", "", ""},
      {"", "world", "world"},
      {"1abc", "world", "world"},
      {"Über", "ärger", "Ärger"},
      {"Hi", "ßtraße", "SStraße"},
      {"E\u0301cole", "e\u0301t\u00E9", "E\u0301t\u00E9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rescorer.preserveCapitalization(c.original, c.replacement), c.expected) << c.original << " " << c.replacement;
}

// A leading U+2581 or a space marks a boundary, but only the U+2581 prefix is stripped, and only
// at the very start.
TEST(VocabularyRescorerSimilarityTests, WordBoundaryMarkers) {
  EXPECT_TRUE(isWordBoundary("\u2581word"));
  EXPECT_TRUE(isWordBoundary(" word"));
  EXPECT_FALSE(isWordBoundary("word"));
  EXPECT_FALSE(isWordBoundary(""));
  EXPECT_EQ(stripWordBoundaryPrefix("\u2581word"), "word");
  EXPECT_EQ(stripWordBoundaryPrefix(" \u2581word"), "\u2581word");
  EXPECT_EQ(stripWordBoundaryPrefix("wo\u2581rd"), "wo\u2581rd");
  EXPECT_EQ(stripWordBoundaryPrefix(""), "");
}

}  // namespace
