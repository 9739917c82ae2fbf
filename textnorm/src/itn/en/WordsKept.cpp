#include "textnorm/src/itn/en/WordsKept.h"

#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"

#include <algorithm>
#include <string_view>

namespace textnorm::itn::en {

namespace {

// Words before "second" that count it as a length of time ("just a second",
// "every second counts"): an ordinal after them is followed by the noun it
// ranks ("a second chance", "every second day").
constexpr std::string_view kCountingSecond[]{"a", "every", "each", "per"};

// Words after "a second" that show the unit of time: the end of a clause, a
// preposition or conjunction, a pronoun, an adverb, a verb it is the subject
// of. A noun after it is ranked by the ordinal.
constexpr std::string_view kAfterTimeUnit[]{
    "ago",    "later",   "earlier", "longer", "more",   "or",    "and",     "to",    "for",     "before", "after",
    "then",   "now",     "please",  "there",  "here",   "too",   "of",      "in",    "on",      "at",     "with",
    "without", "while",  "when",    "until",  "till",   "so",    "but",     "because", "if",    "as",     "that",
    "i",      "you",     "he",      "she",    "it",     "we",    "they",    "let",   "ok",      "okay",   "just",
    "only",   "yet",     "the",     "this",   "my",     "your",  "is",      "was",   "will",    "counts", "matters",
    "passed", "passes",  "went",    "goes",   "lasted", "felt",  "feels",   "seemed", "seems",  "left",   "sooner"};

// Words before "one" that make it a pronoun for a thing ("that one", "the
// big one", "no one"), beside the ordinals ("the second one").
constexpr std::string_view kBeforePronounOne[]{
    "the",   "this",  "that",  "which", "each",   "every", "no",    "any",  "another", "other", "last",
    "next",  "same",  "only",  "right", "wrong",  "big",   "small", "little", "new",   "old",   "good",
    "bad",   "best",  "better", "red",  "blue",   "green", "black", "white", "whole", "young", "lucky"};

template <std::size_t N>
bool isOneOf(const std::string_view (&list)[N], std::string_view word) {
  return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

bool isWord(std::string_view token) {
  const auto lead = static_cast<unsigned char>(token.front());
  return lead >= 0x80 || (lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z') || (lead >= '0' && lead <= '9');
}

bool isOrdinalWord(const std::string& word) { return ordinal::value(word).has_value(); }

bool isNumberWord(const std::string& word) {
  return word == "and" || cardinal::words_to_number(word).has_value();
}

// A word that goes on the number "one" begins: "the one hundredth day".
bool continuesNumber(const std::string& word) {
  return !word.empty() && (cardinal::words_to_number(word).has_value() || isOrdinalWord(word));
}

}  // namespace

std::vector<bool> words_kept_as_spoken(std::span<const std::string> tokens) {
  std::vector<std::string> lower;
  lower.reserve(tokens.size());
  for (const std::string& token : tokens) lower.push_back(unicode::toLowerFull(token));
  std::vector<bool> kept(tokens.size(), false);
  const std::string none;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& word = lower[i];
    const std::string& before = i > 0 ? lower[i - 1] : none;
    const std::string& after = i + 1 < tokens.size() ? lower[i + 1] : none;
    if (word == "second" && isOneOf(kCountingSecond, before)) {
      // "per second" is always the unit; after "a" or "every", unless a
      // noun follows.
      kept[i] = before == "per" || after.empty() || !isWord(after) || isOneOf(kAfterTimeUnit, after);
    } else if (word == "one" && i > 0 && isOrdinalWord(before) && !continuesNumber(after)) {
      // "the twenty second one": the ordinal and its number words too.
      std::size_t j = i;
      kept[j] = true;
      kept[--j] = true;
      while (j > 0 && isNumberWord(lower[j - 1])) kept[--j] = true;
    } else if (word == "one" && !continuesNumber(after)) {
      // "that one", "no one", "one of them", "one another".
      kept[i] = isOneOf(kBeforePronounOne, before) ||
                ((after == "of" || after == "another") && (before.empty() || !isNumberWord(before)));
    }
  }
  return kept;
}

}  // namespace textnorm::itn::en
