// Flat per-frame rows of one window.

#include "TessaroAudio/Diarizer/Offline/Core/FrameRows.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessaro;

// A FrameRows views one flat row-major block, so rows[1][0] is values[1*2+0] = 3, and a write
// through a row shows in values(). The value count must equal rows × width: 3 values for 2×2
// throws invalid_argument.
TEST(FrameRowsTests, RowsViewOneFlatBlock) {
  FrameRows rows(3, 2, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(rows.size(), 3);
  EXPECT_EQ(rows.width(), 2);
  EXPECT_EQ(rows[1][0], 3);
  rows[2][1] = 9;
  EXPECT_EQ(rows.values().back(), 9);
  EXPECT_EQ(rows.nested(), (std::vector<std::vector<float>>{{1, 2}, {3, 4}, {5, 9}}));
  EXPECT_THROW(FrameRows(2, 2, {1, 2, 3}), std::invalid_argument);
}

// The width comes from the first row: shorter rows are padded with 0 and longer rows cut. An empty
// first row gives width 0 but keeps both rows.
TEST(FrameRowsTests, NestedRowsTakeTheFirstRowsWidth) {
  const FrameRows rows = FrameRows::fromRows({{1, 2, 3}, {4}, {5, 6, 7, 8}});
  EXPECT_EQ(rows.width(), 3);
  EXPECT_EQ(rows.nested(), (std::vector<std::vector<float>>{{1, 2, 3}, {4, 0, 0}, {5, 6, 7}}));
  EXPECT_TRUE(FrameRows::fromRows({}).empty());
  const FrameRows widthless = FrameRows::fromRows({{}, {1}});
  EXPECT_EQ(widthless.size(), 2);
  EXPECT_EQ(widthless.width(), 0);
}

// A copy points at the same block until one side writes. The write moves the copy onto its own
// block and leaves the original unchanged. Once the copy is the only owner, later writes happen in
// place.
TEST(FrameRowsTests, CopiesShareTheBlockUntilOneWrites) {
  FrameRows original(2, 2, {1, 2, 3, 4});
  FrameRows copy = original;
  EXPECT_EQ(copy.values().data(), original.values().data());
  copy[0][1] = 7;
  EXPECT_NE(copy.values().data(), original.values().data());
  EXPECT_EQ(original.nested(), (std::vector<std::vector<float>>{{1, 2}, {3, 4}}));
  EXPECT_EQ(copy.nested(), (std::vector<std::vector<float>>{{1, 7}, {3, 4}}));
  const float* own = copy.values().data();
  copy[1][0] = 8;  // the only owner writes in place
  EXPECT_EQ(copy.values().data(), own);
}
