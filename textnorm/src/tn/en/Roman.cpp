#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/GivenNames.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>

namespace textnorm::tn::en::roman {

using edit::asciiLower;

namespace {

// Words after which a numeral counts things ("Chapter IV", "World War II",
// "Type II") rather than naming a successor ("Henry VIII").
constexpr std::array<std::string_view, 16> kTitleWords{
    "part", "chapter", "article", "class",  "section", "paragraph", "war",     "volume",
    "book", "act",     "scene",   "phase",  "stage",   "level",     "episode", "type"};

// Small-letter words that are also well-formed numerals: written in small
// letters they are the word ("a mix of", "do re mi"), not a number.
constexpr std::array<std::string_view, 17> kNumeralShapedWords{"mix", "mi", "vi", "xi", "di", "li", "ci", "md", "mc",
                                                               "mm",  "ml", "cm", "cl", "cc", "cd", "dc", "xl"};

std::optional<std::int64_t> letterValue(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  switch (c) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return std::nullopt;
  }
}

// Read from the right: a letter smaller than one already seen is subtracted.
// No further form is checked here ("IIII" is 4, "IC" 99).
std::optional<std::int64_t> numeralValue(std::string_view numeral) {
  std::int64_t sum = 0;
  std::int64_t maximum = 0;
  for (auto it = numeral.rbegin(); it != numeral.rend(); ++it) {
    const std::optional<std::int64_t> value = letterValue(*it);
    if (!value) return std::nullopt;
    if (*value < maximum) {
      sum -= *value;
    } else {
      sum += *value;
      maximum = *value;
    }
  }
  return sum;
}

}  // namespace

std::string numeral_letters(std::int64_t value) {
  struct Step {
    std::int64_t value;
    std::string_view letters;
  };
  constexpr std::array<Step, 13> kSteps{{{1000, "M"},
                                         {900, "CM"},
                                         {500, "D"},
                                         {400, "CD"},
                                         {100, "C"},
                                         {90, "XC"},
                                         {50, "L"},
                                         {40, "XL"},
                                         {10, "X"},
                                         {9, "IX"},
                                         {5, "V"},
                                         {4, "IV"},
                                         {1, "I"}}};
  std::string out;
  for (const Step& step : kSteps) {
    for (; value >= step.value; value -= step.value) out += step.letters;
  }
  return out;
}

namespace {

bool allOf(std::string_view text, bool (*test)(char)) { return std::all_of(text.begin(), text.end(), test); }
bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool isSmall(char c) { return c >= 'a' && c <= 'z'; }

// Written the usual way, in capitals or in small letters ("xiv"), and not a
// word of the language ("did" and "Mimi" are not numerals; "mix" is one only
// in capitals).
bool isWellFormed(std::string_view numeral, std::int64_t value) {
  if (value < 1 || value > 3999 || numeral_letters(value) != edit::asciiUpper(numeral)) return false;
  if (allOf(numeral, isCapital)) return true;
  return allOf(numeral, isSmall) &&
         std::find(kNumeralShapedWords.begin(), kNumeralShapedWords.end(), numeral) == kNumeralShapedWords.end();
}

bool isNameWord(std::string_view word) {
  return word.size() > 1 && isCapital(word.front()) && allOf(word.substr(1), isSmall);
}

// Successors of a name are numbered with I, V and X alone ("Louis XVIII");
// "Washington DC" or "Ask MC" name no successor.
bool isRegnalNumeral(std::string_view numeral) {
  return numeral.find_first_not_of("IVXivx") == std::string_view::npos;
}

// A lone capital I, V or X numbers a successor ("Henry V", "Elizabeth I",
// "Charles X"). L, C, D and M after a name are middle initials ("Samuel L",
// "Franklin D"): no successor is numbered that high.
bool isLoneSuccessorLetter(std::string_view numeral) { return numeral == "I" || numeral == "V" || numeral == "X"; }

bool isNamedSuccessor(std::string_view word, std::string_view numeral) {
  return isLoneSuccessorLetter(numeral) && is_given_name(word);
}

// Words that follow the pronoun "I" and never a king's name, which takes a
// verb with "-s" where the pronoun takes its plain form: "Tell Henry I
// think so", "Thank Mary I am fine", and the past tenses of talk ("Tell
// Henry I said so"). A verb that both take ("Elizabeth I ruled", "Henry I
// was") leaves the numeral.
constexpr std::string_view kAfterPronounOnly[]{
    "am",       "think",   "know",   "say",     "want",    "hope",      "will",       "would",      "can",
    "could",    "should",  "must",   "might",   "may",     "shall",     "need",       "love",       "like",
    "guess",    "mean",    "feel",   "believe", "see",     "have",      "do",         "don",        "wish",
    "agree",    "promise", "swear",  "bet",     "wonder",  "suppose",   "remember",   "understand", "appreciate",
    "miss",     "hate",    "owe",    "get",     "go",      "just",      "really",     "also",       "never",
    "always",   "still",   "already", "actually", "said",  "told",      "thought"};

// Words that follow a successor's numeral and never the pronoun "I".
constexpr std::string_view kAfterASuccessorOnly[]{"of", "the"};

// Titles a ruler or a saint is named with ("King John I", "Pope Pius X"):
// after one, any name numbers a successor.
constexpr std::string_view kRegnalTitles[]{
    "king",  "queen",   "pope",     "emperor", "empress",  "tsar",   "czar",  "tzar",     "tsarina",
    "czarina", "kaiser", "prince",  "princess", "duke",    "duchess", "archduke", "saint",
    "st",    "pharaoh", "sultan",   "shah",    "emir",     "caliph"};

// The words that stand before a king's name as well as before a person's
// ("the reign of Elizabeth I", "under Henry I", "William II and Henry I").
// After any other word a name is spoken to or about ("Dear John I",
// "When I saw Peter I cried"), and the "I" after it is the pronoun.
constexpr std::string_view kBeforeAKingsName[]{
    "of",    "by",     "under",  "from",  "after", "before", "to",      "with", "for",  "since", "during",
    "until", "till",   "than",   "like",  "against", "between", "about", "and"};

bool isWord(std::string_view token) {
  return !token.empty() && allOf(token, [](char c) { return isCapital(c) || isSmall(c); });
}

}  // namespace

std::vector<std::string_view> title_words() { return {kTitleWords.begin(), kTitleWords.end()}; }

std::vector<std::string_view> words_after_pronoun_only() {
  return {std::begin(kAfterPronounOnly), std::end(kAfterPronounOnly)};
}

std::vector<std::string_view> words_after_a_successor_only() {
  return {std::begin(kAfterASuccessorOnly), std::end(kAfterASuccessorOnly)};
}

std::vector<std::string_view> regnal_titles() { return {std::begin(kRegnalTitles), std::end(kRegnalTitles)}; }

std::vector<std::string_view> words_before_a_kings_name() {
  return {std::begin(kBeforeAKingsName), std::end(kBeforeAKingsName)};
}

bool is_regnal_title(std::string_view word) { return isWord(word) && edit::isListedInAnyCase(kRegnalTitles, word); }

bool letter_is_no_numeral(std::string_view span, std::string_view preceding, std::string_view following) {
  const std::string_view t = unicode::trim(span);
  const std::size_t space = t.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view name = t.substr(0, space);
  const std::string_view numeral = unicode::trim(t.substr(space + 1));
  if (!isLoneSuccessorLetter(numeral) || !isNameWord(name)) return false;
  const bool titled = is_regnal_title(preceding);
  if (!titled && !is_given_name(name)) return false;
  // A capitalised word after the letter: a middle initial ("John V Smith").
  if (isNameWord(following)) return true;
  if (numeral != "I") return false;
  // The pronoun: "Henry I'm late", "Tell Henry I think so".
  if (following == "'" || edit::isListedInAnyCase(kAfterPronounOnly, following)) return true;
  if (titled || edit::isListedInAnyCase(kBeforeAKingsName, preceding)) return false;
  // A name spoken to or about: "Thanks Peter I got it".
  if (isWord(preceding)) return true;
  // At a sentence's start, a name that is an everyday word as well ("Man I
  // was tired", "Mark I agree") is no king's name unless what follows
  // names his realm or his epithet ("John I of Portugal", "Peter I the
  // Great").
  return is_given_name_and_word(name) && !edit::isListedInAnyCase(kAfterASuccessorOnly, following);
}

std::optional<std::string> parse_after_title(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  const std::size_t space = t.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view name = t.substr(0, space);
  const std::string_view numeral = unicode::trim(t.substr(space + 1));
  if (!isLoneSuccessorLetter(numeral) || !isNameWord(name)) return std::nullopt;
  return std::string(name) + " the " + ordinal::number_to_ordinal_words(*numeralValue(numeral));
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  const std::size_t space = t.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view word = t.substr(0, space);
  const std::string_view numeral = unicode::trim(t.substr(space + 1));
  if (numeral.empty()) return std::nullopt;
  const std::optional<std::int64_t> sum = numeralValue(numeral);
  if (!sum) return std::nullopt;
  const std::string lower = asciiLower(word);
  if (std::find(kTitleWords.begin(), kTitleWords.end(), lower) != kTitleWords.end()) {
    // In capitals after a title any spelling counts ("Part IIII"); in small
    // letters only a well-formed numeral, so that "the class did well" keeps
    // its verb. After a small-letter title, "I" is the pronoun ("in part I
    // agree").
    if (numeral == "I" && !isCapital(word.front())) return std::nullopt;
    if (!allOf(numeral, isCapital) && !isWellFormed(numeral, *sum)) return std::nullopt;
    return std::string(word) + " " + number_to_words(*sum);
  }
  if (isNamedSuccessor(word, numeral) ||
      (numeral.size() > 1 && isNameWord(word) && isRegnalNumeral(numeral) && isWellFormed(numeral, *sum))) {
    return std::string(word) + " the " + ordinal::number_to_ordinal_words(*sum);
  }
  return std::nullopt;
}

}  // namespace textnorm::tn::en::roman
