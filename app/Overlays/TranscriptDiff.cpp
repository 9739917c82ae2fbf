/*
 * Compares fitted drafts in user-perceived characters. retainedPrefix finds the longest head of
 * the new text that appears somewhere in the old one. countDiff turns that into counts of added
 * and changed words and an offset for the correction pulse. The last two helpers pace the
 * typewriter and find word starts. Two characters are equal when their NFC forms match, either as
 * written or lower-cased.
 */
#include "app/Overlays/TranscriptDiff.h"

#include "app/Overlays/TranscriptText.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <vector>

namespace tolvane::TranscriptDiff {
namespace {

// Each character in its composed form, as written and lower-cased: a
// character equals another when it looks the same, however it was composed.
struct Forms {
  std::vector<std::string> exact;
  std::vector<std::string> lower;
};

Forms forms(const std::vector<std::string_view>& characters) {
  // If ICU cannot provide the NFC normaliser, each character falls back to its own UTF-8 bytes.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  auto composed = [&](const icu::UnicodeString& c) {
    std::string utf8;
    UErrorCode error = U_ZERO_ERROR;
    if (nfc != nullptr && U_SUCCESS(status)) {
      const icu::UnicodeString normal = nfc->normalize(c, error);
      if (U_SUCCESS(error)) return normal.toUTF8String(utf8);
    }
    return c.toUTF8String(utf8);
  };
  Forms result;
  for (const auto c : characters) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(c.data(), static_cast<int32_t>(c.size())));
    result.exact.push_back(composed(unicode));
    // toLower rewrites unicode in place, so the exact form must be taken first, as it is on the
    // line above.
    result.lower.push_back(composed(unicode.toLower()));
  }
  return result;
}

std::string_view drop(std::string_view text, std::size_t characters) {
  const auto clusters = TranscriptText::characters(text);
  // Dropping as many characters as the text holds, or more, gives an empty view. Otherwise the cut
  // falls on the byte where that cluster starts, which relies on the clusters being views into
  // text itself.
  if (characters >= clusters.size()) return {};
  return text.substr(static_cast<std::size_t>(clusters[characters].data() - text.data()));
}

}  // namespace

Retained retainedPrefix(std::string_view displayed, std::string_view target) {
  const auto d = TranscriptText::characters(displayed);
  const auto t = TranscriptText::characters(target);
  if (d.empty() || t.empty()) return {};
  const Forms df = forms(d);
  const Forms tf = forms(t);
  // Counts how many characters of target, from its start, match displayed from index i onward,
  // each one exactly or case-insensitively.
  auto match = [&](std::size_t i) {
    std::size_t k = 0;
    while (i + k < d.size() && k < t.size() &&
           (df.exact[i + k] == tf.exact[k] || df.lower[i + k] == tf.lower[k])) {
      ++k;
    }
    return k;
  };
  std::size_t best = match(0);
  std::size_t offset = 0;
  // Offsets are tried left to right, and only a strictly longer match replaces the best one. The
  // scan stops once the whole target has matched. Example: displayed "so the cat" and target "the
  // dog" give best 4 ("the ") at offset 3.
  for (std::size_t i = 1; i < d.size() && best < t.size(); ++i) {
    const std::size_t length = match(i);
    if (length > best) {
      best = length;
      offset = i;
    }
  }
  // The kept text is cut from target, so it carries the new text's letter case.
  return {TranscriptText::joined(t, 0, best), static_cast<std::int64_t>(offset)};
}

WordChange countDiff(std::string_view previous, std::string_view target) {
  const Retained retained = retainedPrefix(previous, target);
  const auto kept = TranscriptText::characters(retained.text).size();
  const auto trimmed = static_cast<std::size_t>(retained.trimmed);
  WordChange change;
  // tail counts the words of previous after the retained run. Only when that tail is non-empty are
  // the words before the run counted as changed too. In the example above, "cat" and "so " are
  // counted, and the words of "dog" are counted as added.
  const auto tail = static_cast<std::int64_t>(TranscriptText::wordCount(drop(previous, trimmed + kept)));
  const auto previousClusters = TranscriptText::characters(previous);
  change.changed = tail + (tail > 0 ? static_cast<std::int64_t>(TranscriptText::wordCount(
                                          TranscriptText::joined(previousClusters, 0, trimmed)))
                                    : 0);
  change.added = static_cast<std::int64_t>(TranscriptText::wordCount(drop(target, kept)));
  // pulseFrom is a character offset into target: the end of the retained run, where the new tail
  // starts.
  if (change.changed >= 1) change.pulseFrom = static_cast<std::int64_t>(kept);
  return change;
}

// Example: 40 left gives (40+15)/16 = 3, and 1 left gives 1. Even 0 left gives 1.
std::size_t revealStep(std::size_t remaining) { return std::max<std::size_t>(1, (remaining + 15) / 16); }

std::size_t wordStart(std::string_view text, std::int64_t offset) {
  const auto t = TranscriptText::characters(text);
  // A negative offset clamps to 0 and a past-the-end offset clamps to the length. The loop then
  // walks back until the character before i is whitespace or i reaches 0.
  auto i = static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(t.size())));
  while (i >= 1 && !TranscriptText::isWhitespace(t[i - 1])) --i;
  return i;
}

}  // namespace tolvane::TranscriptDiff
