#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::itn::fr::electronic {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

constexpr std::array<Entry, 16> kAddressWords{{
    {"zero", "0"},  {"zéro", "0"},   {"un", "1"},    {"une", "1"},    {"deux", "2"},       {"trois", "3"},
    {"quatre", "4"}, {"cinq", "5"},  {"six", "6"},   {"sept", "7"},   {"huit", "8"},       {"neuf", "9"},
    {"point", "."}, {"tiret", "-"},  {"sous-tiret", "_"}, {"underscore", "_"},
}};

}  // namespace

std::string convert_email_part(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The three-word form is checked before single words; otherwise "tiret" would give "-" and "du
    // bas" would stay as text.
    if (i + 2 < words.size() && words[i] == "tiret" && words[i + 1] == "du" && words[i + 2] == "bas") {
      out += '_';
      i += 2;
      continue;
    }
    std::string_view written = words[i];
    for (const auto& [spoken, mark] : kAddressWords) {
      if (words[i] == spoken) written = mark;
    }
    out += written;
  }
  return out;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  std::size_t at = t.find(" arobase ");
  // The width covers the separator with both of its blanks, so the domain starts right after it.
  std::size_t width = 9;
  if (at == std::string::npos) {
    at = t.find(" at ");
    width = 4;
  }
  if (at == std::string::npos) return std::nullopt;
  const std::string local = convert_email_part(unicode::trim(std::string_view(t).substr(0, at)));
  const std::string domain = convert_email_part(unicode::trim(std::string_view(t).substr(at + width)));
  // An address needs something on both sides of the separator.
  if (local.empty() || domain.empty()) return std::nullopt;
  return local + "@" + domain;
}

}  // namespace textnorm::itn::fr::electronic
