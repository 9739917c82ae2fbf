// Flat per-frame rows of one window.

#include "TessaroAudio/Diarizer/Offline/Core/FrameRows.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessaro;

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

TEST(FrameRowsTests, NestedRowsTakeTheFirstRowsWidth) {
  const FrameRows rows = FrameRows::fromRows({{1, 2, 3}, {4}, {5, 6, 7, 8}});
  EXPECT_EQ(rows.width(), 3);
  EXPECT_EQ(rows.nested(), (std::vector<std::vector<float>>{{1, 2, 3}, {4, 0, 0}, {5, 6, 7}}));
  EXPECT_TRUE(FrameRows::fromRows({}).empty());
  const FrameRows widthless = FrameRows::fromRows({{}, {1}});
  EXPECT_EQ(widthless.size(), 2);
  EXPECT_EQ(widthless.width(), 0);
}
