// The permissions window's rows and its two footers, with the bold spans of
// their texts.

#include "app/Windows/OnboardingViewModel.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Renders the runs as one string with bold runs in brackets, so a single comparison checks both
// the text and its bold spans.
std::string joined(const std::vector<TextRun>& runs) {
  std::string text;
  for (const auto& run : runs) text += run.bold ? "[" + run.text + "]" : run.text;
  return text;
}

TEST(OnboardingContentTest, RowsFollowTheFlagsInTheirOrder) {
  // The three flags fill the rows in order (microphone, accessibility, input monitoring) as their
  // granted state. One false flag is enough to make allSet false.
  const OnboardingContent content = OnboardingContent::make(true, false, true, "Right Ctrl");
  ASSERT_EQ(content.rows.size(), 3u);
  EXPECT_EQ(content.rows[0], (PermissionRowContent{"Microphone", "So Tolvane Voice can hear your voice.", true,
                                                   PermissionRowContent::Request::microphone}));
  EXPECT_EQ(content.rows[1], (PermissionRowContent{"Accessibility", "So the push-to-talk hotkey works system-wide.",
                                                   false, PermissionRowContent::Request::accessibility}));
  EXPECT_EQ(content.rows[2], (PermissionRowContent{"Input Monitoring", "So it can detect when you hold the hotkey.",
                                                   true, PermissionRowContent::Request::inputMonitoring}));
  EXPECT_FALSE(content.allSet);
}

// While any permission is missing, the footer has two paragraphs of instructions. Once all three
// are granted, it is a single line naming the hold key in bold.
TEST(OnboardingContentTest, TheFooterIsTheInstructionsUntilAllAreGrantedThenTheHoldKey) {
  const OnboardingContent missing = OnboardingContent::make(false, false, false, "Right Ctrl");
  ASSERT_EQ(missing.footer.size(), 2u);
  EXPECT_EQ(joined(missing.footer[0]),
            "Tap [Enable] on each — this desktop has no settings page for them, so Tolvane Voice checks this "
            "computer again.");
  EXPECT_EQ(joined(missing.footer[1]),
            "If your desktop offers [Quit & Reopen], choose it. The permission won't take effect until you do, and "
            "this window will pick up right where you left off.");

  const OnboardingContent granted = OnboardingContent::make(true, true, true, "Right Ctrl");
  EXPECT_TRUE(granted.allSet);
  ASSERT_EQ(granted.footer.size(), 1u);
  EXPECT_EQ(joined(granted.footer[0]), "All set! Hold [Right Ctrl] anywhere and start talking.");
}

TEST(InlineBoldTest, DoubleAsteriskSpansBecomeBoldRunsWithoutTheirMarks) {
  // Only a closed pair of markers with text between them becomes bold. An unpaired marker and an
  // empty pair stay as literal text, and an empty input joins to an empty string.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"**all**", "[all]"},
      {"a **b** c **d**", "a [b] c [d]"},
      {"an unpaired ** stays", "an unpaired ** stays"},
      {"empty **** pair", "empty **** pair"},
      {"**Quit & Reopen**, then", "[Quit & Reopen], then"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(joined(inlineBoldRuns(text)), expected) << text;
}

}  // namespace
}  // namespace tolvane
