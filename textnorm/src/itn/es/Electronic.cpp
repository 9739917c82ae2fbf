/*
 * Turns spoken email addresses and URLs into written ones. The text must contain "arroba", or at
 * least two hits for "punto", "barra" and "dos puntos", and it must have three or more words. The
 * words are then read left to right. The longest symbol or letter name that fits gives its
 * character, a lone a–z letter is kept, a digit word gives its digit, and any other word is
 * copied. Everything is joined with no spaces.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <vector>

namespace textnorm::itn::es::electronic {

namespace {

// Spoken names of symbols and letters, one or more whole words each.
struct Name {
  // The spoken words, which must appear consecutively and in this order.
  std::vector<std::string_view> words;
  std::string_view written;
};

// "de" on its own gives "d". But "signo de interrogación" wins when matching starts at "signo",
// because longer names are preferred.
const std::vector<Name>& NAMES() {
  static const std::vector<Name> table{
      {{"arroba"}, "@"},        {{"punto"}, "."},
      {{"barra"}, "/"},         {{"dos", "puntos"}, ":"},
      {{"guion"}, "-"},         {{"guión"}, "-"},
      {{"signo", "de", "interrogación"}, "?"},
      {{"signo", "igual"}, "="},
      {{"ce"}, "c"},            {{"de"}, "d"},       {{"ge"}, "g"},       {{"ka"}, "k"},
      {{"pe"}, "p"},            {{"cu"}, "q"},       {{"te"}, "t"},       {{"ye"}, "y"},
      {{"efe"}, "f"},           {{"ele"}, "l"},      {{"eme"}, "m"},      {{"ene"}, "n"},
      {{"ere"}, "r"},           {{"ese"}, "s"},      {{"jota"}, "j"},     {{"zeta"}, "z"},
      {{"hache"}, "h"},         {{"equis"}, "x"},    {{"doble", "ve"}, "w"},
      {{"i", "griega"}, "y"},
  };
  return table;
}

// Counts non-overlapping substring hits, with no word boundaries. So "dos puntos" alone scores one
// for itself and one for "punto", a total of 2, which passes the gate in parse.
std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The name that starts at words[i], longest first among those that fit.
const Name* nameAt(const std::vector<std::string_view>& words, std::size_t i) {
  const Name* best = nullptr;
  for (const Name& name : NAMES()) {
    if (i + name.words.size() > words.size()) continue;
    bool fits = true;
    for (std::size_t k = 0; k < name.words.size() && fits; ++k) fits = words[i + k] == name.words[k];
    // The strict comparison means that, of two names of equal length, the earlier table entry is
    // kept.
    if (fits && (best == nullptr || name.words.size() > best->words.size())) best = &name;
  }
  return best;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string t = lowerTrimmed(text);
  if (t.find("arroba") == std::string::npos) {
    if (count(t, "punto") + count(t, "barra") + count(t, "dos puntos") < 2) return std::nullopt;
  }
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(t);
  // Texts of fewer than three words are refused, even when they contain "arroba".
  if (words.size() < 3) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < words.size();) {
    // Names are checked before digit words, so "dos puntos" gives ":" while a lone "dos" is passed
    // to word_to_digit.
    if (const Name* name = nameAt(words, i)) {
      out += name->written;
      i += name->words.size();
      continue;
    }
    const std::string_view word = words[i++];
    // A one-character word outside a–z is dropped.
    if (word.size() == 1) {
      if (word[0] >= 'a' && word[0] <= 'z') out += word;
    } else if (const std::optional<int> digit = cardinal::word_to_digit(word)) {
      out += static_cast<char>('0' + *digit);
    } else {
      out += word;
    }
  }
  // Output equal to the input means nothing was converted, so it counts as no match.
  if (out.empty() || out == t) return std::nullopt;
  return out;
}

}  // namespace textnorm::itn::es::electronic
