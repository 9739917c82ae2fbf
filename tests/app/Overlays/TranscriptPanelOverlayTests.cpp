/*
 * Drives TranscriptPanelOverlay through engine states, drafts and settings on the test desktop,
 * whose fake loop advance moves in seconds and whose tracks keep the record of every panel built.
 * Each test reads the current panel's frame, alpha and blur from that record, and reads the shown
 * text, tallies and pulse from the controller's model. The typewriter reveals characters on ticks
 * of 0.03 s. A correction that keeps less than 60 % of the shown text is shown whole and pulses.
 * Going idle fades the panel out and drops it.
 */
#include "app/Overlays/TranscriptPanelOverlay.h"

#include "app/Overlays/TranscriptStyle.h"
#include "tests/app/Overlays/OverlayTestDesktop.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

namespace Style = TranscriptStyle;

// The fake font at 16 points: letters 8 wide, spaces 4, the caret 16, lines 16 high.
class TranscriptPanelOverlayTest : public ::testing::Test, protected test::OverlayTestDesktop {
protected:
  // The usable area starts 30 points up, so the bottom margin of 14 puts panels at y = 44.
  TranscriptPanelOverlayTest() {
    // One 1440 × 900 screen whose desktop panel takes 30 points at the bottom.
    screens.list.push_back({{0, 0, 1440, 900}, {0, 30, 1440, 870}, 0, std::nullopt, "main"});
    settings.transcriptTextSize = TranscriptTextSize::standard;
  }

  TranscriptPanelOverlay& controller() {
    // Built on first use, so a test can set screens and settings first.
    if (!overlay) {
      overlay = std::make_unique<TranscriptPanelOverlay>(settings, services());
    }
    return *overlay;
  }
  // The record of the current panel, if one is built.
  platform::RecordingOverlayPanel* panel() {
    // tracks.back() is the newest record, and it counts only while the controller holds a panel.
    return controller().panel() ? tracks.back().get() : nullptr;
  }
  const TranscriptPanelModel& model() { return controller().model(); }
  // Lets the typewriter finish.
  void revealAll() { advance(2); }

  std::unique_ptr<TranscriptPanelOverlay> overlay;
};

TEST_F(TranscriptPanelOverlayTest, ListeningShowsTheCentredPlaceholderAtTheBottomCentre) {
  controller().update(EngineState::listening());
  ASSERT_TRUE(panel());
  EXPECT_TRUE(panel()->visible);
  EXPECT_TRUE(model().placeholder.get());
  EXPECT_TRUE(model().centered.get());
  // x = (1440 − 240) / 2 = 600, y = 30 + 14 = 44, and the height is one 16-point line plus 26.
  EXPECT_EQ(panel()->currentFrame, (platform::Rect{600, 44, 240, 16 + 26}));
  EXPECT_EQ(panel()->blurCornerRadius, std::optional<double>(16));
  EXPECT_LT(panel()->currentAlpha, 0.01) << "fading in";
  advance(0.25);
  EXPECT_EQ(panel()->currentAlpha, 1);
}

TEST_F(TranscriptPanelOverlayTest, DraftsAreTypedOutCountedAndCorrected) {
  controller().update(EngineState::listening());
  controller().setDraft("hello world");
  EXPECT_FALSE(model().placeholder.get());
  // Nothing shows until the first tick.
  EXPECT_EQ(model().text.get(), "");
  advance(0.03);
  EXPECT_EQ(model().text.get(), "h") << "one character a tick with 16 or fewer left";
  advance(0.03 * 10);
  // 11 characters at one a tick are all out after 0.33 s.
  EXPECT_EQ(model().text.get(), "hello world");
  EXPECT_EQ(model().wordsAdded.get(), 2);
  EXPECT_EQ(model().wordsChanged.get(), 0);
  EXPECT_FALSE(model().pulseStart.get());

  // "hello world" is kept on screen and the reveal goes on from it.
  controller().setDraft("hello world again");
  // All of the shown text survives, so nothing is replaced and only "again" is left to type.
  EXPECT_EQ(model().text.get(), "hello world");
  revealAll();
  EXPECT_EQ(model().text.get(), "hello world again");
  EXPECT_EQ(model().wordsAdded.get(), 3);

  // Less than 60 % of the text on screen survives: the new text shows whole.
  controller().setDraft("hello there");
  // Only "hello " survives, 6 of 17 characters: "there" counts as added, "world again" as two
  // changed, and the pulse starts at 6.
  EXPECT_EQ(model().text.get(), "hello there");
  EXPECT_EQ(model().wordsAdded.get(), 4);
  EXPECT_EQ(model().wordsChanged.get(), 2);
  EXPECT_EQ(model().pulseFrom.get(), 6);
  ASSERT_TRUE(model().pulseStart.get());
  // The pulse lasts between 0.84 and 0.86 s, after which its offset returns to 0.
  advance(0.84);
  EXPECT_TRUE(model().pulseStart.get());
  advance(0.02);
  EXPECT_FALSE(model().pulseStart.get());
  EXPECT_EQ(model().pulseFrom.get(), 0);
  EXPECT_EQ(tracks.size(), 1u) << "drafts reuse the panel";
}

TEST_F(TranscriptPanelOverlayTest, TheCorrectionExampleAndALetterCaseChange) {
  controller().update(EngineState::listening());
  controller().setDraft("I think we should go");
  revealAll();
  controller().setDraft("I think we could go there");
  EXPECT_EQ(model().text.get(), "I think we could go there") << "11 of 20 characters kept: shown whole";
  EXPECT_EQ(model().wordsChanged.get(), 2);
  EXPECT_EQ(model().wordsAdded.get(), 5 + 3);
  EXPECT_EQ(model().pulseFrom.get(), 11);

  controller().update(EngineState::listening());
  EXPECT_EQ(model().wordsAdded.get(), 0) << "a new dictation starts its tallies afresh";
  controller().setDraft("hello");
  revealAll();
  controller().setDraft("Hello world");
  // "Hello" keeps all 5 shown characters, so it replaces "hello" at once in the new case and "
  // world" is typed on without a pulse.
  EXPECT_EQ(model().text.get(), "Hello");
  EXPECT_FALSE(model().pulseStart.get());
  EXPECT_EQ(model().wordsChanged.get(), 0);
  EXPECT_EQ(model().wordsAdded.get(), 2);
}

TEST_F(TranscriptPanelOverlayTest, ALongRevealCatchesUpInProportion) {
  controller().update(EngineState::listening());
  std::string draft;
  while (draft.size() < 160) draft += "ab ";
  draft = draft.substr(0, 159) + "c";  // 160 characters, most of them in view
  controller().setDraft(draft);
  const auto target = controller().revealTarget().size();
  advance(0.03);
  // The first tick reveals the target length divided by 16, rounded up.
  EXPECT_EQ(model().text.get().size(), (target + 15) / 16);
}

TEST_F(TranscriptPanelOverlayTest, FinalizingThenIdleFadesOutKeepingTheText) {
  controller().update(EngineState::listening());
  controller().setSlow(true);
  EXPECT_FALSE(model().slow.get()) << "no slow note while listening";
  controller().update(EngineState::transcribing());
  // Transcribing marks the draft as finalizing, and from then on the slow note adds a footer row.
  EXPECT_TRUE(model().finalizing.get());
  EXPECT_EQ(panel()->currentFrame.height, Style::height(text, 1, 16, false));
  controller().setSlow(true);
  EXPECT_TRUE(model().slow.get());
  EXPECT_EQ(panel()->currentFrame.height, Style::height(text, 1, 16, true)) << "the footer row for the note";
  controller().setSlow(false);
  EXPECT_EQ(panel()->currentFrame.height, Style::height(text, 1, 16, false));
  controller().setDraft("hello world");
  advance(0.1);
  EXPECT_EQ(panel()->currentFrame.height, Style::height(text, 1, 16, true)) << "the footer row for the counts";
  // Injecting completes the reveal at once, and a later draft still adds to the tallies.
  controller().update(EngineState::injecting());
  EXPECT_EQ(model().text.get(), "hello world") << "the reveal completes";
  controller().setDraft("hello world done");
  EXPECT_EQ(model().wordsAdded.get(), 3) << "the final transcript counts too";

  controller().update(EngineState::idle());
  EXPECT_FALSE(model().finalizing.get());
  EXPECT_FALSE(model().slow.get());
  auto fading = tracks.back();
  // By 0.19 s the fade has ended and the panel is dropped, though the tallies stay.
  advance(0.09);
  EXPECT_TRUE(fading->visible);
  EXPECT_GT(fading->currentAlpha, 0.2) << "half way through the fade, as of the last frame";
  EXPECT_LT(fading->currentAlpha, 0.8);
  advance(0.1);
  EXPECT_FALSE(controller().panel());
  EXPECT_FALSE(fading->visible);
  EXPECT_EQ(model().wordsAdded.get(), 3);
}

TEST_F(TranscriptPanelOverlayTest, ListeningInsideTheFadeReplacesThePanelAtOnce) {
  controller().update(EngineState::listening());
  controller().update(EngineState::idle());
  advance(0.1);
  auto old = tracks.back();
  // The old panel is ordered out at once and a second one built; the old panel's pending fade must
  // not hide the new one.
  controller().update(EngineState::listening());
  EXPECT_FALSE(old->visible);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_TRUE(panel()->visible);
  advance(1);
  EXPECT_TRUE(panel()->visible) << "the old fade no longer acts";
}

TEST_F(TranscriptPanelOverlayTest, IdleWithoutAVisiblePanelDiscardsAtOnce) {
  controller().update(EngineState::idle());
  EXPECT_FALSE(controller().panel());
  controller().update(EngineState::listening());
  panel()->visible = false;
  // An error with the panel already hidden drops it without a fade.
  controller().update(EngineState::error("x"));
  EXPECT_FALSE(controller().panel());
}

TEST_F(TranscriptPanelOverlayTest, IndicatorModeShowsNothingAndLeavingLiveTranscriptRemovesThePanel) {
  settings.hudDisplayMode = HUDDisplayMode::indicator;
  controller().update(EngineState::listening());
  controller().setDraft("hello");
  controller().update(EngineState::transcribing());
  controller().setSlow(true);
  advance(1);
  // Indicator mode builds no panel through any of these states.
  EXPECT_TRUE(tracks.empty());

  settings.hudDisplayMode = HUDDisplayMode::liveTranscript;
  controller().update(EngineState::listening());
  controller().setDraft("hello world");
  revealAll();
  auto shown = tracks.back();
  settings.hudDisplayMode = HUDDisplayMode::indicator;
  // Switching the setting takes the panel away and clears the text and tallies without running the
  // loop.
  EXPECT_FALSE(controller().panel());
  EXPECT_FALSE(shown->visible) << "without a fade";
  EXPECT_EQ(model().text.get(), "");
  EXPECT_EQ(model().wordsAdded.get(), 0);
  controller().setDraft("more");
  EXPECT_FALSE(controller().panel());
}

TEST_F(TranscriptPanelOverlayTest, AScreenChangeLaysOutAtOnceThenRestatesTheGlassTwice) {
  controller().update(EngineState::listening());
  controller().setDraft("hello world");
  const int hints = panel()->blurHintsSet;
  // The new screen is 1000 wide with no area set aside: x = (1000 − 240) / 2 = 380 and y = 14.
  screens.list[0] = {{0, 0, 1000, 800}, {0, 0, 1000, 800}, 0, std::nullopt, "main"};
  events.changeScreens();
  EXPECT_EQ(model().text.get(), "hello world") << "laid out without animation";
  EXPECT_EQ(panel()->currentFrame.x, 500 - 120);
  EXPECT_EQ(panel()->currentFrame.y, 14);
  EXPECT_EQ(panel()->blurHintsSet, hints);
  // The glass is restated 0.15 s and 0.45 s after the change.
  advance(0.15);
  EXPECT_EQ(panel()->blurHintsSet, hints + 1);
  advance(0.3);
  EXPECT_EQ(panel()->blurHintsSet, hints + 2);
  // A desktop switch and then a wake each ask for two restatements; the wake's request replaces
  // the switch's, so only two more arrive.
  events.switchDesktop();
  events.wake();
  advance(1);
  EXPECT_EQ(panel()->blurHintsSet, hints + 4) << "the later request replaces the earlier";
}

TEST_F(TranscriptPanelOverlayTest, PlacementsAndTheirClamp) {
  settings.hudPlacement = HUDPlacement::corner;
  struct Row {
    HUDCorner corner;
    platform::Point origin;
  };
  // Corners sit 14 points in: top y = 900 − 42 − 14 = 844, right x = 1440 − 240 − 14 = 1186,
  // bottom y = 30 + 14 = 44.
  for (const Row& row : {Row{HUDCorner::topLeft, {14, 900 - 42 - 14}}, Row{HUDCorner::topRight, {1186, 844}},
                         Row{HUDCorner::bottomLeft, {14, 44}}, Row{HUDCorner::bottomRight, {1186, 44}}}) {
    settings.hudCorner = row.corner;
    controller().update(EngineState::listening());
    EXPECT_EQ((platform::Point{panel()->currentFrame.x, panel()->currentFrame.y}), row.origin);
  }
  // A setting changed during a dictation moves the panel on the next turn of the loop.
  settings.hudCorner = HUDCorner::topLeft;
  loop.runUntilIdle();
  EXPECT_EQ(panel()->currentFrame.x, 14);
  EXPECT_EQ(panel()->currentFrame.y, 844);
  // A screen narrower than the placeholder: at the left and bottom margins.
  screens.list[0] = {{0, 0, 200, 100}, {0, 0, 200, 100}, 0, std::nullopt, "main"};
  controller().update(EngineState::listening());
  // The placeholder keeps its 240 × 42 size although the screen is only 200 wide.
  EXPECT_EQ(panel()->currentFrame, (platform::Rect{14, 44, 240, 42}));
}

TEST_F(TranscriptPanelOverlayTest, WidthFloorsFollowTheTextSize) {
  screens.list[0] = {{0, 0, 300, 600}, {0, 0, 300, 600}, 0, std::nullopt, "main"};
  settings.transcriptTextSize = TranscriptTextSize::small;
  controller().update(EngineState::listening());
  // 240 is the floor at the small size, even on a 300-point screen.
  EXPECT_EQ(panel()->currentFrame.width, 240);
  settings.transcriptTextSize = TranscriptTextSize::extraLarge;
  loop.runUntilIdle();
  EXPECT_EQ(panel()->currentFrame.width, 345) << "the placeholder's floor holds on any screen";
  EXPECT_EQ(model().fontSize.get(), 23);
  controller().setDraft("hi");
  EXPECT_EQ(panel()->currentFrame.width, 300 - 28) << "with text, never wider than the screen allows";

  screens.list[0] = {{0, 0, 1440, 900}, {0, 0, 1440, 900}, 0, std::nullopt, "main"};
  // 38 % of 1440 is 547.2, shown as 547.
  controller().setDraft("a much longer line of words that needs the whole width of the panel to be read");
  EXPECT_EQ(panel()->currentFrame.width, 547) << "38 % of the screen";
}

TEST_F(TranscriptPanelOverlayTest, ReducedMotionShowsEverythingAtOnce) {
  appearance.motionReduced = true;
  controller().update(EngineState::listening());
  // No fade in: full alpha from the start.
  EXPECT_EQ(panel()->currentAlpha, 1);
  controller().setDraft("I think we should go");
  // The typewriter is skipped and the text shows in full.
  EXPECT_EQ(model().text.get(), "I think we should go");
  controller().setDraft("I think we could go");
  EXPECT_EQ(model().text.get(), "I think we could go");
  EXPECT_FALSE(model().pulseStart.get()) << "no pulse";
  EXPECT_EQ(model().wordsChanged.get(), 2);
  auto shown = tracks.back();
  // Idle keeps the panel visible until the loop turns, with no fade.
  controller().update(EngineState::idle());
  EXPECT_TRUE(shown->visible);
  loop.runUntilIdle();
  EXPECT_FALSE(controller().panel()) << "ordered out on the next turn of the loop";
  EXPECT_EQ(loop.pendingCount(), 0u) << "nothing ticks";
}

TEST_F(TranscriptPanelOverlayTest, FramesTickOnlyWhileSomethingMoves) {
  controller().update(EngineState::listening());
  controller().setDraft("hello");
  revealAll();
  EXPECT_GT(loop.pendingCount(), 0u) << "the caret breathes";
  // Counts the reduce-motion reads so the following advance can show that frames add none.
  const int reads = appearance.reduceMotionReads;
  advance(1);
  EXPECT_EQ(appearance.reduceMotionReads, reads) << "frames do not ask the desktop again";
  controller().update(EngineState::transcribing());
  advance(1);
  EXPECT_EQ(loop.pendingCount(), 0u) << "a finalized text is a still frame";
  // "jello" keeps nothing of "hello", so it is shown whole with a pulse, which ticks until it
  // ends.
  controller().setDraft("jello");
  EXPECT_TRUE(model().pulseStart.get());
  EXPECT_GT(loop.pendingCount(), 0u) << "the pulse moves";
  advance(1);
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(TranscriptPanelOverlayTest, GlowFollowsItsSetting) {
  settings.transcriptGlow = false;
  // The model follows the setting without an update or a turn of the loop.
  EXPECT_FALSE(model().glow.get());
  settings.transcriptGlow = true;
  EXPECT_TRUE(model().glow.get());
}

TEST_F(TranscriptPanelOverlayTest, NoScreenLeavesEverythingAsItIs) {
  screens.list.clear();
  // Without a screen no panel is built, whatever the state or draft.
  controller().update(EngineState::listening());
  controller().setDraft("hello");
  EXPECT_TRUE(tracks.empty());
}

}  // namespace
}  // namespace tolvane
