/*
 * Rewrites the run of numeral code points just before or just after each occurrence of a word.
 * convertBefore and convertAfter find the run with runStartBefore or runEndAfter and hand it to
 * the language's write callback. The UTF-8 result is spliced in through appendText. `copied` marks
 * how far the input has been written to `out`, so every character is copied once, in order.
 */
#include "textnorm/src/itn/NumeralRuns.h"

#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn {

std::size_t runStartBefore(std::u32string_view s, std::size_t end, IsNumeral isNumeral, std::size_t floor) {
  std::size_t start = end;
  while (start > floor && isNumeral(s[start - 1])) --start;
  return start;
}

std::size_t runEndAfter(std::u32string_view s, std::size_t start, IsNumeral isNumeral) {
  std::size_t end = start;
  while (end < s.size() && isNumeral(s[end])) ++end;
  return end;
}

void appendText(std::u32string& out, std::string_view text) { out += unicode::toCodePoints(text); }

std::u32string convertBefore(std::u32string_view s, std::u32string_view word, IsNumeral isNumeral, WriteRun write,
                             std::u32string_view unlessFollowedBy) {
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t at = s.find(word); at != std::u32string_view::npos; at = s.find(word, at + word.size())) {
    // An occurrence followed by `unlessFollowedBy` is skipped, and its run stays as said.
    if (!unlessFollowedBy.empty() && s.substr(at + word.size()).starts_with(unlessFollowedBy)) continue;
    // The floor at `copied` keeps the run from reaching back into text already written to `out`.
    const std::size_t start = runStartBefore(s, at, isNumeral, copied);
    if (start == at) continue;
    const std::optional<std::string> written = write(s.substr(start, at - start));
    // A run that does not read leaves `copied` where it was, so the run is later copied unchanged
    // with the text around it.
    if (!written) continue;
    out += s.substr(copied, start - copied);
    appendText(out, *written);
    // Setting `copied` to `at`, not past the word, leaves the word itself to be copied with the
    // next stretch.
    copied = at;
  }
  out += s.substr(copied);
  return out;
}

std::u32string convertAfter(std::u32string_view s, std::u32string_view word, IsNumeral isNumeral, WriteRun write) {
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t at = s.find(word); at != std::u32string_view::npos; at = s.find(word, at + word.size())) {
    const std::size_t start = at + word.size();
    const std::size_t end = runEndAfter(s, start, isNumeral);
    if (start == end) continue;
    const std::optional<std::string> written = write(s.substr(start, end - start));
    if (!written) continue;
    out += s.substr(copied, start - copied);
    appendText(out, *written);
    copied = end;
  }
  out += s.substr(copied);
  return out;
}

}  // namespace textnorm::itn
