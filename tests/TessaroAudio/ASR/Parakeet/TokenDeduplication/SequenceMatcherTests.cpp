/*
 * Checks the three searches of SequenceMatcher on small int and char sequences, each compared by a
 * plain equality predicate. Each SequenceMatch reads as {older start, newer start, length}: in the
 * first case, {5, 6, 7, 8} and {7, 8, 9} share 7, 8 from older index 2 and newer index 0, giving
 * {2, 0, 2}. The suffix-prefix and bounded searches return an optional match. The subsequence
 * search returns a list of single-element matches in ascending order.
 */
#include "TessaroAudio/ASR/Parakeet/TokenDeduplication/SequenceMatcher.h"

#include <gtest/gtest.h>

namespace {

using namespace tessaro;
using Seq = std::vector<int>;
const auto equal = [](int a, int b) { return a == b; };

TEST(SequenceMatcher, SuffixPrefixPrefersTheLongestOverlapOfAtLeastTwo) {
  EXPECT_EQ(SequenceMatcher::findSuffixPrefixMatch<int>(Seq{5, 6, 7, 8}, Seq{7, 8, 9}, 12, equal),
            (SequenceMatch{2, 0, 2}));
  // Overlaps of length 2 ({1, 2}) and 4 ({1, 2, 1, 2}) both exist, and the 4-long one starting at
  // 0 in both is chosen.
  EXPECT_EQ(SequenceMatcher::findSuffixPrefixMatch<int>(Seq{1, 2, 1, 2}, Seq{1, 2, 1, 2, 3}, 12, equal),
            (SequenceMatch{0, 0, 4}));
  // The only shared edge is the single 3, shorter than the two-element minimum, so nothing
  // matches.
  EXPECT_FALSE(SequenceMatcher::findSuffixPrefixMatch<int>(Seq{1, 2, 3}, Seq{3, 4}, 12, equal));
  // The same inputs that match with 12 give nothing when the third argument is 1.
  EXPECT_FALSE(SequenceMatcher::findSuffixPrefixMatch<int>(Seq{5, 6, 7, 8}, Seq{7, 8, 9}, 1, equal));
}

TEST(SequenceMatcher, BoundedSearchLooksNearTheSeam) {
  // {3, 4} sits at older index 2 and newer index 1, inside the boundary of 20.
  EXPECT_EQ(SequenceMatcher::findBoundedSubstringMatch<int>(Seq{1, 2, 3, 4}, Seq{9, 3, 4, 5}, 4, 20, equal),
            (SequenceMatch{2, 1, 2}));
  // The newer run must start within the boundary.
  EXPECT_FALSE(SequenceMatcher::findBoundedSubstringMatch<int>(Seq{1, 2, 3, 4}, Seq{9, 3, 4, 5}, 4, 1, equal));
  // A boundary of 0 also rejects the run that starts at newer index 1.
  EXPECT_FALSE(SequenceMatcher::findBoundedSubstringMatch<int>(Seq{1, 2, 3, 4}, Seq{9, 3, 4, 5}, 4, 0, equal));
  // Equal lengths: the earliest older start wins before the earliest newer one.
  EXPECT_EQ(SequenceMatcher::findBoundedSubstringMatch<int>(Seq{5, 6, 1, 2}, Seq{1, 2, 5, 6}, 4, 20, equal),
            (SequenceMatch{0, 2, 2}));
  // The older run must lie within the last maxSearchLength elements.
  EXPECT_FALSE(SequenceMatcher::findBoundedSubstringMatch<int>(Seq{3, 4, 0, 0, 0}, Seq{3, 4}, 3, 20, equal));
}

TEST(SequenceMatcher, LongestCommonSubsequenceInAscendingOrder) {
  const auto matches = SequenceMatcher::findLongestCommonSubsequence<char>(std::vector<char>{'a', 'b', 'c'},
                                                                           std::vector<char>{'b', 'c', 'd'},
                                                                           [](char a, char b) { return a == b; });
  // Only 'b' and 'c' are shared; each comes back as its own length-1 match, at (1, 0) and then (2,
  // 1).
  EXPECT_EQ(matches, (std::vector<SequenceMatch>{{1, 0, 1}, {2, 1, 1}}));
  // Two equally long choices: the walk back moves along the right sequence.
  EXPECT_EQ(SequenceMatcher::findLongestCommonSubsequence<int>(Seq{1, 2}, Seq{2, 1}, equal),
            (std::vector<SequenceMatch>{{1, 0, 1}}));
  // An empty side gives an empty list rather than a zero-length match.
  EXPECT_TRUE(SequenceMatcher::findLongestCommonSubsequence<int>(Seq{}, Seq{1}, equal).empty());
}

}  // namespace
