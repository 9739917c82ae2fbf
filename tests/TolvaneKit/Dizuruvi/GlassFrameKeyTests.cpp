// Combining reported glass frames: the last non-zero frame wins and a zero
// report never erases one.

#include "TolvaneKit/Dizuruvi/GlassFrameKey.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane::kit {
namespace {

using platform::Rect;

// Each case starts from defaultValue and folds its reports in order; the empty case expects the
// zero rect, so defaultValue must be zero, and the last case shows that a 1 × 1 rect at the origin
// does not count as zero.
TEST(GlassFrameKeyTest, ReducesReportsInOrder) {
  const Rect a{10, 20, 100, 40};
  const Rect b{300, 5, 80, 30};
  const Rect zero{};
  struct Case {
    const char* name;
    std::vector<Rect> reports;
    Rect expected;
  };
  const std::vector<Case> cases = {
      {"nothing reported", {}, zero},
      {"only zero reports", {zero, zero}, zero},
      {"one frame", {a}, a},
      {"later frame wins", {a, b}, b},
      {"zero after a frame keeps it", {a, zero}, a},
      {"zero between frames", {a, zero, b, zero}, b},
      {"frame at the origin with a size is not zero", {a, Rect{0, 0, 1, 1}}, Rect{0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    Rect value = GlassFrameKey::defaultValue();
    for (const auto& next : c.reports) GlassFrameKey::reduce(value, next);
    EXPECT_EQ(value, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tolvane::kit
