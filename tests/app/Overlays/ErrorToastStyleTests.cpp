/*
 * Checks the pure ErrorToastStyle functions: how long a notice stays for a message's length, the
 * message and glyph font sizes for each transcript size, and the alert colour in light and dark
 * appearance.
 */
#include "app/Overlays/ErrorToastStyle.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

TEST(ErrorToastStyle, DurationGrowsWithTheMessageBetweenFourAndSevenSeconds) {
  struct Row {
    std::size_t characters;
    double seconds;
  };
  // Fixed points: up to 20 characters stay 4 s, 45 give 4.025, 100 give 6.5, and 112 or more are
  // held at 7.
  for (const Row& row : {Row{0, 4}, Row{20, 4}, Row{45, 4.025}, Row{100, 6.5}, Row{112, 7}, Row{400, 7}}) {
    EXPECT_NEAR(ErrorToastStyle::duration(std::string(row.characters, 'x')), row.seconds, 1e-9) << row.characters;
  }
  // Characters as the user sees them: 45 flags are 45 characters, not 360 bytes.
  std::string flags;
  // Each flag is two regional-indicator code points, so the count is per visible character, not
  // per code point.
  for (int i = 0; i < 45; ++i) flags += "\U0001F1F8\U0001F1EA";
  EXPECT_NEAR(ErrorToastStyle::duration(flags), 4.025, 1e-9);
}

TEST(ErrorToastStyle, SmallTextGivesThirteenPointsEverythingLargerSixteen) {
  struct Row {
    double transcript, message, glyph;
  };
  // Only 13 maps to 13; 16 and up all map to 16, and in each row the glyph is one point larger
  // than the message.
  for (const Row& row : {Row{13, 13, 14}, Row{16, 16, 17}, Row{19, 16, 17}, Row{23, 16, 17}}) {
    EXPECT_EQ(ErrorToastStyle::fontSize(row.transcript), row.message);
    EXPECT_EQ(ErrorToastStyle::glyphSize(row.message), row.glyph);
  }
}

TEST(ErrorToastStyle, AlertColourFollowsTheAppearance) {
  EXPECT_EQ(ErrorToastStyle::alert(false), platform::Color::rgb(0.62, 0.20, 0.24));
  EXPECT_EQ(ErrorToastStyle::alert(true), platform::Color::rgb(1.00, 0.54, 0.50));
}

}  // namespace
}  // namespace tolvane
