// The row shaders eight pixels at a time against four at a time: the same
// shapes, the same pixels.

#include "platform/graphics/CoverageRows.h"

#include "platform/graphics/PremultipliedPixels.h"

#include "tests/platform/graphics/CoverageShapeCases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::coverage {
namespace {

// Shapes drawn with the given shaders, the ones chosen before restored after.
class WithShaders {
 public:
  // Captures the shaders in use before switching, so the destructor puts them back even when an
  // expectation fails inside the scope.
  explicit WithShaders(const RowShaders& shaders) : before_(rowShaders()) { useRowShaders(shaders); }
  ~WithShaders() { useRowShaders(before_); }
  // Copies are deleted so that each guard restores exactly once.
  WithShaders(const WithShaders&) = delete;
  WithShaders& operator=(const WithShaders&) = delete;

 private:
  // Kept by reference because the tests compare addresses: restoring must hand back the very
  // object that was chosen, not a copy.
  const RowShaders& before_;
};

TEST(CoverageRows, TheShapesUseTheWidestShadersTheProcessorRuns) {
  const RowShaders* wide = wideRowShaders();
  // The default is the wide set when the processor has one, otherwise the portable set; the same
  // check after the guard's scope shows the choice is restored.
  EXPECT_EQ(&rowShaders(), wide != nullptr ? wide : &portableRowShaders());
  {
    const WithShaders portable(portableRowShaders());
    EXPECT_EQ(&rowShaders(), &portableRowShaders());
  }
  EXPECT_EQ(&rowShaders(), wide != nullptr ? wide : &portableRowShaders());
}

struct Drawing {
  std::string name;
  std::function<void(const PixelCanvas&)> draw;
};

// Every shape case plus three blurred discs at a fractional centre, so their edges fall inside
// pixels; the last disc's colour is opaque.
std::vector<Drawing> drawings() {
  std::vector<Drawing> all;
  for (const auto& shape : shapeCases()) all.push_back({shape.name, shape.draw});
  const Point c{45.6, 50.2};
  all.push_back({"flash", [=](const PixelCanvas& k) { fillBlurredDisc(k, c, 28, 7, 0x8C8C8C8C); }});
  all.push_back({"halo", [=](const PixelCanvas& k) { fillBlurredDisc(k, c, 15.3, 4.5, 0x6B6B5A34); }});
  all.push_back({"opaque glow", [=](const PixelCanvas& k) { fillBlurredDisc(k, c, 9.1, 4.5, 0xFFB8D9FF); }});
  return all;
}

TEST(CoverageRows, EightAtATimeDrawsThePixelsOfFourAtATime) {
  const RowShaders* wide = wideRowShaders();
  if (wide == nullptr) GTEST_SKIP() << "this processor has no AVX2";
  // The whole canvas, and a clip whose runs start and end at odd columns.
  const PixelCanvas clips[] = {{nullptr, side, 0, 0, side, side}, {nullptr, side, 3, 7, 90, 89}};
  for (const auto& drawing : drawings()) {
    for (const bool filled : {false, true}) {
      for (const PixelCanvas& clip : clips) {
        SCOPED_TRACE(drawing.name + (filled ? " over colour" : " over nothing") + " from column " +
                     std::to_string(clip.left));
        // Both canvases start as the same copy, so any difference comes from the shaders alone;
        // the expectation is exact equality, not nearness within a level.
        std::vector<std::uint32_t> four = background(filled), eight = four;
        PixelCanvas canvas = clip;
        canvas.pixels = four.data();
        {
          const WithShaders portable(portableRowShaders());
          drawing.draw(canvas);
        }
        canvas.pixels = eight.data();
        {
          const WithShaders widest(*wide);
          drawing.draw(canvas);
        }
        int differing = 0;
        for (std::size_t i = 0; i < four.size(); ++i) differing += four[i] != eight[i];
        EXPECT_EQ(differing, 0);
      }
    }
  }
}

// Every start and length of a run, so that the eight-wide loop hands on
// after none, some and all of its pixels, with the anchor before the run.
TEST(CoverageRows, RunsOfEveryLengthHandOnTheirLastPixels) {
  const RowShaders* wide = wideRowShaders();
  if (wide == nullptr) GTEST_SKIP() << "this processor has no AVX2";
  std::vector<std::uint32_t> table(64);
  // Coverage falls from 1 at entry 0 to 0 at entry 63; the last entry is then set to exactly 0.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = pixels::covered(0xE0C0A080, 1 - static_cast<double>(i) / 63);
  table.back() = 0;
  BlurredRow disc;
  disc.dySquared = 4.41f;
  disc.perPixel = 3;
  disc.plateauSquared = 2.25f;
  disc.entries = 63;
  disc.shaded = table.data();
  const RingRow ring{1.7f, 14.2f, 9.6f, 0xCCCC9F5C};
  const float root = 0.6f, across = 0.8f;
  const SegmentRow segment{-across, root, root, across, 1.4f, 0, 12.5f, 1.3f * root, 1.3f * across, 0xFFFFFFFF};
  // Every third pixel is transparent and the rest translucent with differing low bits, so blending
  // over mixed pixels is compared; 40 columns reach past the farthest run end, 7 + 21 = 28.
  const std::vector<std::uint32_t> below = [] {
    std::vector<std::uint32_t> line(40);
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = i % 3 == 0 ? 0 : 0x80402010u + static_cast<std::uint32_t>(i);
    return line;
  }();
  for (int first = 0; first < 8; ++first) {
    for (int length = 0; length <= 21; ++length) {
      SCOPED_TRACE("first " + std::to_string(first) + " length " + std::to_string(length));
      auto both = [&](auto shade, const auto& row) {
        std::vector<std::uint32_t> four = below, eight = below;
        // The run's ends are first and first + length, so a length of 0 gives an empty run; each
        // shader set gets its own copy pointing at its own line.
        const coverage::Run run{nullptr, first, first + length, 0, -15.5f};
        coverage::Run a = run, b = run;
        a.line = four.data();
        b.line = eight.data();
        (portableRowShaders().*shade)(a, row);
        (wide->*shade)(b, row);
        EXPECT_EQ(four, eight);
      };
      both(&RowShaders::ring, ring);
      both(&RowShaders::blurredDisc, disc);
      both(&RowShaders::segment, segment);
    }
  }
}

}  // namespace
}  // namespace platform::coverage
