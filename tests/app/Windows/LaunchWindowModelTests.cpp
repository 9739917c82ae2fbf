// The warm-up card's line under the bar: the download percentage, truncated,
// or the footnote.

#include "app/Windows/LaunchWindowModel.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolvane {
namespace {

// Each row pairs a progress value and a download flag with the bar fraction and status line
// expected. The percentage is truncated, so 0.995 reads 99% and not 100%. NaN gives no bar and
// falls back to the footnote, even while downloading.
TEST(LaunchWindowContentTest, TheLineUnderTheBarIsThePercentageOnlyWhileDownloading) {
  struct Case {
    std::optional<double> progress;
    bool download;
    std::optional<double> bar;
    std::string line;
  };
  const Case cases[] = {
      {std::nullopt, true, std::nullopt, "Local."},
      {std::nullopt, false, std::nullopt, "Local."},
      {0.427, true, 0.427, "42% downloaded"},
      {0.427, false, 0.427, "Local."},
      {0.995, true, 0.995, "99% downloaded"},
      {0.0, true, 0.0, "0% downloaded"},
      {1.0, true, 1.0, "100% downloaded"},
      {std::numeric_limits<double>::quiet_NaN(), true, std::nullopt, "Local."},
  };
  for (const Case& c : cases) {
    // The third argument, "Local.", is the footnote that every row without a percentage expects.
    const auto content = LaunchWindowContent::make("Loading", "detail", "Local.", c.progress, c.download);
    EXPECT_EQ(content.progress, c.bar);
    EXPECT_EQ(content.statusLine, c.line);
    EXPECT_EQ(content.title, "Loading");
  }
}

}  // namespace
}  // namespace tolvane
