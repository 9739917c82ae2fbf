// Integrate-and-fire on small hand-checked tables, compared bit for bit.

#include "TessaroAudio/ASR/Paraformer/ParaformerCif.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace tessaro;

namespace {

using Rows = std::vector<std::vector<float>>;

// Concatenates the rows in order under the given row count and width without checking that each
// row has that width, so a ragged table can reach the function under test (the second throw case
// in EdgeInputs).
ParaformerCif::Rows matrix(const Rows& rows, int64_t width) {
  ParaformerCif::Rows result{static_cast<int64_t>(rows.size()), width, {}};
  for (const auto& row : rows) result.values.insert(result.values.end(), row.begin(), row.end());
  return result;
}

// Bit patterns, so that -0 differs from 0 and NaN equals NaN.
std::vector<std::vector<uint32_t>> bits(const Rows& rows) {
  std::vector<std::vector<uint32_t>> result;
  for (const auto& row : rows) {
    result.emplace_back();
    // Vector equality on these bit patterns compares the number of rows, each row's length and
    // every value.
    for (float v : row) result.back().push_back(std::bit_cast<uint32_t>(v));
  }
  return result;
}

// Two frames of three values; most cases below mix these rows by their shares of a token.
const auto twoRows = matrix({{1.0f, 2.0f, -4.0f}, {4.0f, 8.0f, 0.5f}}, 3);

TEST(ParaformerCifTests, HandCheckedFirings) {
  // Expected values: each share times its row, in single precision.
  const float share06 = 0.6f - ((0.6f + 0.6f) - 1.0f);  // ≈ 0.4: what completes the token at frame 1
  // Each case gives the frame weights, the expected token rows and the frames at which they fire.
  // A frame index equal to the frame count, like 2 here, is a firing from the tail after the last
  // frame. In the 2.5 0 case the second token is 1.5 times row 0 plus -0.5 times row 1: {1.5 - 2,
  // 3 - 4, -6 - 0.25}.
  const struct {
    const char* name;
    std::vector<float> alphas;
    Rows embeds;
    std::vector<int64_t> frames;
  } cases[] = {
      {"0.6 0.6 fires at frame 1 and drops the rest",
       {0.6f, 0.6f},
       {{0.6f * 1.0f + share06 * 4.0f, 0.6f * 2.0f + share06 * 8.0f, 0.6f * -4.0f + share06 * 0.5f}},
       {1}},
      {"0.5 0.5 reaches exactly 1", {0.5f, 0.5f}, {{2.5f, 5.0f, -1.75f}}, {1}},
      {"0.3 0.3 fires only through the tail", {0.3f, 0.3f},
       {{0.3f * 1.0f + 0.3f * 4.0f, 0.3f * 2.0f + 0.3f * 8.0f, 0.3f * -4.0f + 0.3f * 0.5f}}, {2}},
      {"0.3 0.25 and the tail make exactly 1", {0.3f, 0.25f},
       {{0.3f * 1.0f + 0.25f * 4.0f, 0.3f * 2.0f + 0.25f * 8.0f, 0.3f * -4.0f + 0.25f * 0.5f}}, {2}},
      {"2.5 0 fires twice, the second with a negative share", {2.5f, 0.0f},
       {{1.0f, 2.0f, -4.0f}, {1.5f - 2.0f, 3.0f - 4.0f, -6.0f - 0.25f}}, {0, 1}},
      {"extra weights are ignored", {0.5f, 0.5f, 0.9f, 0.9f}, {{2.5f, 5.0f, -1.75f}}, {1}},
  };
  // The expected rows are written with the same single-precision operations in the same order,
  // which is why an exact bit comparison is used instead of a tolerance.
  for (const auto& c : cases) {
    const auto firing = ParaformerCif::integrateAndFireWithFireFrames(twoRows, c.alphas);
    EXPECT_EQ(bits(firing.embeds), bits(c.embeds)) << c.name;
    EXPECT_EQ(firing.fireFrames, c.frames) << c.name;
  }
}

// Weights 0.9 each: the sum reaches 1.8 at frame 1 and fires, the 0.8 carried over plus 0.9 fires
// again at frame 2, and the remaining 0.7 fires through the tail at frame 3.
TEST(ParaformerCifTests, ThreeFramesOfPointNineFireTwiceAndAtTheTail) {
  const auto firing = ParaformerCif::integrateAndFireWithFireFrames(matrix({{1.0f}, {2.0f}, {4.0f}}, 1), {0.9f, 0.9f, 0.9f});
  EXPECT_EQ(firing.fireFrames, (std::vector<int64_t>{1, 2, 3}));
  // Each share is rebuilt in float order: cur is the part of a frame's weight that completes a
  // token, and rest is what that frame carries into the next one.
  const float s1 = 0.9f + 0.9f;
  const float cur1 = 0.9f - (s1 - 1.0f);
  const float rest1 = 0.9f - cur1;
  const float s2 = (s1 - 1.0f) + 0.9f;
  const float cur2 = 0.9f - (s2 - 1.0f);
  const float rest2 = 0.9f - cur2;
  const Rows expected{{0.9f * 1.0f + cur1 * 2.0f}, {rest1 * 2.0f + cur2 * 4.0f}, {rest2 * 4.0f}};
  EXPECT_EQ(bits(firing.embeds), bits(expected));
}

TEST(ParaformerCifTests, EdgeInputs) {
  // No frames and no weights give no tokens and no fire frames.
  const auto none = ParaformerCif::integrateAndFireWithFireFrames({}, {});
  EXPECT_TRUE(none.embeds.empty());
  EXPECT_TRUE(none.fireFrames.empty());

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN weight in the first frame gives firings at frames 0, 1 and 2. Only the frames are
  // checked, because the embeddings would hold NaN.
  const auto poisoned = ParaformerCif::integrateAndFireWithFireFrames(twoRows, {nan, 0.1f});
  EXPECT_EQ(poisoned.fireFrames, (std::vector<int64_t>{0, 1, 2}));

  // Rows of width zero still fire (0.7 + 0.7 passes 1 at frame 1) and give one empty row.
  const auto empty = ParaformerCif::integrateAndFireWithFireFrames(matrix({{}, {}}, 0), {0.7f, 0.7f});
  EXPECT_EQ(empty.fireFrames, (std::vector<int64_t>{1}));
  EXPECT_EQ(empty.embeds, (Rows{{}}));

  // Fewer weights than rows is refused, although extra weights are ignored (the last hand-checked
  // case).
  EXPECT_THROW(ParaformerCif::integrateAndFireWithFireFrames(twoRows, {0.5f}), std::invalid_argument);
  EXPECT_THROW(ParaformerCif::integrateAndFireWithFireFrames(matrix({{1.0f, 2.0f}, {1.0f}}, 2), {0.5f, 0.5f}),
               std::invalid_argument);
}

}  // namespace
