// Where the rescorer's words lie in the original text: unique alignments only,
// lexical trimming of each range, UTF-8 slicing, and the remembered failures
// of the search giving the plain search's answer.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessaro;
using Range = VocabularyRescorer::Utf8Range;
using Ranges = std::vector<std::optional<Range>>;

namespace {

Ranges align(std::string_view text, const std::vector<std::string>& words) {
  return VocabularyRescorer::alignBaseWordsToUTF8Ranges(text, words);
}

TEST(VocabularyRescorerAlignmentTests, UniqueAlignmentsMapToLexicalRanges) {
  const struct {
    std::string text;
    std::vector<std::string> words;
    Ranges expected;
  } cases[] = {
      // The comma is trimmed; the exclamation mark is no safe boundary.
      {"Hello, world!", {"Hello,", "world!"}, {Range{0, 5}, std::nullopt}},
      {"go go", {"go", "go"}, {Range{0, 2}, Range{3, 5}}},
      {"Hello world", {"Hello"}, {std::nullopt}},
      {"- -", {"-"}, {std::nullopt}},
      {"\u00ABword\u00BB", {"\u00ABword\u00BB"}, {Range{2, 6}}},
      {"\u201Cquoted.\u201D said", {"\u201Cquoted.\u201D", "said"}, {Range{3, 9}, Range{14, 18}}},
      {"costs $5 + \u20AC3", {"costs", "$5", "+", "\u20AC3"}, {Range{0, 5}, Range{6, 8}, Range{9, 10}, Range{11, 15}}},
      {"a, b", {"a", "b"}, {Range{0, 1}, Range{3, 4}}},
      {"a: b", {"a:", "b"}, {std::nullopt, Range{3, 4}}},
      {"\u00AB\u00BB", {"\u00AB\u00BB"}, {std::nullopt}},
      {"...", {"..."}, {std::nullopt}},
      // A lone combining mark found inside a character is no safe boundary.
      {"x \u0301", {"x", "\u0301"}, {Range{0, 1}, std::nullopt}},
      {"one two", {"two", "one"}, {std::nullopt, std::nullopt}},
      {"one two", {"one", ""}, {std::nullopt, std::nullopt}},
      {"Hello", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(align(c.text, c.words), c.expected) << c.text;
}

TEST(VocabularyRescorerAlignmentTests, SubstringNeedsOffsetsOnCharacterBoundaries) {
  const std::string text = "a\u00E9e\u0301b";  // a, é (2 bytes), e + combining acute (3 bytes), b
  EXPECT_EQ(VocabularyRescorer::substring(text, 0, 3), "a\u00E9");
  EXPECT_EQ(VocabularyRescorer::substring(text, 3, 6), "e\u0301");
  EXPECT_EQ(VocabularyRescorer::substring(text, 7, 7), "");
  EXPECT_EQ(VocabularyRescorer::substring(text, 0, 7), text);
  EXPECT_EQ(VocabularyRescorer::substring(text, 0, 8), std::nullopt);
  EXPECT_EQ(VocabularyRescorer::substring(text, -1, 2), std::nullopt);
  EXPECT_EQ(VocabularyRescorer::substring(text, 2, 3), std::nullopt);
  EXPECT_EQ(VocabularyRescorer::substring(text, 3, 4), std::nullopt);
  EXPECT_EQ(VocabularyRescorer::substring(text, 3, 2), std::nullopt);
  EXPECT_EQ(VocabularyRescorer::substring("", 0, 0), "");
}

// The search exactly as described, without remembering failures.
struct PlainSearch {
  PlainSearch(std::string_view text, const std::vector<std::string>& words)
      : text(text), words(words), boundaries(UnicodeText::characterBoundaries(text)) {}
  std::string_view text;
  const std::vector<std::string>& words;
  std::vector<std::size_t> boundaries;
  std::vector<Range> path;
  std::vector<Range> first;
  int found = 0;

  bool holdsLetterOrNumber(std::size_t from, std::size_t to) const {
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
      if (boundaries[i] < from || boundaries[i] >= to) continue;
      const char32_t c = UnicodeText::firstCodePoint(text.substr(boundaries[i]));
      if (UnicodeText::isLetter(c) || UnicodeText::isNumber(c)) return true;
    }
    return false;
  }

  void visit(std::size_t i, std::size_t cursor) {
    if (i == words.size()) {
      if (holdsLetterOrNumber(cursor, text.size())) return;
      if (++found == 1) first = path;
      return;
    }
    std::size_t from = cursor;
    for (;;) {
      const std::size_t at = text.find(words[i], from);
      if (at == std::string_view::npos) return;
      if (!holdsLetterOrNumber(cursor, at)) {
        path.push_back({at, at + words[i].size()});
        visit(i + 1, at + words[i].size());
        path.pop_back();
      }
      if (found >= 2 || at >= text.size()) return;
      from = *std::upper_bound(boundaries.begin(), boundaries.end(), at);
    }
  }
};

TEST(VocabularyRescorerAlignmentTests, RememberedFailuresGiveThePlainSearchsAnswer) {
  // Every piece of the pool maps to its own range, so the expected answer is
  // the plain search's alignment itself.
  const std::vector<std::string> pool{"a", "ab", "b", "-", "#", "--", "'", "x1"};
  const std::vector<std::string> separators{" ", "  ", ", ", "! ", ""};
  std::mt19937 random(1408);
  int unique = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> tokens;
    const int count = 1 + static_cast<int>(random() % 7);
    std::string text;
    for (int i = 0; i < count; ++i) {
      tokens.push_back(pool[random() % pool.size()]);
      text += tokens.back() + separators[random() % separators.size()];
    }
    std::vector<std::string> words = tokens;
    if (random() % 3 == 0) words[random() % words.size()] = pool[random() % pool.size()];
    if (random() % 4 == 0) words.erase(words.begin() + static_cast<long>(random() % words.size()));
    if (words.empty()) continue;

    PlainSearch plain(text, words);
    plain.visit(0, 0);
    Ranges expected(words.size());
    if (plain.found == 1) {
      ++unique;
      for (std::size_t i = 0; i < words.size(); ++i) expected[i] = plain.first[i];
    }
    ASSERT_EQ(align(text, words), expected) << "\"" << text << "\" round " << round;
  }
  EXPECT_GT(unique, 300);
}

TEST(VocabularyRescorerAlignmentTests, PunctuationOnlyWordsDoNotMakeTheSearchExponential) {
  // 26 hyphens and a word the text lacks, over 48 hyphens: every way of
  // placing the hyphens fails at the last word.
  std::vector<std::string> words(26, "-");
  words.push_back("end");
  std::string text;
  for (int i = 0; i < 48; ++i) text += "- ";
  EXPECT_EQ(align(text, words), Ranges(words.size()));
  words.back() = "-";
  EXPECT_EQ(align(text, words), Ranges(words.size()));
}

}  // namespace
