#include "textnorm/src/tn/AsciiDigits.h"

namespace textnorm::tn {

namespace {

// The ASCII twin of the three-byte character at `at`, or 0.
char ascii_twin(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  const auto second = static_cast<unsigned char>(text[at + 1]);
  const auto last = static_cast<unsigned char>(text[at + 2]);
  // U+0966 to U+096F.
  if (lead == 0xE0 && second == 0xA5 && last >= 0xA6 && last <= 0xAF) return static_cast<char>('0' + (last - 0xA6));
  if (lead != 0xEF || second != 0xBC) return 0;
  // U+FF10 to U+FF19, and U+FF05, U+FF0C to U+FF0F, U+FF1A (％ ， － ． ／ ：).
  if (last >= 0x90 && last <= 0x99) return static_cast<char>('0' + (last - 0x90));
  switch (last) {
    case 0x85: return '%';
    case 0x8C: return ',';
    case 0x8D: return '-';
    case 0x8E: return '.';
    case 0x8F: return '/';
    case 0x9A: return ':';
    default: return 0;
  }
}

}  // namespace

std::string with_ascii_digits(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const char twin = ascii_twin(text, i)) {
      out += twin;
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool has_other_forms(std::string_view text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    // Every such form begins with one of these two bytes.
    const auto lead = static_cast<unsigned char>(text[i]);
    if ((lead == 0xE0 || lead == 0xEF) && ascii_twin(text, i) != 0) return true;
  }
  return false;
}

}  // namespace textnorm::tn
