#include "textnorm/src/tn/AddressSpelling.h"

#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <vector>

namespace textnorm::tn {

namespace {

std::string_view symbol_word(char c, const AddressWords& words) {
  switch (c) {
    case ':': return words.colon;
    case '_': return words.underscore;
    case '~': return words.tilde;
    case '-': return words.hyphen;
    case '/': return words.slash;
    // An empty view marks an unspoken character; the caller tests for emptiness.
    default: return {};
  }
}

std::string spoken_scheme(bool secure, const AddressWords& words) {
  std::string out = secure ? "h t t p s " : "h t t p ";
  out.append(words.colon).append(" ").append(words.slash).append(" ").append(words.slash);
  return out;
}

}  // namespace

std::string spell_address_label(std::string_view label, const AddressWords& words) {
  std::string out;
  const auto add = [&out](std::string_view word) {
    // Words are separated by one space, with none before the first.
    if (!out.empty()) out += ' ';
    out += word;
  };
  for (char c : label) {
    if (c >= 'a' && c <= 'z') {
      add(std::string_view(&c, 1));
    } else if (c >= 'A' && c <= 'Z') {
      const char lower = static_cast<char>(c - 'A' + 'a');
      add(std::string_view(&lower, 1));
    } else if (c >= '0' && c <= '9') {
      // c - '0' is 0 to 9 here, so the digit's own word is picked: '7' takes words.digits[7].
      add(words.digits[static_cast<std::size_t>(c - '0')]);
    } else if (const std::string_view word = symbol_word(c, words); !word.empty()) {
      add(word);
    }
  }
  return out;
}

std::string spell_address_domain(std::string_view text, const AddressWords& words) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    // When no dot is left, the length passed is npos, so the last label runs to the end. The dot
    // word is appended with no space added around it: "ab.c" gives "a b", the dot word, then "c".
    out += spell_address_label(text.substr(start, dot == std::string_view::npos ? dot : dot - start), words);
    if (dot == std::string_view::npos) return out;
    out += words.dot;
    start = dot + 1;
  }
}

std::optional<std::string> read_address(std::string_view text, const AddressWords& words) {
  const std::string_view t = unicode::trim(text);
  const bool spaced =
      t.find_first_of(" \t\n\r\f\v") != std::string_view::npos || t.find("\xC2\xA0") != std::string_view::npos;
  if (t.empty() || spaced) return std::nullopt;
  if (const std::size_t at = t.find('@'); at != std::string_view::npos) {
    const std::string_view local = t.substr(0, at);
    const std::string_view domain = t.substr(at + 1);
    if (local.empty() || domain.empty()) return std::nullopt;
    return spell_address_domain(local, words) + std::string(words.at) + spell_address_domain(domain, words);
  }
  const std::string lower = edit::asciiLower(t.substr(0, std::min<std::size_t>(t.size(), 8)));
  for (const bool secure : {true, false}) {
    const std::string_view prefix = secure ? "https://" : "http://";
    if (!std::string_view(lower).starts_with(prefix)) continue;
    std::string out = spoken_scheme(secure, words);
    const std::string_view rest = t.substr(prefix.size());
    if (!rest.empty()) out += " " + spell_address_domain(rest, words);
    return out;
  }
  if (std::string_view(lower).starts_with("www.")) return spell_address_domain(t, words);
  return std::nullopt;
}

}  // namespace textnorm::tn
