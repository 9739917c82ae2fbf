// Cohere token ids to text (byte pieces, control pieces, word boundaries)
// and the joining of overlapping windows' token streams.

#include "TessaroAudio/ASR/Cohere/CoherePipeline.h"

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

TEST(CohereTextTests, ByteFallbackPiecesNameOneByte) {
  EXPECT_EQ(CoherePipeline::parseByteFallback("<0xC3>"), uint8_t{0xC3});
  EXPECT_EQ(CoherePipeline::parseByteFallback("<0xa9>"), uint8_t{0xA9});
  EXPECT_EQ(CoherePipeline::parseByteFallback("<0x0A>"), uint8_t{0x0A});
  for (const char* piece : {"<0xG1>", "<0xC3", "<0xC3>>", "<1xC3>", "0xC3>", "<0xC>", ""})
    EXPECT_EQ(CoherePipeline::parseByteFallback(piece), std::nullopt) << piece;
}

TEST(CohereTextTests, PiecesBecomeText) {
  const CoherePipeline::Vocabulary vocabulary{
      {1, "▁nospeech"}, {4, "▁start"}, {10, "<0xC3>"}, {11, "<0xA9>"}, {12, "▁Hello"}, {13, "▁world"},
      {14, "<|pnc|>"},  {15, ""},       {16, "caf"},    {17, "\t▁x\t"}, {18, "<0xE2>"}, {19, "<0x82>"}, {20, "\u3000y\u00A0"}, {21, "z\n"}};
  const struct {
    std::vector<int64_t> tokens;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{16, 10, 11}, "café"},
      {{10, 12}, "\xEF\xBF\xBD Hello"},
      {{12, 13}, "Hello world"},
      {{1, 4, 14, 15, 99, 12, 0, 3}, "Hello"},
      {{17}, "x"},
      {{18, 19, 16}, "\xEF\xBF\xBD" "caf"},  // a cut three-byte sequence is one replacement
      {{10}, "\xEF\xBF\xBD"},
      {{20}, "y"},  // every space separator is trimmed
      {{21}, "z\n"},  // line breaks are not
  };
  for (const auto& c : cases) EXPECT_EQ(CoherePipeline::convertTokensToText(c.tokens, vocabulary), c.text);
}

TEST(CohereTextTests, StreamsJoinAfterTheirLongestSharedRun) {
  const struct {
    std::vector<int64_t> prefix, suffix;
    int64_t window, minMatch;
    std::vector<int64_t> joined;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6}, {3, 4, 5, 6, 7}, 32, 4, {1, 2, 3, 4, 5, 6, 7}},
      {{1, 2, 3}, {2, 3, 9}, 32, 4, {1, 2, 3, 2, 3, 9}},
      {{}, {5, 6}, 32, 4, {5, 6}},
      {{5, 6}, {}, 32, 4, {5, 6}},
      {{1, 2}, {1, 2}, 0, 1, {1, 2, 1, 2}},
      // Tokens of the prefix after the match stay; the suffix loses its run.
      {{1, 2, 3, 4, 5, 8}, {0, 2, 3, 4, 5, 9}, 32, 4, {1, 2, 3, 4, 5, 8, 9}},
      // Two runs of equal length: the first found along the tail wins.
      {{1, 2, 7, 8}, {7, 8, 0, 1, 2, 5}, 32, 2, {1, 2, 7, 8, 5}},
      // A run beyond the window of the seam is not seen.
      {{1, 2, 3, 4, 9, 9}, {1, 2, 3, 4}, 2, 4, {1, 2, 3, 4, 9, 9, 1, 2, 3, 4}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CoherePipeline::mergeTokenStreams(c.prefix, c.suffix, c.window, c.minMatch), c.joined);
}

}  // namespace
