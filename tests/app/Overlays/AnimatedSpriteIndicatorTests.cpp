/*
 * Checks how AnimatedSpriteIndicator picks, sizes and places a frame when it draws. It is built
 * from a design kind, a HUD mode, a target height, an optional imported indicator and a start
 * time. draw takes the bounds, the current time, a flag and the frame list, so the tests can
 * choose frames without a real clock or disk. When there are no frames, each design falls back to
 * drawing a symbol. framesOf supplies solid frames of a chosen size, and onlyImage expects a draw
 * to produce a single image item.
 */
#include "app/Overlays/AnimatedSpriteIndicator.h"

#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Overlays/FrameCache.h"
#include "app/Overlays/IndicatorCatalogue.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace tolvane {
namespace {

std::vector<platform::SharedImage> framesOf(int count, int width, int height) {
  std::vector<platform::SharedImage> frames;
  for (int i = 0; i < count; ++i) {
    auto image = std::make_shared<platform::Image>();
    image->width = width;
    image->height = height;
    // Each frame is one solid colour that differs by its index.
    image->pixels.assign(static_cast<std::size_t>(width) * height, 0xFF000000u + i);
    frames.push_back(image);
  }
  return frames;
}

platform::ImageItem onlyImage(const platform::DisplayList& list) {
  EXPECT_EQ(list.items().size(), 1u);
  return std::get<platform::ImageItem>(list.items().at(0).value);
}

TEST(AnimatedSpriteIndicatorTest, DrawsTheFrameOfTheElapsedTimeCentredAndFitted) {
  const auto frames = framesOf(40, 128, 104);
  AnimatedSpriteIndicator sprite(IndicatorKind::realRevolver, HUDMode::processing, 32, std::nullopt, 100.0);
  const platform::Rect bounds{0, 0, 100, 33};
  // One second after the start time picks frame 24 of 40. The sprite is 32 high, which fits the
  // 33-high bounds, and 32 × 128 / 104 ≈ 39.4 wide, which keeps the frame's shape. It is centred
  // at (50, 16.5).
  const auto item = onlyImage(sprite.draw(bounds, 101.0, false, frames));
  EXPECT_EQ(item.image, frames[24]);
  EXPECT_EQ(item.scaling, platform::ImageItem::Scaling::smooth);
  EXPECT_DOUBLE_EQ(item.destination.height, 32);
  EXPECT_DOUBLE_EQ(item.destination.width, 32 * 128.0 / 104.0);
  EXPECT_DOUBLE_EQ(item.destination.midX(), 50);
  EXPECT_DOUBLE_EQ(item.destination.midY(), 16.5);
  // With the flag set, the first frame is drawn whatever the time.
  EXPECT_EQ(onlyImage(sprite.draw(bounds, 101.0, true, frames)).image, frames[0]);
}

TEST(AnimatedSpriteIndicatorTest, AChangeOfModeDesignOrImportStartsOver) {
  const auto frames = framesOf(12, 16, 16);
  AnimatedSpriteIndicator sprite(IndicatorKind::retroFox, HUDMode::listening, 32, std::nullopt, 0.0);
  const platform::Rect bounds{0, 0, 40, 40};
  EXPECT_EQ(onlyImage(sprite.draw(bounds, 0.5, false, frames)).image, frames[4]);
  EXPECT_EQ(onlyImage(sprite.draw(bounds, 0.5, false, frames)).scaling, platform::ImageItem::Scaling::nearest);
  // A change of height keeps the start time, so 0.75 s gives frame 6, as in an unbroken run. A
  // change of mode or design restarts the clock at the time of the update. That gives frame 0 at
  // 0.75 s, and frame 0 again 0.05 s after the design changes.
  sprite.update(IndicatorKind::retroFox, HUDMode::listening, 48, std::nullopt, 0.5);  // height only
  EXPECT_EQ(onlyImage(sprite.draw(bounds, 0.75, false, frames)).image, frames[6]);
  sprite.update(IndicatorKind::retroFox, HUDMode::processing, 48, std::nullopt, 0.75);
  EXPECT_EQ(onlyImage(sprite.draw(bounds, 0.75, false, frames)).image, frames[0]);
  sprite.update(IndicatorKind::retroDog, HUDMode::processing, 48, std::nullopt, 1.0);
  EXPECT_EQ(onlyImage(sprite.draw(bounds, 1.05, false, frames)).image, frames[0]);
}

TEST(AnimatedSpriteIndicatorTest, AnImportedIndicatorLoopsAtItsOwnRateAndAspect) {
  const CustomIndicator custom{platform::UUID::random(), "mine", 4, 2.0, 2.0};
  AnimatedSpriteIndicator sprite(IndicatorKind::whiteWave, HUDMode::processing, 32, custom, 0.0);
  // An import's own frame count and rate replace the design's, and it loops. Its width is the
  // height times its aspect ratio: 32 × 2 = 64.
  EXPECT_EQ(sprite.sequence(), (IndicatorSequence{4, 2.0, IndicatorPlayback::loop}));
  EXPECT_EQ(sprite.interpolation(), ImageInterpolation::high);
  EXPECT_EQ(sprite.size(), (platform::Size{64, 32}));
  const auto frames = framesOf(3, 20, 10);
  // At 2 s and 2 fps the step is 4. That wraps over the 3 frames actually present and lands on
  // frame 1.
  EXPECT_EQ(onlyImage(sprite.draw({0, 0, 64, 32}, 2.0, false, frames)).image, frames[1]);  // k = 4, 3 found

  CustomIndicator odd = custom;
  odd.aspectRatio = std::numeric_limits<double>::infinity();
  // An infinite aspect ratio is not used. The width falls back to the height, 32.
  EXPECT_EQ(AnimatedSpriteIndicator(IndicatorKind::whiteWave, HUDMode::listening, 32, odd, 0).size().width, 32);
}

TEST(AnimatedSpriteIndicatorTest, FramesComeFromTheImportOrTheDesignFolder) {
  test::TemporaryFolder root;
  FrameCache cache(root.path());
  CustomIndicatorStore store(root.path());
  AnimatedSpriteIndicator wave(IndicatorKind::whiteWave, HUDMode::listening, 32, std::nullopt, 0);
  // The cache and the store both point at an empty temporary folder, so neither design finds any
  // frames.
  EXPECT_TRUE(wave.frames(cache, store).empty());
  AnimatedSpriteIndicator pan(IndicatorKind::copperPan, HUDMode::processing, 32, std::nullopt, 0);
  EXPECT_TRUE(pan.frames(cache, store).empty());  // no artwork installed here
}

// The paint of a fill or stroke; none for any other item.
std::optional<platform::Color> colourOf(const platform::DisplayItem& item) {
  const platform::Paint* paint = nullptr;
  if (const auto* fill = std::get_if<platform::FillItem>(&item.value)) paint = &fill->paint;
  if (const auto* stroke = std::get_if<platform::StrokeItem>(&item.value)) paint = &stroke->paint;
  // A paint that is not a plain colour also gives nullopt.
  if (!paint || !std::holds_alternative<platform::Color>(*paint)) return std::nullopt;
  return std::get<platform::Color>(*paint);
}

TEST(AnimatedSpriteIndicatorTest, WithoutFramesEveryDesignShowsItsSymbolInTranslucentWhite) {
  const CustomIndicator imported{platform::UUID::random(), "gone", 4, 2.0, 1.0};
  for (const IndicatorKind kind : publicKinds()) {
    // An import whose frames are missing must fall back in the same way as having no import.
    for (const auto& custom : {std::optional<CustomIndicator>(), std::optional(imported)}) {
      SCOPED_TRACE(std::string(rawValue(kind)) + (custom ? " behind an import" : ""));
      const AnimatedSpriteIndicator sprite(kind, HUDMode::listening, 32, custom, 0);
      const platform::DisplayList drawn = sprite.draw({0, 0, 100, 40}, 1, false, {});
      ASSERT_FALSE(drawn.isEmpty());
      // colourOf gives nullopt for anything other than a fill or stroke with a plain colour. So
      // every drawn item must be one of those, and in white(0.7).
      for (const auto& item : drawn.items()) EXPECT_EQ(colourOf(item), platform::Color::white(0.7));
    }
  }
}

}  // namespace
}  // namespace tolvane
