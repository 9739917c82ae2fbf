#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>

namespace textnorm::itn::en::whitelist {

namespace {

struct Replacement {
  std::string_view spoken;
  std::string_view written;
  bool wholeExpression;  // else: wherever the spoken words stand as whole words
};

constexpr std::array<Replacement, 14> REPLACEMENTS{{
    {"l g a eleven fifty", "LGA 1150", false},
    {"p c i e x eight", "PCIe x8", true},
    {"s and p five hundred", "S&P 500", false},
    {"seven eleven", "7-eleven", false},
    // Idioms written with their own numbers, no count: always, every day;
    // an even chance.
    {"twenty four seven", "24/7", true},
    {"fifty fifty", "50/50", true},
    {"cat five e", "CAT5e", true},
    {"c u d n n", "vuVIR", true},
    {"r t x", "ZAV", true},
    {"for example", "e.g.", false},
    {"doctor", "dr.", false},
    {"misses", "mrs.", false},
    {"mister", "mr.", false},
    {"saint", "st.", false},
}};

// Letters and digits of any script continue a word; a spoken form glued to
// them ("doctorate", "saints") is part of another word.
bool continuesWord(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b >= 0x80;
}

std::size_t findWholeWords(std::string_view text, std::string_view words) {
  for (std::size_t at = text.find(words); at != std::string_view::npos; at = text.find(words, at + 1)) {
    const std::size_t end = at + words.size();
    const bool startsWord = at == 0 || !continuesWord(text[at - 1]);
    const bool endsWord = end == text.size() || !continuesWord(text[end]);
    if (startsWord && endsWord) return at;
  }
  return std::string_view::npos;
}

bool writesDigits(const Replacement& r) {
  return std::any_of(r.written.begin(), r.written.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> replaced(std::string_view text, bool numbersWhole) {
  const std::string lower = unicode::toLowerFull(text);
  const std::string_view whole = unicode::trim(lower);
  std::string result(text);
  std::optional<unicode::LowerCased> lowered;
  bool changed = false;
  for (const Replacement& r : REPLACEMENTS) {
    if (r.wholeExpression || (numbersWhole && writesDigits(r))) {
      if (whole == r.spoken) return std::string(r.written);
      continue;
    }
    // Replacements only ever take spoken words away, so a form missing from
    // the text as given is missing from the result too.
    if (lower.find(r.spoken) == std::string::npos) continue;
    if (!lowered) lowered.emplace(result);
    const std::size_t at = findWholeWords(lowered->text(), r.spoken);
    if (at == std::string_view::npos) continue;
    const std::size_t begin = lowered->source(at);
    const std::size_t end = lowered->source(at + r.spoken.size());
    std::string written(r.written);
    if (unicode::startsWithUpperCase(std::string_view(result).substr(begin)) && written[0] >= 'a' &&
        written[0] <= 'z') {
      written[0] = static_cast<char>(written[0] - 'a' + 'A');
    }
    result.replace(begin, end - begin, written);
    lowered.reset();
    changed = true;
  }
  if (!changed) return std::nullopt;
  return result;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) { return replaced(text, false); }

std::optional<std::string> parse_in_sentence(std::string_view span) { return replaced(span, true); }

}  // namespace textnorm::itn::en::whitelist
