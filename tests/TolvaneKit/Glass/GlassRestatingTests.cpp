// Re-stating a panel's glass for what the desktop offers at that moment.

#include "TolvaneKit/Glass/GlassRestating.h"

#include "platform/appearance/SettableAppearance.h"
#include "platform/overlay/RecordingOverlayPanel.h"
#include "tests/support/QtOffscreen.h"

#include <gtest/gtest.h>

#include <memory>

namespace tolvane::kit {
namespace {

// A fresh fixture per test: the recording panel counts and stores the blur hints it receives, and
// the settable appearance decides which backdrop the compositor offers.
class GlassRestatingTest : public testing::Test {
protected:
  // Widgets need a Qt application; one offscreen instance is set up once for the whole suite.
  static void SetUpTestSuite() { test::ensureOffscreenApplication(); }
  platform::RecordingOverlayPanel panel;
  platform::SettableAppearance appearance;
};

TEST_F(GlassRestatingTest, BlurHintFollowsTheCompositorAndIsSetAgainOnEveryRestating) {
  std::unique_ptr<GlassBacking> glass(TolvaneGlass::backing(new QWidget, 16, 0.85));
  appearance.backdropKind = platform::Backdrop::blur;
  TolvaneGlass::restate(panel, *glass, appearance);
  TolvaneGlass::restate(panel, *glass, appearance);
  EXPECT_EQ(panel.blurCornerRadius, 16);
  // Two restatements under an unchanged blur backdrop send the hint twice, so restate never skips
  // a hint because it looks unchanged.
  EXPECT_EQ(panel.blurHintsSet, 2);
  EXPECT_EQ(glass->backdrop(), platform::Backdrop::blur);

  // The compositor stops blurring: no hint, the stand-in tint instead.
  appearance.backdropKind = platform::Backdrop::translucent;
  TolvaneGlass::restate(panel, *glass, appearance);
  EXPECT_EQ(panel.blurCornerRadius, std::nullopt);
  EXPECT_EQ(glass->backdrop(), platform::Backdrop::translucent);

  appearance.backdropKind = platform::Backdrop::opaque;
  TolvaneGlass::restate(panel, *glass, appearance);
  EXPECT_EQ(panel.blurCornerRadius, std::nullopt);
  EXPECT_EQ(glass->backdrop(), platform::Backdrop::opaque);
}

TEST_F(GlassRestatingTest, GlassWithoutOpacityAsksForNoBlur) {
  // Opacity 0 means nothing is drawn to blur behind, so even an available blur is not requested.
  std::unique_ptr<GlassBacking> glass(TolvaneGlass::backing(new QWidget, 12, 0));
  appearance.backdropKind = platform::Backdrop::blur;
  TolvaneGlass::restate(panel, *glass, appearance);
  EXPECT_EQ(panel.blurCornerRadius, std::nullopt);
}

TEST_F(GlassRestatingTest, FadesAreInstantWithoutACompositorOrWithReducedMotion) {
  struct Case {
    platform::Backdrop backdrop;
    bool reduceMotion;
    double expected;
  };
  // Only an opaque backdrop or reduced motion zeroes the fade; translucent still fades for the
  // full requested 0.3.
  const Case cases[] = {
      {platform::Backdrop::blur, false, 0.3},
      {platform::Backdrop::translucent, false, 0.3},
      {platform::Backdrop::opaque, false, 0},
      {platform::Backdrop::blur, true, 0},
  };
  for (const auto& c : cases) {
    appearance.backdropKind = c.backdrop;
    appearance.motionReduced = c.reduceMotion;
    EXPECT_EQ(TolvaneGlass::fadeDuration(0.3, appearance), c.expected);
  }
  appearance.motionReduced = false;
  appearance.backdropKind = platform::Backdrop::blur;
  // A negative requested duration comes back as 0.
  EXPECT_EQ(TolvaneGlass::fadeDuration(-1, appearance), 0);
  // Read afresh each time.
  const int reads = appearance.reduceMotionReads;
  TolvaneGlass::fadeDuration(0.3, appearance);
  EXPECT_EQ(appearance.reduceMotionReads, reads + 1);
}

}  // namespace
}  // namespace tolvane::kit
