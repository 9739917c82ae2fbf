/*
 * Exercises ErrorToastOverlay through the OverlayTestDesktop fixture: each test shows or dismisses
 * messages, moves the fake clock with advance, and reads the recorded panels in tracks, which
 * gains one entry for each panel the overlay builds. The checks cover how long a notice stays and
 * how it fades, its size and place from the settings, replacement by a newer message, and the
 * inputs that leave the current notice untouched.
 */
#include "app/Overlays/ErrorToastOverlay.h"

#include "app/Overlays/ErrorToastView.h"
#include "tests/app/Overlays/OverlayTestDesktop.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class ErrorToastOverlayTest : public ::testing::Test, protected test::OverlayTestDesktop {
protected:
  ErrorToastOverlayTest() {
    // The visible frame starts 30 points up, so bottom placements land at 30 + 14 = 44; y counts
    // upward from the bottom of the screen.
    screens.list.push_back({{0, 0, 1440, 900}, {0, 30, 1440, 870}, 0, std::nullopt, "main"});
    settings.transcriptTextSize = TranscriptTextSize::standard;
  }

  // Built on first use, so a test can change settings and screens before the overlay reads them;
  // later calls reuse the same overlay.
  ErrorToastOverlay& controller() {
    if (!overlay) {
      overlay = std::make_unique<ErrorToastOverlay>(settings, services());
    }
    return *overlay;
  }
  // Reads the newest recorded panel only while the overlay still holds one, so a panel it has let
  // go of yields null instead of a stale track.
  platform::RecordingOverlayPanel* panel() { return controller().panel() ? tracks.back().get() : nullptr; }

  std::unique_ptr<ErrorToastOverlay> overlay;
};

TEST_F(ErrorToastOverlayTest, ANoticeStaysForItsDurationThenFadesOut) {
  struct Row {
    std::size_t characters;
    double seconds;
  };
  // Durations match the ErrorToastStyle table; the three advances below bound the fade to more
  // than 0.079 s and at most 0.179 s after the duration ends.
  for (const Row& row : {Row{20, 4}, Row{45, 4.025}, Row{100, 6.5}, Row{112, 7}}) {
    SCOPED_TRACE(row.characters);
    controller().show(std::string(row.characters, 'x'));
    auto shown = tracks.back();
    ASSERT_TRUE(shown->visible);
    advance(row.seconds - 0.001);
    EXPECT_TRUE(shown->visible);
    EXPECT_EQ(shown->currentAlpha, 1);
    advance(0.08);
    EXPECT_TRUE(shown->visible) << "fading";
    EXPECT_LT(shown->currentAlpha, 1);
    advance(0.1);
    EXPECT_FALSE(shown->visible);
    EXPECT_FALSE(controller().panel());
  }
}

TEST_F(ErrorToastOverlayTest, SizeAndPlaceFollowTheSettings) {
  // Leading spaces and the trailing newline are trimmed before the message is shown.
  controller().show("  Microphone access was denied.\n");
  ASSERT_TRUE(panel());
  EXPECT_EQ(controller().view()->message(), "Microphone access was denied.");
  EXPECT_EQ(controller().view()->fontSize(), 16);
  EXPECT_EQ(panel()->accessibleName, "Dictation failed. Microphone access was denied.");
  const platform::Rect frame = panel()->currentFrame;
  EXPECT_EQ(frame.width, 460);
  EXPECT_EQ(frame.height, controller().view()->fittingHeight(460));
  // Centred on the 1440-point screen: 720 − 460 / 2 = 490, and 44 points up from the bottom edge.
  EXPECT_EQ(frame.x, 720 - 230);
  EXPECT_EQ(frame.y, 44);

  settings.transcriptTextSize = TranscriptTextSize::small;
  settings.hudPlacement = HUDPlacement::corner;
  settings.hudCorner = HUDCorner::topRight;
  controller().show("x");
  EXPECT_EQ(controller().view()->fontSize(), 13);
  // Top-right corner: 1440 − 460 − 14 = 966 across, and 14 points below the top, so y is 900 − 14
  // − height.
  EXPECT_EQ(panel()->currentFrame.x, 1440 - 460 - 14);
  EXPECT_EQ(panel()->currentFrame.y, 900 - 14 - panel()->currentFrame.height);

  // Narrow screens: as wide as the visible frame less 28 points, and never below one point.
  screens.list[0] = {{0, 0, 400, 300}, {0, 0, 400, 300}, 0, std::nullopt, "main"};
  controller().show("x");
  EXPECT_EQ(panel()->currentFrame.width, 372);
  screens.list[0] = {{0, 0, 20, 300}, {0, 0, 20, 300}, 0, std::nullopt, "main"};
  controller().show("x");
  EXPECT_EQ(panel()->currentFrame.width, 1);
}

TEST_F(ErrorToastOverlayTest, ASecondFailureReplacesTheNoticeAtOnceAndRestartsTheTimer) {
  controller().show(std::string(20, 'a'));
  // Three seconds into the first notice's four.
  advance(3);
  auto first = tracks.back();
  // Replacing hides the old panel without a fade and records a second panel, so tracks grows to
  // two.
  controller().show(std::string(100, 'b'));
  EXPECT_FALSE(first->visible) << "no fade";
  ASSERT_EQ(tracks.size(), 2u);
  // Still up 6.4 s after the second show; at 6.7 s, past its 6.5 s plus the fade, it is gone.
  advance(6.4);
  EXPECT_TRUE(tracks.back()->visible) << "the second message's 6.5 s, counted from its showing";
  advance(0.3);
  EXPECT_FALSE(tracks.back()->visible);
}

TEST_F(ErrorToastOverlayTest, DismissFadesOnceEvenWhenRepeated) {
  // Dismissing with nothing shown records no panel.
  controller().dismiss();
  EXPECT_TRUE(tracks.empty());
  controller().show("failed");
  auto shown = tracks.back();
  // Trace: the fade starts at 0, restarts at 0.1 with the second dismiss, and the panel is gone by
  // 0.27, so a fade lasts more than 0.1 s and at most 0.17 s.
  controller().dismiss();
  advance(0.1);
  EXPECT_TRUE(shown->visible);
  controller().dismiss();  // during the fade: the fade starts again
  advance(0.1);
  EXPECT_TRUE(shown->visible);
  advance(0.07);
  EXPECT_FALSE(shown->visible);
  EXPECT_FALSE(controller().panel());
  advance(10);
  // No timer is left in the loop once the panel is gone.
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(ErrorToastOverlayTest, BlankMessagesAndMissingScreensLeaveTheNoticeAlone) {
  controller().show("first");
  auto shown = tracks.back();
  // A whitespace-only message, and then a show with no screens, both leave the first panel as it
  // is and build none.
  controller().show(" \n\t ");
  screens.list.clear();
  controller().show("second");
  EXPECT_EQ(tracks.size(), 1u);
  EXPECT_TRUE(shown->visible);
  EXPECT_EQ(controller().view()->message(), "first");
}

TEST_F(ErrorToastOverlayTest, ReducedMotionHasNoFades) {
  // With reduced motion the notice appears straight at full alpha.
  appearance.motionReduced = true;
  controller().show("failed");
  auto shown = tracks.back();
  EXPECT_EQ(shown->currentAlpha, 1);
  controller().dismiss();
  // Dismiss does not hide inside the call; runUntilIdle runs the queued step and leaves nothing
  // pending.
  EXPECT_TRUE(shown->visible);
  loop.runUntilIdle();
  EXPECT_FALSE(shown->visible) << "ordered out on the next turn of the loop";
  EXPECT_EQ(loop.pendingCount(), 0u);
}

}  // namespace
}  // namespace tolvane
