// Shapes drawn by analytic coverage, held against the same shapes sampled
// finely inside every pixel and blended in doubles.

#include "platform/graphics/CoverageShapes.h"

#include "tests/platform/graphics/CoverageShapeCases.h"
#include "tests/platform/graphics/ReferenceGaussian.h"
#include "tests/platform/graphics/SampledCoverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Differences {
  double worst = 0;
  double mean = 0;
};

// `drawn` against `color` at `coverage` blended over `below` in doubles.
Differences against(const std::vector<std::uint32_t>& drawn, const std::vector<std::uint32_t>& below,
                    const std::vector<double>& coverage, std::uint32_t color) {
  Differences d;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const double alpha = (color >> 24) * coverage[i] / 255;
    for (int shift = 0; shift < 32; shift += 8) {
      const double expected =
          ((color >> shift) & 0xFF) * coverage[i] + ((below[i] >> shift) & 0xFF) * (1 - alpha);
      const double difference = std::abs(static_cast<double>((drawn[i] >> shift) & 0xFF) - expected);
      d.worst = std::max(d.worst, difference);
      d.mean += difference;
    }
  }
  d.mean /= static_cast<double>(drawn.size() * 4);
  return d;
}

TEST(CoverageShapes, ShapesCoverPixelsAsFineSamplingDoes) {
  for (const auto& shape : shapeCases()) {
    const std::vector<double> coverage = sampled::coverage(side, shape.inside);
    for (const bool filled : {false, true}) {
      SCOPED_TRACE(shape.name + (filled ? " over colour" : " over nothing"));
      const std::vector<std::uint32_t> below = background(filled);
      std::vector<std::uint32_t> drawn = below;
      shape.draw(canvasOf(drawn));
      const Differences d = against(drawn, below, coverage, shape.color);
      // A level or two of rounding, a level or two where a curved edge is
      // taken as straight across a pixel, a level of sampling.
      EXPECT_LE(d.worst, 5);
      EXPECT_LE(d.mean, 0.35);
    }
  }
}

TEST(CoverageShapes, NothingChangesOutsideTheCanvasClip) {
  for (const auto& shape : shapeCases()) {
    SCOPED_TRACE(shape.name);
    const std::vector<std::uint32_t> below = background(true);
    std::vector<std::uint32_t> whole = below, clipped = below;
    shape.draw(canvasOf(whole));
    // A clip that cuts through the shapes at odd places.
    shape.draw({clipped.data(), side, 29, 35, 61, 83});
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * side + x;
        const bool inClip = x >= 29 && x < 61 && y >= 35 && y < 83;
        ASSERT_EQ(clipped[i], inClip ? whole[i] : below[i]) << x << "," << y;
      }
    }
  }
}

// A blurred disc against the finely sampled disc blurred by a true
// Gaussian (standard deviation half the blur's radius).
TEST(CoverageShapes, BlurredDiscIsTheDiscBlurredByATrueGaussian) {
  struct Case {
    double radius, blur;
    std::uint32_t color;
  };
  const Point c{45.6, 50.2};
  for (const Case& k : {Case{20, 14, 0x8C8C8C8C}, Case{15.3, 9, 0x6B6B5A34}, Case{9.1, 9, 0xFFB8D9FF}, Case{30, 3, tint}}) {
    SCOPED_TRACE(k.radius);
    const std::vector<double> coverage =
        sampled::coverage(side, [&](double x, double y) { return std::hypot(x - c.x, y - c.y) <= k.radius; });
    std::vector<std::uint8_t> sharp(static_cast<std::size_t>(side) * side * 4);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
      for (int channel = 0; channel < 4; ++channel) {
        sharp[i * 4 + channel] = static_cast<std::uint8_t>(std::lround(((k.color >> (8 * channel)) & 0xFF) * coverage[i]));
      }
    }
    const std::vector<double> expected = referenceBlur(sharp, side, side, 4, k.blur);
    for (const bool filled : {false, true}) {
      const std::vector<std::uint32_t> below = background(filled);
      std::vector<std::uint32_t> drawn = below;
      fillBlurredDisc(canvasOf(drawn), c, k.radius, k.blur / 2, k.color);
      double worst = 0, total = 0;
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        const double alpha = expected[i * 4 + 3] / 255;
        for (int channel = 0; channel < 4; ++channel) {
          const double want = expected[i * 4 + channel] + ((below[i] >> (8 * channel)) & 0xFF) * (1 - alpha);
          const double difference = std::abs(static_cast<double>((drawn[i] >> (8 * channel)) & 0xFF) - want);
          worst = std::max(worst, difference);
          total += difference;
        }
      }
      // Within a few levels: the reference blurs whole pixels with a
      // kernel sampled at whole pixels, which tells at the narrowest blur.
      EXPECT_LE(worst, 4) << (filled ? "over colour" : "over nothing");
      EXPECT_LE(total / static_cast<double>(drawn.size() * 4), 0.4) << (filled ? "over colour" : "over nothing");
    }
  }
}

}  // namespace
}  // namespace platform
