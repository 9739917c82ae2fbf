#pragma once
// Turns a raw draft into the text the transcript panel shows: cleaned, cut to
// the newest words that fit in three lines at the available width, with the
// number of lines and the width the text needs. Every measurement includes
// the caret. Main thread only (measuring may use the GUI's fonts).

#include "platform/text/TextMeasurer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

struct TranscriptFit {
  static constexpr std::size_t maxWords = 90;

  std::string text;           // the words kept, joined by single spaces
  std::int64_t lineCount = 1;  // 1…3
  bool isTrimmed = false;      // words were dropped from the front
  // For one line its measured width plus 6 (at most the available width);
  // for more lines the whole available width.
  double contentWidth = 0;

  // Nothing when the text is blank or `width` is 40 points or less. Words
  // leave from the front only; a single word too long for three lines stays
  // and counts as three lines.
  static std::optional<TranscriptFit> fit(const std::string& text, double width, double size,
                                          platform::TextMeasurer& measurer);

  // The text's bounding size as the panel lays it out: `text` and the caret
  // wrapped by word within `width` with the panel's line spacing.
  static platform::Size measure(const std::string& text, double width, double size,
                                platform::TextMeasurer& measurer);
  // How many lines a measured height stands for.
  static std::int64_t lines(double measuredHeight, double size, platform::TextMeasurer& measurer);

  bool operator==(const TranscriptFit&) const = default;
};

}  // namespace tolvane
