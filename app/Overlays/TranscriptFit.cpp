/*
 * Fits a draft into the transcript panel. The draft is cleaned and split into words, and only the
 * newest maxWords are kept. A binary search over suffixes then finds the smallest front cut that
 * brings the text under four lines. Each suffix is measured once and cached, so the final width
 * step reuses the search's measurements. The result holds the kept text, its line count clamped to
 * 1–3, whether words were dropped, and a content width.
 */
#include "app/Overlays/TranscriptFit.h"

#include "app/Overlays/TranscriptStyle.h"
#include "app/Overlays/TranscriptText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace tolvane {
namespace {

std::string joinWords(const std::vector<std::string>& words, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (i > from) text += ' ';
    text += words[i];
  }
  return text;
}

}  // namespace

platform::Size TranscriptFit::measure(const std::string& text, double width, double size,
                                      platform::TextMeasurer& measurer) {
  // The caret is measured together with the text, so a caret that wraps counts toward the lines.
  return measurer
      .layout(text + TranscriptStyle::caret, TranscriptStyle::measuringFont(size), width,
              TranscriptStyle::lineSpacing(size))
      .size;
}

std::int64_t TranscriptFit::lines(double measuredHeight, double size, platform::TextMeasurer& measurer) {
  const double sp = TranscriptStyle::lineSpacing(size);
  // Adding one spacing to the measured height turns n lines of height L with n−1 gaps into
  // n·(L+sp). Example: L 20 and sp 4 make three lines measure 68, and (4+68)/(4+20) = 3. Rounding
  // absorbs small deviations.
  return static_cast<std::int64_t>(std::round((sp + measuredHeight) / (sp + TranscriptStyle::lineHeight(measurer, size))));
}

std::optional<TranscriptFit> TranscriptFit::fit(const std::string& raw, double width, double size,
                                                platform::TextMeasurer& measurer) {
  std::string cleaned = TranscriptText::trimmed(raw);
  std::replace(cleaned.begin(), cleaned.end(), '\n', ' ');
  // !(width > 40) also rejects a NaN width.
  if (cleaned.empty() || !(width > 40)) return std::nullopt;

  std::vector<std::string> words;
  // Splits on single spaces. Runs of spaces give empty pieces, which are skipped. The loop's last
  // pass starts at the end of the text and adds nothing.
  for (std::size_t start = 0; start <= cleaned.size();) {
    const std::size_t end = std::min(cleaned.find(' ', start), cleaned.size());
    if (end > start) words.push_back(cleaned.substr(start, end - start));
    start = end + 1;
  }
  bool trimmed = false;
  if (words.size() > maxWords) {
    // The oldest words go first, so the newest maxWords are the ones kept.
    words.erase(words.begin(), words.end() - static_cast<std::ptrdiff_t>(maxWords));
    trimmed = true;
  }

  // Dropping words from the front never adds a line, so the first suffix
  // that fits is found by halving instead of by dropping one word at a time.
  const double w = width - 4;
  // Keyed by the index of the first word of a suffix, holding its line count and measured box.
  std::map<std::size_t, std::pair<std::int64_t, platform::Size>> measured;
  auto linesFrom = [&](std::size_t from) {
    auto found = measured.find(from);
    if (found == measured.end()) {
      const platform::Size box = measure(joinWords(words, from), w, size, measurer);
      found = measured.emplace(from, std::pair{lines(box.height, size, measurer), box}).first;
    }
    return found->second.first;
  };
  const std::size_t last = words.size() - 1;
  std::size_t from = 0;
  // Only text that needs four lines or more is cut. If even the last word alone needs four, it
  // stays and is counted as three by the clamp below.
  if (linesFrom(0) >= 4) {
    if (linesFrom(last) >= 4) {
      from = last;
    } else {
      std::size_t low = 1;
      std::size_t high = last;
      // Finds the smallest start whose suffix needs fewer than four lines, relying on a shorter
      // suffix never needing more lines. Example with last 9, where suffixes from 6 on fit: middle
      // 5 fails so low 6; middle 7 fits so high 7; middle 6 fits so high 6. The search stops at 6.
      while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (linesFrom(middle) < 4) {
          high = middle;
        } else {
          low = middle + 1;
        }
      }
      from = low;
    }
  }
  trimmed = trimmed || from > 0;

  TranscriptFit result;
  result.text = joinWords(words, from);
  const std::int64_t count = linesFrom(from);
  if (count <= 1) {
    // Text on one line is as wide as it is without a width limit.
    const platform::Size box = measured.at(from).second;
    // One line measured at under two line heights already gives the unwrapped width. Otherwise,
    // including a count of 0, the text is measured again with no width limit.
    const double oneLine = count == 1 && box.height < 2 * TranscriptStyle::lineHeight(measurer, size)
                               ? box.width
                               : measure(result.text, std::numeric_limits<double>::infinity(), size, measurer).width;
    // The width is rounded up and padded by 6 points, but never past the available width.
    result.contentWidth = std::min(std::ceil(oneLine) + 6, width);
  } else {
    result.contentWidth = width;
  }
  result.lineCount = std::clamp<std::int64_t>(count, 1, 3);
  result.isTrimmed = trimmed;
  return result;
}

}  // namespace tolvane
