/*
 * Exercises ChunkProcessor's joining of two overlapping chunk transcripts and the helpers that
 * join relies on. Each case builds transcripts from id@frame pairs, derives the splice-safe id set
 * and the case-variant map from one small vocabulary, and compares mergeChunks output with the
 * expected tokens. Passing std::nullopt for both sets restricts agreement to equal ids and keeps
 * midpoint cuts where they fall. Further tests cover how those sets are derived, how timestamps
 * are made non-decreasing, and how a word repeated at a seam is collapsed.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkTokenPrinting.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tessaro;

// Word starts a…f, h, q, r, s, t, w; continuations x, y, z; punctuation;
// case variants.
enum : int64_t {
  // Word-start ids run from 1 to 12, so the continuations start at 20 and the other groups at 30
  // and 40; each group gets its own range so that no two ids collide.
  a = 1, b, c, d, e, f, h, q, r, s, t, w,
  x = 20, y, z,
  period = 30,
  // The case variants take consecutive ids from 40: the 40, The 41, THE 42, hello 43, Hello 44, D3
  // 45, d3 46.
  the = 40, The, THE, hello, Hello, D3, d3,
};

// Word-start ids get text beginning with the prefix m, while continuations and the period have
// none; spliceSafeTokenIds and caseVariantCanonicalIds both work from these strings.
TokenVocabulary vocabulary() {
  // A text that begins with m counts as a word start for spliceSafeTokenIds.
  const std::string m = "\xE2\x96\x81";
  return {{a, m + "a"},   {b, m + "b"},     {c, m + "c"},       {d, m + "d"},       {e, m + "e"},
          {f, m + "f"},   {h, m + "h"},     {q, m + "q"},       {r, m + "r"},       {s, m + "s"},
          {t, m + "t"},   {w, m + "w"},     {x, "x"},           {y, "y"},           {z, "z"},
          {period, "."},  {the, m + "the"}, {The, m + "The"},   {THE, m + "THE"},   {hello, m + "hello"},
          {Hello, m + "Hello"}, {D3, m + "3D"}, {d3, m + "3d"}};
}

// "token@frame" pairs.
ChunkTranscript tokens(std::initializer_list<std::pair<int64_t, int64_t>> list) {
  ChunkTranscript out;
  // The last two fields are fixed at 0.9f and 1, so the cases differ only in id and frame.
  for (auto [id, frame] : list) out.push_back({id, frame, 0.9f, 1});
  return out;
}

ChunkProcessor processor(double overlapSeconds = 2.0) {
  return ChunkProcessor(std::make_shared<ArrayAudioSampleSource>(std::vector<float>{}), 0, AppLogger("ChunkProcessor"),
                        overlapSeconds);
}

// One merge scenario: name is streamed into the failure message, and expected is the exact
// transcript mergeChunks must return for left then right.
struct MergeCase {
  const char* name;
  ChunkTranscript left, right, expected;
};

TEST(ChunkMerging, WorkedExamples) {
  // In the midpoint cases the left ends in the continuations x@20 and y@21 and the right starts at
  // z@15; no word start follows the cut, so the left is kept whole and only a right token past the
  // left's end, z@25, is appended.
  const MergeCase cases[] = {
      {"touching transcripts are joined", tokens({{a, 0}, {b, 10}}), tokens({{c, 11}, {d, 12}}),
       tokens({{a, 0}, {b, 10}, {c, 11}, {d, 12}})},
      {"agreed overlap is taken once", tokens({{a, 0}, {b, 5}, {c, 10}, {d, 15}, {e, 20}}),
       tokens({{c, 10}, {d, 15}, {e, 20}, {f, 25}}), tokens({{a, 0}, {b, 5}, {c, 10}, {d, 15}, {e, 20}, {f, 25}})},
      // A run of 3 of the 7 left-overlap tokens (at least 7 ÷ 2): the run
      // decides and the rest comes from the right.
      {"a run of half the overlap is used", tokens({{a, 0}, {b, 2}, {c, 4}, {w, 5}, {d, 6}, {e, 8}, {h, 9}}),
       tokens({{a, 0}, {b, 2}, {c, 4}, {d, 6}, {e, 8}, {f, 10}}),
       tokens({{a, 0}, {b, 2}, {c, 4}, {d, 6}, {e, 8}, {f, 10}})},
      // One more left token: 3 < 8 ÷ 2, so the common subsequence decides and
      // keeps the left's word between two agreed tokens.
      {"a shorter run falls back to the common subsequence",
       tokens({{a, 0}, {b, 2}, {c, 4}, {w, 5}, {d, 6}, {e, 8}, {h, 9}, {q, 11}}),
       tokens({{a, 0}, {b, 2}, {c, 4}, {d, 6}, {e, 8}, {f, 10}}),
       tokens({{a, 0}, {b, 2}, {c, 4}, {w, 5}, {d, 6}, {e, 8}, {f, 10}})},
      {"the longer gap between agreed tokens wins",
       tokens({{a, 0}, {b, 2}, {q, 3}, {r, 4}, {c, 6}, {d, 8}, {e, 10}}),
       tokens({{a, 0}, {s, 1}, {b, 2}, {t, 3}, {c, 6}, {d, 8}}),
       tokens({{a, 0}, {s, 1}, {b, 2}, {q, 3}, {r, 4}, {c, 6}, {d, 8}})},
      {"equal gaps take the left one", tokens({{a, 0}, {b, 2}, {q, 3}, {r, 4}, {c, 6}, {d, 8}, {e, 10}}),
       tokens({{a, 0}, {s, 1}, {b, 2}, {t, 3}, {w, 4}, {c, 6}, {d, 8}}),
       tokens({{a, 0}, {s, 1}, {b, 2}, {q, 3}, {r, 4}, {c, 6}, {d, 8}})},
      {"a word straddling the seam comes whole from the right", tokens({{a, 0}, {b, 2}, {c, 4}, {x, 5}}),
       tokens({{b, 2}, {c, 4}, {y, 5}, {d, 8}}), tokens({{a, 0}, {b, 2}, {c, 4}, {y, 5}, {d, 8}})},
      {"midpoint keeps the whole left when no word starts after its cut", tokens({{a, 0}, {x, 20}, {y, 21}}),
       tokens({{z, 15}}), tokens({{a, 0}, {x, 20}, {y, 21}})},
      {"midpoint leaves the right cut alone when no word starts after it", tokens({{a, 0}, {x, 20}, {y, 21}}),
       tokens({{z, 15}, {z, 25}}), tokens({{a, 0}, {x, 20}, {y, 21}, {z, 25}})},
      {"case variants agree within the tolerance", tokens({{a, 0}, {the, 20}}), tokens({{The, 8}, {c, 30}}),
       tokens({{a, 0}, {the, 20}, {c, 30}})},
      // 13 frames = 1.04 s apart: no agreement, so the time midpoint cuts.
      {"case variants too far apart do not agree", tokens({{a, 0}, {the, 20}}), tokens({{The, 7}, {c, 30}}),
       tokens({{a, 0}, {c, 30}})},
      {"an empty side answers the other", {}, tokens({{a, 1}}), tokens({{a, 1}})},
  };
  // The vocabulary and both derived sets are built once and shared by every case.
  const TokenVocabulary vocab = vocabulary();
  const auto safe = ChunkProcessor::spliceSafeTokenIds(vocab);
  const auto caseMap = ChunkProcessor::caseVariantCanonicalIds(vocab);
  // Each case uses a fresh processor, so no state can carry from one merge into the next.
  for (const MergeCase& m : cases)
    EXPECT_EQ(processor().mergeChunks(m.left, m.right, safe, caseMap), m.expected) << m.name;
}

TEST(ChunkMerging, AgreementNeedsStartsStrictlyCloserThanHalfTheOverlap) {
  // With 1.6 s of overlap the tolerance is 0.8 s, exactly 10 frames apart:
  // at 10 frames the case variants do not agree and the time midpoint cuts;
  // at 9 frames they agree and the left spelling stays.
  const ChunkProcessor p = processor(1.6);
  const TokenVocabulary vocab = vocabulary();
  const auto safe = ChunkProcessor::spliceSafeTokenIds(vocab);
  const auto caseMap = ChunkProcessor::caseVariantCanonicalIds(vocab);
  EXPECT_EQ(p.mergeChunks(tokens({{a, 0}, {the, 20}}), tokens({{The, 10}, {c, 30}}), safe, caseMap),
            tokens({{a, 0}, {c, 30}}));
  EXPECT_EQ(p.mergeChunks(tokens({{a, 0}, {the, 20}}), tokens({{The, 11}, {c, 30}}), safe, caseMap),
            tokens({{a, 0}, {the, 20}, {c, 30}}));
}

TEST(ChunkMerging, WithoutAVocabularyOnlyEqualIdsAgreeAndCutsStayPut) {
  const ChunkProcessor p = processor();
  // The/the never agree; the midpoint cut is not moved to a word start.
  EXPECT_EQ(p.mergeChunks(tokens({{a, 0}, {the, 20}}), tokens({{The, 8}, {c, 30}}), std::nullopt, std::nullopt),
            tokens({{a, 0}, {c, 30}}));
  // With the vocabulary this input keeps a@0, x@20 and y@21; without it the cut stays put, and the
  // continuations and z@15 are all lost.
  EXPECT_EQ(p.mergeChunks(tokens({{a, 0}, {x, 20}, {y, 21}}), tokens({{z, 15}}), std::nullopt, std::nullopt),
            tokens({{a, 0}}));
  // An empty vocabulary yields no set at all, whereas a non-empty vocabulary with no safe ids
  // yields an empty set.
  EXPECT_FALSE(ChunkProcessor::spliceSafeTokenIds({}).has_value());
  EXPECT_FALSE(ChunkProcessor::caseVariantCanonicalIds({}).has_value());
  // With an empty vocabulary nothing is recognised as a variant, so the/The stays as given.
  EXPECT_EQ(p.collapseSeamWordDuplicates(tokens({{the, 0}, {The, 5}}), {}), tokens({{the, 0}, {The, 5}}));
}

// Safe ids here are the m-prefixed word, the space-prefixed word, a lone period, and ids 5 and 8.
// A continuation, the empty string and ".a" are excluded.
TEST(SpliceSafeIds, WordStartsPunctuationAndSymbols) {
  const TokenVocabulary vocab{{1, "\xE2\x96\x81word"}, {2, " spaced"}, {3, "cont"}, {4, "."}, {5, "\xE2\x82\xAC"},
                              {6, ""}, {7, ".a"}, {8, "\xC2\xBF"}};
  EXPECT_EQ(*ChunkProcessor::spliceSafeTokenIds(vocab), (SpliceSafeTokenIds{1, 2, 4, 5, 8}));
  EXPECT_TRUE(ChunkProcessor::spliceSafeTokenIds({{3, "cont"}})->empty());
}

TEST(CaseVariants, JoinIdsDifferingOnlyInCaseUnderTheLowerCaseOne) {
  const auto map = ChunkProcessor::caseVariantCanonicalIds(vocabulary());
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(map->at(The), the);
  EXPECT_EQ(map->at(THE), the);
  EXPECT_EQ(map->at(the), the);
  EXPECT_EQ(map->at(Hello), hello);
  // An id with no case variant gets no entry in the map.
  EXPECT_FALSE(map->contains(a));
  // Without an all-lower member the smallest id represents the group.
  const auto upper = ChunkProcessor::caseVariantCanonicalIds({{7, "Ab"}, {5, "AB"}, {9, "x"}});
  EXPECT_EQ(upper->at(7), 5);
  // A vocabulary with no pair differing only in case yields no map.
  EXPECT_FALSE(ChunkProcessor::caseVariantCanonicalIds({{1, "a"}, {2, "b"}}).has_value());
}

TEST(MonotonicTimestamps, RaisesTimestampsBelowTheirPredecessor) {
  // c@11 is raised to its predecessor's 12; tokens already in order keep their frames.
  EXPECT_EQ(ChunkProcessor::enforceMonotonicTimestamps(tokens({{a, 10}, {b, 12}, {c, 11}, {d, 13}})),
            tokens({{a, 10}, {b, 12}, {c, 12}, {d, 13}}));
}

// Pairs collapse only when the two words are adjacent case variants less than 26 frames apart. The
// all-lower spelling survives at its own frame; when neither spelling is all-lower, the earlier
// one stays. A period or a continuation between the two words keeps both, and after a drop the
// next word is compared with the survivor.
TEST(SeamWordCollapse, TheLowerCaseSpellingSurvives) {
  struct Case {
    const char* name;
    ChunkTranscript input, expected;
  } cases[] = {
      {"the The", tokens({{the, 0}, {The, 5}}), tokens({{the, 0}})},
      {"The the", tokens({{The, 0}, {the, 5}}), tokens({{the, 5}})},
      {"THE The", tokens({{THE, 0}, {The, 5}}), tokens({{THE, 0}})},
      {"Hello. hello", tokens({{Hello, 0}, {period, 1}, {hello, 5}}), tokens({{Hello, 0}, {period, 1}, {hello, 5}})},
      {"3D 3d", tokens({{D3, 0}, {d3, 5}}), tokens({{D3, 0}, {d3, 5}})},
      {"26 frames apart", tokens({{the, 0}, {The, 26}}), tokens({{the, 0}, {The, 26}})},
      {"25 frames apart", tokens({{the, 0}, {The, 25}}), tokens({{the, 0}})},
      {"a dropped word keeps its predecessor for the next pair", tokens({{the, 0}, {The, 3}, {THE, 6}}),
       tokens({{the, 0}})},
      {"continuations belong to their word", tokens({{the, 0}, {x, 1}, {The, 4}}),
       tokens({{the, 0}, {x, 1}, {The, 4}})},
  };
  const TokenVocabulary vocab = vocabulary();
  // The raw vocabulary is passed here rather than a derived map, with a fresh processor for each
  // case.
  for (const Case& k : cases) EXPECT_EQ(processor().collapseSeamWordDuplicates(k.input, vocab), k.expected) << k.name;
}

}  // namespace
