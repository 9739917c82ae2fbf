/*
 * Checks spriteFrameIndex against a table of sequences, elapsed seconds, frame counts found on
 * disk and the reduced-motion flag. Each row gives the index expected; the cases cover looping,
 * playing once and then holding, out-of-range or non-finite inputs and fewer frames than the
 * sequence claims.
 */
#include "app/Overlays/SpriteFrameIndex.h"

#include "app/Overlays/IndicatorCatalogue.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolvane {
namespace {

// found is how many frames actually exist, which may be fewer than the sequence's frame count.
struct IndexRow {
  const char* what;
  std::optional<IndicatorSequence> sequence;
  double elapsed;
  std::size_t found;
  bool reduceMotion;
  std::size_t expected;
};

TEST(SpriteFrameIndexTest, Table) {
  const auto revolverProcessing = sequence(IndicatorKind::realRevolver, HUDMode::processing);
  const auto revolverListening = sequence(IndicatorKind::realRevolver, HUDMode::listening);
  // Eight frames at 10 fps, looping, so each frame lasts 0.1 s.
  const IndicatorSequence eightLooping{8, 10, IndicatorPlayback::loop};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Worked rows: 1.0 s at 24 fps is frame 24; 1.625 s gives 39, the last of 40, which holds; 2.5 s
  // at 15 fps is 37, and 37 mod 30 = 7; 0.7 s at 10 fps is 7, and 7 mod 5 = 2, since looping runs
  // over found frames; holding with only 10 found stops at frame 9.
  const IndexRow rows[] = {
      {"revolver processing at 1 s", revolverProcessing, 1.0, 40, false, 24},
      {"revolver processing reaches its last frame", revolverProcessing, 1.625, 40, false, 39},
      {"and holds it", revolverProcessing, 60.0, 40, false, 39},
      {"revolver listening loops", revolverListening, 2.5, 30, false, 7},
      {"five found of eight loop over five", eightLooping, 0.7, 5, false, 2},
      {"under one frame period", eightLooping, 0.099, 5, false, 0},
      {"negative elapsed", eightLooping, -3.0, 5, false, 0},
      {"NaN elapsed", eightLooping, nan, 5, false, 0},
      {"reduce motion listening", revolverListening, 2.5, 30, true, 0},
      {"reduce motion processing", revolverProcessing, 1.0, 40, true, 0},
      {"no sequence", std::nullopt, 5.0, 3, false, 0},
      {"rate zero", IndicatorSequence{8, 0, IndicatorPlayback::loop}, 5.0, 8, false, 0},
      {"rate infinite", IndicatorSequence{8, inf, IndicatorPlayback::loop}, 5.0, 8, false, 0},
      {"rate NaN", IndicatorSequence{8, nan, IndicatorPlayback::loop}, 5.0, 8, false, 0},
      {"hold with fewer frames than claimed", revolverProcessing, 1.0, 10, false, 9},
      {"a very long session still loops", eightLooping, 1e300, 5, false, 0},
      {"single frame", eightLooping, 3.3, 1, false, 0},
  };
  for (const auto& row : rows) {
    // Every non-finite, negative or unusable input, reduced motion and a single frame all give
    // index 0, and 1e300 s still gives an index within range.
    EXPECT_EQ(spriteFrameIndex(row.sequence, row.elapsed, row.found, row.reduceMotion), row.expected) << row.what;
  }
}

}  // namespace
}  // namespace tolvane
