// The generated artwork of the built-in designs, as the frame cache reads it
// from the build's resources.

#include "app/Overlays/FrameCache.h"
#include "app/Overlays/IndicatorCatalogue.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// For each sprite design and both modes, the frame count must equal the sequence's, the first
// frame's shape must match the rendered aspect, and with a viewport its width must equal the
// viewport's.
TEST(IndicatorArtworkTest, EverySpriteDesignShipsItsFramesAtItsViewport) {
  FrameCache cache(test::testDataFolder().parent_path() / "share" / "tolvane-voice");
  for (auto kind : allCases<IndicatorKind>()) {
    if (!isSprite(kind)) continue;
    SCOPED_TRACE(std::string(rawValue(kind)));
    const auto& design = metadata(kind);
    // Processing frames are read from the "transcribing" state folder, listening frames from
    // "listening".
    for (auto [mode, state] : {std::pair{HUDMode::listening, "listening"}, {HUDMode::processing, "transcribing"}}) {
      const auto& frames = cache.frames(*design.resourceFolder, state, design.spriteViewport);
      ASSERT_EQ(static_cast<std::int64_t>(frames.size()), sequence(kind, mode)->frameCount);
      const double aspect = static_cast<double>(frames.front()->width) / frames.front()->height;
      EXPECT_DOUBLE_EQ(aspect, design.renderedAspectRatio());
      if (design.spriteViewport) {
        EXPECT_EQ(frames.front()->width, static_cast<int>(design.spriteViewport->width));
      }
    }
  }
}

}  // namespace
}  // namespace tolvane
