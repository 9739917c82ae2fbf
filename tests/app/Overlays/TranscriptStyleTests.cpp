/*
 * Checks TranscriptStyle's metrics at each text size, the panel height formula, the pulse curve
 * and the fixed tally and halo colours. The fake measurer's line height equals the font size, so
 * the expected heights are plain arithmetic.
 */
#include "app/Overlays/TranscriptStyle.h"

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "platform/text/FakeTextMeasurer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane {
namespace {

namespace Style = TranscriptStyle;

TEST(TranscriptStyle, MetricsAtEveryTextSize) {
  struct Row {
    double size, spacing, footerFont, gap;
  };
  // Each row gives a text size with its line spacing, footer font size and footer gap. For
  // example, 19 points gives spacing 4, a 13-point footer and an 8-point gap.
  for (const Row& row : {Row{13, 3, 10.5, 7}, Row{16, 3, 11, 7}, Row{19, 4, 13, 8}, Row{23, 5, 15, 10}}) {
    SCOPED_TRACE(row.size);
    EXPECT_EQ(Style::lineSpacing(row.size), row.spacing);
    EXPECT_EQ(Style::footerFontSize(row.size), row.footerFont);
    EXPECT_EQ(Style::footerGap(row.size), row.gap);
  }
}

TEST(TranscriptStyle, HeightCountsOneToThreeLinesAndTheFooterRow) {
  // The fake font's line is exactly its size high; a fractional one is rounded up.
  platform::FakeTextMeasurer text;
  EXPECT_EQ(Style::lineHeight(text, 16), 16);
  EXPECT_EQ(Style::lineHeight(text, 10.5), 11);
  EXPECT_EQ(Style::height(text, 1, 16, false), 16 + 26);
  // Height is lines × lineHeight + (lines − 1) × spacing + 26. For 3 lines at 16 points: 48 + 6 +
  // 26 = 80.
  EXPECT_EQ(Style::height(text, 3, 16, false), 3 * 16 + 2 * 3 + 26);
  // Line counts are held within 1 to 3.
  EXPECT_EQ(Style::height(text, 0, 16, false), Style::height(text, 1, 16, false));
  EXPECT_EQ(Style::height(text, 7, 16, false), Style::height(text, 3, 16, false));
  EXPECT_EQ(Style::footerRowHeight(text, 16), 7 + 11);
  // The footer adds its gap and its row height. For 2 lines at 23 points: 46 + 5 + 26 + 10 + 15 =
  // 102.
  EXPECT_EQ(Style::height(text, 2, 23, true), 2 * 23 + 5 + 26 + 10 + 15);
}

TEST(TranscriptStyle, PulseFallsFromOneToNothingOverPointEightSeconds) {
  EXPECT_EQ(Style::pulse(5, std::nullopt), 0);
  EXPECT_DOUBLE_EQ(Style::pulse(5, 5), 1);
  // At 0.4 s of 0.8 s, the pulse is (1 − 0.5)^1.2 = 0.5^1.2 ≈ 0.435.
  EXPECT_NEAR(Style::pulse(5.4, 5), std::pow(0.5, 1.2), 1e-12);
  EXPECT_EQ(Style::pulse(0.8, 0), 0);
  EXPECT_EQ(Style::pulse(9, 5), 0);
  EXPECT_EQ(Style::pulse(4.9, 5), 0) << "a start in the future";
}

TEST(TranscriptStyle, PulseInkIsTheInkAtRestAndMovesTowardsBlue) {
  EXPECT_EQ(Style::pulseInk(0, false), kit::Dizuruvi::ink);
  EXPECT_EQ(Style::pulseInk(-1, true), kit::Dizuruvi::ink);
  const platform::Color light = Style::pulseInk(1, false);
  // At full strength, each channel lies 55% of the way towards the halo colour (0.30, 0.66, 1.00):
  // starting from 0 in light appearance and from 1 in dark. For example, light red is 0.165.
  EXPECT_NEAR(light.red, 0.55 * 0.30, 1e-12);
  EXPECT_NEAR(light.green, 0.55 * 0.66, 1e-12);
  EXPECT_NEAR(light.blue, 0.55, 1e-12);
  EXPECT_NEAR(light.alpha, 0.85 + 0.15 * 0.55, 1e-12);
  const platform::Color dark = Style::pulseInk(1, true);
  EXPECT_NEAR(dark.red, 1 + (0.30 - 1) * 0.55, 1e-12);
  EXPECT_EQ(dark.role, platform::Color::Role::fixed);
}

TEST(TranscriptStyle, TallyColoursFollowTheAppearance) {
  EXPECT_EQ(Style::added(false), platform::Color::rgb(0.04, 0.40, 0.26));
  EXPECT_EQ(Style::added(true), platform::Color::rgb(0.44, 0.88, 0.63));
  EXPECT_EQ(Style::changed(false), platform::Color::rgb(0.62, 0.20, 0.24));
  EXPECT_EQ(Style::changed(true), platform::Color::rgb(1.00, 0.54, 0.50));
  EXPECT_EQ(Style::pulseHalo(), platform::Color::rgb(0.30, 0.66, 1.00));
}

}  // namespace
}  // namespace tolvane
