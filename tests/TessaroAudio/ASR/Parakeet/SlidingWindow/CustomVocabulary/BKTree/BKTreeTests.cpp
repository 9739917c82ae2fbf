// The BK-tree finds exactly the terms a scan over every term finds.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/BKTree/BKTree.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/Shared/StringUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace tessaro;

namespace {

using Found = std::vector<std::pair<std::string, std::int64_t>>;

// Checks BKTree search against a brute-force scan. Random vocabularies mix letter cases,
// precomposed and decomposed accents, and a two-code-point flag. Each query's results become
// sorted (text, distance) pairs and are compared with the pairs a scan computes by Levenshtein
// distance on lowercased text. Both helpers sort, so the order of the tree's results is not part
// of the check, and sorted also asserts that each result's normalizedText is its term's lowercased
// text. Further tests pin an empty tree, radius zero, a negative radius, terms that differ only in
// case, and how few nodes a narrow search visits.
Found sorted(const std::vector<BKTree::SearchResult>& results) {
  Found found;
  for (const auto& result : results) {
    EXPECT_EQ(result.normalizedText, result.term.textLowercased());
    found.emplace_back(result.term.text(), result.distance);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The query is lowercased once and compared with each term's lowercased text, so a term is kept
// when its edit distance is at most radius; the distance comes from a size_t and is never
// negative, so radius -1 keeps nothing.
Found bruteForce(const std::vector<CustomVocabularyTerm>& terms, std::string_view query, std::int64_t radius) {
  Found found;
  const std::string lower = UnicodeText::lowercased(query);
  for (const auto& term : terms) {
    const auto distance = static_cast<std::int64_t>(StringUtils::levenshteinDistance(lower, term.textLowercased()));
    if (distance <= radius) found.emplace_back(term.text(), distance);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// random() % 7 gives lengths 0 to 6, so empty words occur and short words repeat often, which
// exercises duplicate terms and distance zero.
std::string randomWord(std::mt19937& random) {
  // Letters in both cases, accented letters in both normal forms, a flag.
  static const std::vector<std::string> pieces{"a", "b", "c", "d", "e", "A", "B", "\u00E9", "e\u0301", "\u00C9",
                                               "o\u0308", "\U0001F1E9\U0001F1EA", "n"};
  std::string word;
  const int length = static_cast<int>(random() % 7);
  for (int i = 0; i < length; ++i) word += pieces[random() % pieces.size()];
  return word;
}

// The fixed seed draws the same twenty vocabularies of 0 to 79 terms on every run, with radii 0 to
// 4. Every fifth query reuses an existing term's text when there is one, so exact hits are tested,
// and ASSERT stops at the first mismatch, printing the query and radius.
TEST(BKTreeTests, SearchFindsWhatAScanFinds) {
  std::mt19937 random(2028);
  for (int vocabulary = 0; vocabulary < 20; ++vocabulary) {
    std::vector<CustomVocabularyTerm> terms;
    const int count = static_cast<int>(random() % 80);
    for (int i = 0; i < count; ++i) terms.emplace_back(randomWord(random));
    const BKTree tree(terms);
    EXPECT_EQ(tree.termCount(), count);
    EXPECT_EQ(tree.isEmpty(), count == 0);
    for (int query = 0; query < 40; ++query) {
      const std::string text = query % 5 == 0 && count > 0 ? terms[random() % terms.size()].text() : randomWord(random);
      const std::int64_t radius = static_cast<std::int64_t>(random() % 5);
      ASSERT_EQ(sorted(tree.search(text, radius)), bruteForce(terms, text, radius))
          << "\"" << text << "\" radius " << radius;
    }
  }
}

// "Aurora" and "aurora" lowercase alike, so both come back at distance 0 for "AURORA". "Auror" is
// one deletion away and appears only at radius 1, and radius -1 returns nothing.
TEST(BKTreeTests, EmptyTreeRadiusZeroAndDuplicates) {
  EXPECT_TRUE(BKTree({}).search("x", 3).empty());
  EXPECT_TRUE(BKTree({}).isEmpty());
  const BKTree tree({CustomVocabularyTerm("Aurora"), CustomVocabularyTerm("aurora"), CustomVocabularyTerm("Auror"),
                     CustomVocabularyTerm("Boreal")});
  EXPECT_EQ(sorted(tree.search("AURORA", 0)), (Found{{"Aurora", 0}, {"aurora", 0}}));
  EXPECT_EQ(sorted(tree.search("aurora", 1)), (Found{{"Auror", 1}, {"Aurora", 0}, {"aurora", 0}}));
  EXPECT_TRUE(tree.search("aurora", -1).empty());
}

// The overload with visited reports how many nodes the search examined. With 2000 random
// eight-letter words and radius 1, the search must still find terms[17] itself while looking at
// fewer than 1000 nodes.
TEST(BKTreeTests, PruningVisitsFewerNodesThanTheTreeHolds) {
  std::vector<CustomVocabularyTerm> terms;
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    std::string word;
    for (int j = 0; j < 8; ++j) word += static_cast<char>('a' + random() % 26);
    terms.emplace_back(word);
  }
  const BKTree tree(terms);
  std::size_t visited = 0;
  const auto results = tree.search(terms[17].text(), 1, visited);
  EXPECT_GE(results.size(), 1u);
  EXPECT_LT(visited, terms.size() / 2);
}

}  // namespace
