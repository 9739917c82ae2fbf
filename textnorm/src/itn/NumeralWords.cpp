#include "textnorm/src/itn/NumeralWords.h"

#include "textnorm/src/unicode/Utf8.h"

#include <algorithm>
#include <utility>

namespace textnorm::itn {

namespace {

// A hidden numeral is moved into the second supplementary private-use
// plane, which no pass reads as a numeral and every pass copies; all the
// numerals lie in the basic plane, so the move is undone exactly.
constexpr char32_t kHiddenPlane = 0x100000;

bool isHidden(char32_t c) { return c >= kHiddenPlane; }

// The non-empty lines of `lines`, each as code points, into `set`; the
// length of the longest.
std::size_t readLines(std::string_view lines, std::unordered_set<std::u32string>& set) {
  std::size_t longest = 0;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    std::u32string word = unicode::toCodePoints(lines.substr(start, end - start));
    longest = std::max(longest, word.size());
    if (!word.empty()) set.insert(std::move(word));
    start = end + 1;
  }
  return longest;
}

}  // namespace

NumeralWords::NumeralWords(std::string_view lines, IsNumeral isNumeral, std::string_view counterLines,
                           NumberCues cues)
    : isNumeral_(isNumeral), cues_(std::move(cues)) {
  longest_ = readLines(lines, words_);
  longestCounter_ = readLines(counterLines, counters_);
}

bool NumeralWords::counterBeyond(std::u32string_view text, std::size_t at, std::size_t wordEnd) const {
  for (std::size_t length = wordEnd - at + 1; length <= longestCounter_ && at + length <= text.size(); ++length) {
    if (counters_.count(std::u32string(text.substr(at, length))) > 0) return true;
  }
  return false;
}

bool NumeralWords::numberAround(std::u32string_view text, std::size_t from, std::size_t to, std::size_t start,
                                std::size_t end) const {
  const auto isIn = [](std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; };
  const auto startsWithAny = [&](std::size_t at, const std::vector<std::u32string_view>& followers) {
    return std::any_of(followers.begin(), followers.end(),
                       [&](std::u32string_view follower) { return text.substr(at).starts_with(follower); });
  };
  const auto numeralOrDigit = [&](char32_t c) { return isNumeral_(c) || (c >= U'0' && c <= U'9'); };
  // -1 for a run that does not read.
  const std::int64_t value = cues_.value ? cues_.value(text.substr(start, end - start)).value_or(-1) : -1;

  if (from >= 1 && isIn(cues_.ordinalMark, text[from - 1])) return true;
  if (to > end && to < text.size() && isIn(cues_.ordinalSuffix, text[to])) return true;
  if (from >= 2 && (isIn(cues_.hourMarks, text[from - 1]) || isIn(cues_.calendarMarks, text[from - 1])) &&
      numeralOrDigit(text[from - 2])) {
    return true;
  }
  if (end >= text.size()) return false;
  if (isIn(cues_.monthMark, text[end]) && value >= 1 && value <= 12) return true;
  // A mark right after the run, and what follows the mark, whatever word
  // holds them (一時 and 一時に alike).
  const std::size_t after = end + 1;
  if (isIn(cues_.hourMarks, text[end]) && value >= 0 && value <= 24) {
    if (std::any_of(cues_.timesOfDay.begin(), cues_.timesOfDay.end(),
                    [&](std::u32string_view time) { return text.substr(0, start).ends_with(time); })) {
      return true;
    }
    if (startsWithAny(after, cues_.hourFollowers)) return true;
    // Minutes after the hour, unless the numeral and its mark are said
    // twice (一点一点).
    const std::u32string_view numeralAndMark = text.substr(start, after - start);
    if (after < text.size() && isNumeral_(text[after]) && !text.substr(after).starts_with(numeralAndMark)) {
      return true;
    }
  }
  return isIn(cues_.minuteMarks, text[end]) && startsWithAny(after, cues_.durationFollowers);
}

bool NumeralWords::insideWord(std::u32string_view text, std::size_t start, std::size_t end) const {
  const std::size_t length = end - start;
  if (length > longest_) return false;
  const std::size_t first = start + length >= longest_ ? start + length - longest_ : 0;
  for (std::size_t from = first; from <= start; ++from) {
    const std::size_t last = std::min(text.size(), from + longest_);
    for (std::size_t to = end; to <= last; ++to) {
      const bool holds = from < start || to > end || contains(text.substr(start, length));
      if (holds && contains(text.substr(from, to - from)) && !(to > end && counterBeyond(text, end, to)) &&
          !numberAround(text, from, to, start, end)) {
        return true;
      }
    }
  }
  return false;
}

std::u32string NumeralWords::hide(std::u32string_view text, KeptSpans kept) const {
  std::u32string out(text);
  if (kept) {
    for (const auto& [first, second] : kept(text)) {
      for (std::size_t k = first; k < second; ++k) {
        if (isNumeral_(out[k])) out[k] += kHiddenPlane;
      }
    }
  }
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isNumeral_(text[i])) {
      ++i;
      continue;
    }
    const std::size_t end = runEndAfter(text, i, isNumeral_);
    if (insideWord(text, i, end)) {
      for (std::size_t k = i; k < end; ++k) out[k] = text[k] + kHiddenPlane;
    }
    i = end;
  }
  return out;
}

std::string NumeralWords::keepWords(std::string_view text, std::string (*passes)(std::string_view),
                                    KeptSpans kept) const {
  const std::u32string chars = unicode::toCodePoints(text);
  // A text that already holds private-use characters of that plane is left
  // to the passes whole, so none of its characters can change on the way.
  if (std::any_of(chars.begin(), chars.end(), isHidden)) return passes(text);
  std::u32string written = unicode::toCodePoints(passes(unicode::toUtf8(hide(chars, kept))));
  for (char32_t& c : written) {
    if (isHidden(c)) c -= kHiddenPlane;
  }
  return unicode::toUtf8(written);
}

}  // namespace textnorm::itn
