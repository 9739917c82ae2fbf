#include "textnorm/src/itn/ja/PassText.h"

#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::ja {

std::size_t runStartBefore(std::u32string_view s, std::size_t end, std::size_t floor) {
  std::size_t start = end;
  while (start > floor && cardinal::isNumeral(s[start - 1])) --start;
  return start;
}

std::size_t runEndAfter(std::u32string_view s, std::size_t start) {
  std::size_t end = start;
  while (end < s.size() && cardinal::isNumeral(s[end])) ++end;
  return end;
}

std::optional<std::string> runDigits(std::u32string_view run) {
  if (run.empty()) return std::nullopt;
  const std::optional<std::int64_t> value = cardinal::kanji_to_number(unicode::toUtf8(run));
  if (!value) return std::nullopt;
  return std::to_string(*value);
}

void appendAscii(std::u32string& out, std::string_view digits) {
  for (char c : digits) out += static_cast<char32_t>(static_cast<unsigned char>(c));
}

std::u32string convertBefore(std::u32string_view s, std::u32string_view word, std::u32string_view unlessFollowedBy) {
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t at = s.find(word); at != std::u32string_view::npos; at = s.find(word, at + word.size())) {
    if (!unlessFollowedBy.empty() && s.substr(at + word.size()).starts_with(unlessFollowedBy)) continue;
    const std::size_t start = runStartBefore(s, at, copied);
    const std::optional<std::string> digits = runDigits(s.substr(start, at - start));
    if (!digits) continue;
    out += s.substr(copied, start - copied);
    appendAscii(out, *digits);
    copied = at;
  }
  out += s.substr(copied);
  return out;
}

std::u32string convertAfter(std::u32string_view s, std::u32string_view word) {
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t at = s.find(word); at != std::u32string_view::npos; at = s.find(word, at + word.size())) {
    const std::size_t start = at + word.size();
    const std::size_t end = runEndAfter(s, start);
    const std::optional<std::string> digits = runDigits(s.substr(start, end - start));
    if (!digits) continue;
    out += s.substr(copied, start - copied);
    appendAscii(out, *digits);
    copied = end;
  }
  out += s.substr(copied);
  return out;
}

}  // namespace textnorm::itn::ja
