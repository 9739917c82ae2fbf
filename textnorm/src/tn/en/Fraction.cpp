#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::en::fraction {

namespace {

// Denominators with a word of their own: singular, plural.
constexpr std::array<std::array<std::string_view, 2>, 3> kOwnWords{{{"half", "halves"},
                                                                    {"third", "thirds"},
                                                                    {"quarter", "quarters"}}};

bool hasOrdinalSuffix(std::string_view denominator) {
  if (denominator.size() <= 2) return false;
  const std::string suffix = edit::asciiLower(denominator.substr(denominator.size() - 2));
  if (suffix != "st" && suffix != "nd" && suffix != "rd" && suffix != "th") return false;
  return is_ascii_digits(denominator.substr(0, denominator.size() - 2));
}

}  // namespace

std::optional<std::string> parse_simple(std::string_view text, bool mixed) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<std::int64_t> a = parse_integer(unicode::trim(text.substr(0, slash)));
  if (!a) return std::nullopt;
  std::string_view denominator = unicode::trim(text.substr(slash + 1));
  if (hasOrdinalSuffix(denominator)) denominator.remove_suffix(2);
  const std::optional<std::int64_t> b = parse_integer(denominator);
  if (!b) return std::nullopt;
  if (*b == 1) return number_to_words(*a) + " over one";
  if (*a == 1 && *b == 2 && mixed) return std::string("a half");
  // One part takes the singular whatever its sign: "-1/2" is minus one half.
  const bool one = *a == 1 || *a == -1;
  std::string word;
  if (*b >= 2 && *b <= 4) {
    word = kOwnWords[static_cast<std::size_t>(*b - 2)][one ? 0 : 1];
  } else {
    word = ordinal::number_to_ordinal_words(*b);
    if (!one) word += "s";
  }
  return number_to_words(*a) + " " + word;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.find('/') == std::string_view::npos) return std::nullopt;
  const std::string joined = edit::replaceAll(edit::replaceAll(t, " /", "/"), "/ ", "/");
  const std::size_t space = joined.find(' ');
  if (space == std::string::npos) return parse_simple(joined, false);
  const std::string_view view = joined;
  const std::optional<std::int64_t> whole = parse_integer(unicode::trim(view.substr(0, space)));
  if (!whole) return std::nullopt;
  const std::optional<std::string> part = parse_simple(unicode::trim(view.substr(space + 1)), true);
  if (!part) return std::nullopt;
  return number_to_words(*whole) + " and " + *part;
}

}  // namespace textnorm::tn::en::fraction
