/*
 * Checks HUDLayout::make: the indicator and pill heights for each HUDSize, the normal and slow
 * widths for a wide and a square design, and how a custom indicator's width proportion overrides
 * the design and is kept in range.
 */
#include "app/Overlays/HUDLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolvane {
namespace {

TEST(HUDLayoutTest, FourSizesAtEachProportion) {
  struct Row {
    HUDSize size;
    double height, pill, waveNormal, waveSlow, squareNormal, squareSlow;
  };
  // From the rows: the pill is 11 points taller than the indicator, the normal width is height ×
  // proportion + 29 (4.2 for the wave, 1 for the square design), and the slow width adds 138.
  const Row rows[] = {
      {HUDSize::small, 27, 38, 142.4, 280.4, 56, 194},
      {HUDSize::standard, 32, 43, 163.4, 301.4, 61, 199},
      {HUDSize::large, 38, 49, 188.6, 326.6, 67, 205},
      {HUDSize::extraLarge, 48, 59, 230.6, 368.6, 77, 215},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(rawValue(row.size)));
    const auto wave = HUDLayout::make(row.size, IndicatorKind::whiteWave, std::nullopt);
    EXPECT_EQ(wave.indicatorHeight, row.height);
    EXPECT_EQ(wave.pillHeight, row.pill);
    EXPECT_NEAR(wave.normalWidth, row.waveNormal, 1e-9);
    EXPECT_NEAR(wave.slowWidth, row.waveSlow, 1e-9);
    const auto fox = HUDLayout::make(row.size, IndicatorKind::retroFox, std::nullopt);
    EXPECT_EQ(fox.normalWidth, row.squareNormal);
    EXPECT_EQ(fox.slowWidth, row.squareSlow);
    // An imported square indicator sizes the pill even over the wide wave design.
    const CustomIndicator square{platform::UUID::random(), "square", 4, 10, 1.0};
    EXPECT_EQ(HUDLayout::make(row.size, IndicatorKind::whiteWave, square), fox);
  }
  EXPECT_NEAR(HUDLayout::make(HUDSize::standard, IndicatorKind::realRevolver, std::nullopt).normalWidth,
              32 * 128.0 / 104.0 + 29, 1e-9);
}

TEST(HUDLayoutTest, HandEditedProportionsStayUsable) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Not a number, infinite, zero or negative give 1; other values are clamped to between 0.25 and
  // 8, so 2.5 stays.
  const std::pair<double, double> rows[] = {{nan, 1}, {inf, 1}, {-2, 1}, {0, 1}, {0.1, 0.25}, {50, 8}, {2.5, 2.5}};
  for (auto [given, used] : rows) {
    const CustomIndicator custom{platform::UUID::random(), "odd", 4, 10, given};
    EXPECT_EQ(HUDLayout::make(HUDSize::standard, IndicatorKind::whiteWave, custom).normalWidth, 32 * used + 29)
        << given;
  }
}

}  // namespace
}  // namespace tolvane
