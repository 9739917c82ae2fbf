#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::fr::ordinal {

namespace {

enum class Form { Plain, Feminine, Second, SecondFeminine };

struct Suffix {
  std::string_view text;
  Form form;
  std::size_t min_length;
};

// Tried in order; the first that ends the text is cut off. Only the lone
// "e" is tried on a text of two bytes.
constexpr std::array<Suffix, 8> kSuffixes{{
    {"ere", Form::Feminine, 3},
    {"re", Form::Feminine, 3},
    {"ieme", Form::Plain, 4},
    {"eme", Form::Plain, 3},
    {"er", Form::Plain, 3},
    {"nd", Form::Second, 3},
    {"nde", Form::SecondFeminine, 3},
    {"e", Form::Plain, 1},
}};

std::string ordinal_from_cardinal(std::string words) {
  if (ends_with(words, "cinq")) return words.substr(0, words.size() - 4) + "cinquieme";
  if (ends_with(words, "neuf")) return words.substr(0, words.size() - 4) + "neuvieme";
  if (ends_with(words, "e")) words.pop_back();
  return words + "ieme";
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  // Every written ordinal begins with its digits; most spans asked are words.
  if (t.empty() || t.front() < '0' || t.front() > '9') return std::nullopt;
  for (const Suffix& s : kSuffixes) {
    if (t.size() < s.min_length || !ends_with(t, s.text)) continue;
    const std::optional<std::int64_t> value = read_plain_digits(t.substr(0, t.size() - s.text.size()));
    if (!value || *value == 0) return std::nullopt;
    if (*value == 1) {
      return std::string(s.form == Form::Feminine || s.form == Form::SecondFeminine ? "premiere" : "premier");
    }
    if (*value == 2 && s.form == Form::Second) return std::string("second");
    if (*value == 2 && s.form == Form::SecondFeminine) return std::string("seconde");
    return ordinal_from_cardinal(number_to_words(*value));
  }
  return std::nullopt;
}

}  // namespace textnorm::tn::fr::ordinal
