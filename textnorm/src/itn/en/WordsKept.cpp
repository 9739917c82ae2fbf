#include "textnorm/src/itn/en/WordsKept.h"

#include "textnorm/src/itn/en/SpanEvidence.h"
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

// Words before "one" that show it counts: verbs of having and getting,
// words of quantity, nouns that number things ("page one"), arithmetic.
// Elsewhere "one" is as often the pronoun or the article of an idiom ("one
// by one", "at one point", "one day we will").
constexpr std::string_view kCountingOne[]{
    "have",    "has",      "had",      "need",    "needs",   "needed",  "want",    "wants",   "buy",
    "bought",  "order",    "ordered",  "get",     "got",     "take",    "took",    "add",     "exactly",
    "approximately", "nearly", "almost", "than",  "least",   "number",  "page",
    "chapter", "level",    "step",     "version", "room",    "gate",    "platform", "channel", "track",
    "episode", "season",   "part",     "volume",  "grade",   "row",     "seat",    "floor",   "minus",
    "plus",    "times",    "equals",   "pick",    "lesson",  "question", "item",   "exercise", "unit",
    "equation", "figure",  "table",    "appendix", "phase",  "stage",   "round",   "act",     "scene",
    "verse",   "rule",     "breakpoint", "=",     ">",       "<"};

// Words between two numbers of a list or a ratio ("one or two", "one in
// ten").
constexpr std::string_view kBetweenNumbers[]{"and", "or", "to", "through", "in", "out"};

// Words before a lone ordinal that make it rank a thing: articles,
// possessives, determiners.
constexpr std::string_view kBeforeRank[]{"the", "a",    "an",   "my",    "your",  "his",  "her",  "its",   "our",
                                         "their", "every", "each", "this", "that", "these", "those", "whose"};

// Nouns after a lone ordinal that it ranks ("second place", "first
// prize"); elsewhere "second" and "first" are as often words of idioms
// ("on second thought", "second to none", "at first").
constexpr std::string_view kRankedNouns[]{
    "place",   "floor",    "grade",   "round",   "prize",    "base",   "class",  "century", "edition",
    "anniversary", "birthday", "street", "avenue", "gear", "period", "inning", "term",    "semester",
    "year",    "day",      "week",    "month",   "time",     "row",    "seat",   "line",    "level",
    "stage",   "draft",    "try",     "attempt", "quarter",  "half",   "lap",    "game",    "match",
    "chapter", "page",     "person",  "amendment", "degree", "cousin", "generation", "lady", "violin"};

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
bool continuesNumber(const std::string& word) { return evidence::is_number_word(word); }

bool isCountWord(const std::string& word) {
  return word != "one" && word != "and" && cardinal::words_to_number(word).has_value();
}

// Whether a unit follows the "one" at `i`: "one dollar", "one kilogram",
// "one minute".
bool countsAUnit(std::span<const std::string> lower, std::size_t i) {
  if (i + 1 >= lower.size()) return false;
  const std::string withUnit = "one " + lower[i + 1];
  return money::parse(withUnit) || measure::parse(withUnit) || lower[i + 1] == "minute";
}

// Whether the lone "one" at `i` counts: a word before it that counts, a
// number beside it in a list or a range ("one or two", "one, two and
// three", "one to five", "one in ten"), or a list of counted things it ends
// ("two pears and one banana"). Another number elsewhere in the sentence is
// no evidence: "in thirteen states ... is but one for each" keeps its word.
bool oneCounts(std::span<const std::string> lower, std::size_t i) {
  const std::string none;
  const std::string& before = i > 0 ? lower[i - 1] : none;
  if (isOneOf(kCountingOne, before)) return true;
  // "(1)", "[1]": the number of an item in a list, a note.
  const std::string_view closing = before == "(" ? ")" : before == "[" ? "]" : "";
  if (!closing.empty() && i + 1 < lower.size() && lower[i + 1] == closing) return true;
  // "one or two", "one in ten", "one out of ten".
  const std::size_t afterJoin = i + 2 < lower.size() && lower[i + 1] == "out" && lower[i + 2] == "of" ? i + 3 : i + 2;
  if (afterJoin < lower.size() && isOneOf(kBetweenNumbers, lower[i + 1]) && continuesNumber(lower[afterJoin])) {
    return true;
  }
  if (i + 2 < lower.size() && lower[i + 1] == "," && isCountWord(lower[i + 2])) return true;
  if (i >= 2 && isOneOf(kBetweenNumbers, before) && continuesNumber(lower[i - 2])) return true;
  // "two pears and one banana": a count, its noun, and this one joined to
  // it. A comma is no such join: "in nineteen seventy eight, one juror".
  return i >= 3 && (before == "and" || before == "or") && isCountWord(lower[i - 3]);
}

// Words after "the first" that show it ranks no thing named after it: "one
// of the first", "the first to arrive", "Henry the eighth".
constexpr std::string_view kAfterUnnamedRank[]{"to", "and", "or", "but", "is", "was", "are", "were", "will",
                                               "would", "can", "could", "should", "who", "that", "which", "in"};

// Whether the lone ordinal word at `i` (not the end of "twenty first")
// ranks a thing: a ranked noun after it, a month before it (a day), or a
// determiner before it and a word after it that can be the thing ranked
// ("the second time"; "the first and second place" ranks as well).
bool ordinalRanks(std::span<const std::string> lower, std::size_t i) {
  const std::string none;
  const std::string& before = i > 0 ? lower[i - 1] : none;
  const std::string& after = i + 1 < lower.size() ? lower[i + 1] : none;
  if (isOneOf(kRankedNouns, after) || date::find_month(before).has_value()) return true;
  if (!isOneOf(kBeforeRank, before) || after.empty() || !isWord(after)) return false;
  if ((after == "and" || after == "or") && i + 2 < lower.size() && isOrdinalWord(lower[i + 2])) return true;
  return !isOneOf(kAfterUnnamedRank, after);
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
      // "that one", "no one", "one of them", "one another"; a lone "one"
      // that nothing shows to count. A unit after it counts it whatever
      // stands before ("only one dollar").
      // "two oh one": "oh" after a number is its zero, and "one" a digit.
      const bool afterZero = (before == "oh" || before == "o") && i >= 2 && continuesNumber(lower[i - 2]);
      if ((!before.empty() && isNumberWord(before)) || afterZero || countsAUnit(lower, i)) continue;
      kept[i] = isOneOf(kBeforePronounOne, before) ||
                ((after == "of" || after == "another") && (before.empty() || !isNumberWord(before))) ||
                !oneCounts(lower, i);
    } else if (isOrdinalWord(word)) {
      // "on second thought", "at first": a lone ordinal that ranks nothing.
      const bool partOfNumber = !before.empty() && (isNumberWord(before) || before == "and");
      if (!partOfNumber && !continuesNumber(after)) kept[i] = !ordinalRanks(lower, i);
    }
  }
  return kept;
}

}  // namespace textnorm::itn::en
