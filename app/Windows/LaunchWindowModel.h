#pragma once
// What the warm-up card shows, as a pure function of the coordinator's setup
// texts and progress: the headline, the one-line detail, the bar and the
// line under it (the download percentage, or the footnote). Holds no Qt types.

#include <optional>
#include <string>

namespace tolvane {

class AppState;

struct LaunchWindowContent {
  static constexpr const char* productName = "Tolvane Voice";
  static constexpr double width = 460;
  static constexpr double height = 176;

  std::string title;
  std::string detail;
  std::optional<double> progress;  // nothing: a busy bar
  std::string statusLine;

  static LaunchWindowContent make(const std::string& title, const std::string& detail, const std::string& footnote,
                                  std::optional<double> progress, bool progressIsDownload);
  static LaunchWindowContent from(const AppState& app);

  bool operator==(const LaunchWindowContent&) const = default;
};

// The fraction as a whole percentage, truncated toward zero, and
// "% downloaded": 0.427 gives "42% downloaded", 0.995 "99% downloaded".
std::string downloadPercentText(double fraction);

}  // namespace tolvane
