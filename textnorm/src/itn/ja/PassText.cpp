#include "textnorm/src/itn/ja/PassText.h"

#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::ja {

std::size_t run_start_before(std::u32string_view s, std::size_t end, std::size_t floor) {
  std::size_t start = end;
  while (start > floor && cardinal::is_numeral(s[start - 1])) --start;
  return start;
}

std::size_t run_end_after(std::u32string_view s, std::size_t start) {
  std::size_t end = start;
  while (end < s.size() && cardinal::is_numeral(s[end])) ++end;
  return end;
}

std::optional<std::string> run_digits(std::u32string_view run) {
  if (run.empty()) return std::nullopt;
  const std::optional<std::int64_t> value = cardinal::kanji_to_number(unicode::toUtf8(run));
  if (!value) return std::nullopt;
  return std::to_string(*value);
}

void append_ascii(std::u32string& out, std::string_view digits) {
  for (char c : digits) out += static_cast<char32_t>(static_cast<unsigned char>(c));
}

std::u32string convert_before(std::u32string_view s, std::u32string_view word, std::u32string_view unless_followed_by) {
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t at = s.find(word); at != std::u32string_view::npos; at = s.find(word, at + word.size())) {
    if (!unless_followed_by.empty() && s.substr(at + word.size()).starts_with(unless_followed_by)) continue;
    const std::size_t start = run_start_before(s, at, copied);
    const std::optional<std::string> digits = run_digits(s.substr(start, at - start));
    if (!digits) continue;
    out += s.substr(copied, start - copied);
    append_ascii(out, *digits);
    copied = at;
  }
  out += s.substr(copied);
  return out;
}

std::u32string convert_after(std::u32string_view s, std::u32string_view word) {
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t at = s.find(word); at != std::u32string_view::npos; at = s.find(word, at + word.size())) {
    const std::size_t start = at + word.size();
    const std::size_t end = run_end_after(s, start);
    const std::optional<std::string> digits = run_digits(s.substr(start, end - start));
    if (!digits) continue;
    out += s.substr(copied, start - copied);
    append_ascii(out, *digits);
    copied = end;
  }
  out += s.substr(copied);
  return out;
}

}  // namespace textnorm::itn::ja
