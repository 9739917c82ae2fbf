/*
 * Turns the coordinator's setup fields into the warm-up card's content, clamping progress into
 * 0...1.
 */
#include "app/Windows/LaunchWindowModel.h"

#include "app/Core/AppState.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

std::string downloadPercentText(double fraction) {
  // NaN and infinities count as 0; 1.3 clamps to 1 and reads "100% downloaded".
  const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  return std::to_string(static_cast<int>(std::trunc(clamped * 100))) + "% downloaded";
}

LaunchWindowContent LaunchWindowContent::make(const std::string& title, const std::string& detail,
                                              const std::string& footnote, std::optional<double> progress,
                                              bool progressIsDownload) {
  LaunchWindowContent content{title, detail, std::nullopt, footnote};
  // A non-finite progress is dropped, leaving a busy bar; the status line starts as the footnote
  // and is replaced only for a download.
  if (progress && std::isfinite(*progress)) {
    content.progress = std::clamp(*progress, 0.0, 1.0);
    if (progressIsDownload) content.statusLine = downloadPercentText(*content.progress);
  }
  return content;
}

LaunchWindowContent LaunchWindowContent::from(const AppState& app) {
  return make(*app.setupTitle, *app.setupDetail, *app.setupFootnote, app.setupProgress(),
              app.setupProgressIsDownload());
}

}  // namespace tolvane
