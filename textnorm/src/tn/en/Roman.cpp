#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/GivenNames.h"
#include "textnorm/src/tn/en/SentenceContext.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <span>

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

// A lone capital I, V or X may number a successor ("Henry V", "Elizabeth
// I", "Charles X"). L, C, D and M after a name are middle initials
// ("Samuel L", "Franklin D"): no successor is numbered that high.
bool isLoneSuccessorLetter(std::string_view numeral) { return numeral == "I" || numeral == "V" || numeral == "X"; }

// Names rulers were numbered under, with the highest number one of them
// took ("Henry VIII", "Louis XVIII"). A lone V or X after one of them
// numbers a successor ("Henry V", "Charles X") unless he reached no such
// number; after any other name it is a letter ("Malcolm X", "Rocky V"). A
// lone I never numbers one on the name alone: "Sarah I sent it" and
// "Joseph I was told" hold the pronoun.
struct Numbered {
  std::string_view name;
  int highest;
};
constexpr Numbered kNumberedNames[]{
    {"Adrian", 6},       {"Afonso", 6},    {"Alexander", 8},  {"Alfonso", 13},  {"Amadeus", 9},
    {"Antiochus", 13},   {"Benedict", 16}, {"Boleslaw", 5},   {"Boniface", 9},  {"Carl", 16},
    {"Catherine", 2},    {"Celestine", 5}, {"Charles", 16},   {"Christian", 10}, {"Cleopatra", 7},
    {"Clement", 14},     {"Constantine", 11}, {"David", 2},   {"Edward", 8},    {"Elizabeth", 2},
    {"Eric", 14},        {"Erik", 14},     {"Ferdinand", 7},  {"Francis", 2},   {"Frederick", 10},
    {"Frederik", 10},    {"George", 6},    {"Gregory", 16},   {"Gustav", 6},    {"Haakon", 7},
    {"Harald", 5},       {"Henry", 8},     {"Innocent", 13},  {"Ivan", 6},      {"James", 7},
    {"John", 23},        {"Joseph", 2},    {"Ladislaus", 5},  {"Leo", 14},      {"Leopold", 3},
    {"Louis", 18},       {"Magnus", 7},    {"Martin", 5},     {"Mary", 2},      {"Mehmed", 6},
    {"Michael", 9},      {"Murad", 5},     {"Napoleon", 3},   {"Nicholas", 5},  {"Olaf", 5},
    {"Otto", 4},         {"Paul", 6},      {"Peter", 5},      {"Philip", 6},    {"Pius", 12},
    {"Ptolemy", 15},     {"Rama", 10},     {"Ramesses", 11},  {"Richard", 3},   {"Robert", 3},
    {"Rudolf", 2},       {"Sancho", 7},    {"Sixtus", 5},     {"Stephen", 10},  {"Urban", 8},
    {"Wilhelm", 2},      {"William", 5}};

std::optional<int> highestNumber(std::string_view name) {
  for (const Numbered& numbered : kNumberedNames) {
    if (numbered.name == name) return numbered.highest;
  }
  return std::nullopt;
}

bool isNamedSuccessor(std::string_view word, std::string_view numeral) {
  if (numeral != "V" && numeral != "X") return false;
  const std::optional<int> highest = highestNumber(word);
  return highest && *highest >= *numeralValue(numeral);
}

// Words that follow the pronoun "I" and never a king's name, which takes a
// verb with "-s" where the pronoun takes its plain form: "King Olaf I think
// so", "Thank Mary I am fine", and the past tenses of talk ("Tell Henry I
// said so").
constexpr std::string_view kAfterPronounOnly[]{
    "am",       "think",   "know",   "say",     "want",    "hope",      "will",       "would",      "can",
    "could",    "should",  "must",   "might",   "may",     "shall",     "need",       "love",       "like",
    "guess",    "mean",    "feel",   "believe", "see",     "have",      "do",         "don",        "wish",
    "agree",    "promise", "swear",  "bet",     "wonder",  "suppose",   "remember",   "understand", "appreciate",
    "miss",     "hate",    "owe",    "get",     "go",      "just",      "really",     "also",       "never",
    "always",   "still",   "already", "actually", "said",  "told",      "thought"};

// Titles a ruler or a saint is named with ("King John I", "Pope Pius X"):
// after one, any name numbers a successor.
constexpr std::string_view kRegnalTitles[]{
    "king",  "queen",   "pope",     "emperor", "empress",  "tsar",   "czar",  "tzar",     "tsarina",
    "czarina", "kaiser", "prince",  "princess", "duke",    "duchess", "archduke", "saint",
    "st",    "pharaoh", "sultan",   "shah",    "emir",     "caliph"};

// Nouns of a reign that stand before "of" and a ruler's name: "the reign
// of Elizabeth I", "the court of Louis X".
constexpr std::string_view kReignNouns[]{"reign",     "rule",     "court",   "coronation", "accession", "abdication",
                                         "throne",    "successor", "predecessor", "heir",   "dynasty",   "kingdom",
                                         "realm",     "crown",    "army",    "fleet"};

bool isWord(std::string_view token) {
  return !token.empty() && allOf(token, [](char c) { return isCapital(c) || isSmall(c); });
}

// "Henry V": a name, a space and a lone I, V or X, split.
struct NameAndLetter {
  std::string_view name;
  std::string_view letter;
};
std::optional<NameAndLetter> nameAndLetter(std::string_view span) {
  const std::string_view t = unicode::trim(span);
  const std::size_t space = t.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const NameAndLetter split{t.substr(0, space), unicode::trim(t.substr(space + 1))};
  if (!isNameWord(split.name) || !isLoneSuccessorLetter(split.letter)) return std::nullopt;
  // After a title word the numeral counts ("World War I", "Part V").
  if (std::find(kTitleWords.begin(), kTitleWords.end(), asciiLower(split.name)) != kTitleWords.end()) return std::nullopt;
  return split;
}

std::string successor(std::string_view name, std::string_view numeral) {
  return std::string(name) + " the " + ordinal::number_to_ordinal_words(*numeralValue(numeral));
}

}  // namespace

std::vector<std::string_view> title_words() { return {kTitleWords.begin(), kTitleWords.end()}; }

std::vector<std::string_view> words_after_pronoun_only() {
  return {std::begin(kAfterPronounOnly), std::end(kAfterPronounOnly)};
}

std::vector<std::string_view> regnal_titles() { return {std::begin(kRegnalTitles), std::end(kRegnalTitles)}; }

std::vector<std::string_view> reign_nouns() { return {std::begin(kReignNouns), std::end(kReignNouns)}; }

std::vector<std::string_view> names_numbered_to(std::string_view numeral) {
  std::vector<std::string_view> names;
  for (const Numbered& numbered : kNumberedNames) {
    if (isNamedSuccessor(numbered.name, numeral)) names.push_back(numbered.name);
  }
  return names;
}

bool is_regnal_title(std::string_view word) { return isWord(word) && edit::isListedInAnyCase(kRegnalTitles, word); }

bool is_lone_letter_after_name(std::string_view span) { return nameAndLetter(span).has_value(); }

std::vector<std::string_view> names_numbered_at_least(std::int64_t value) {
  std::vector<std::string_view> names;
  for (const Numbered& numbered : kNumberedNames) {
    if (numbered.highest >= value) names.push_back(numbered.name);
  }
  return names;
}

std::optional<std::string> successor_after_title(std::string_view span, std::span<const std::string_view> preceding) {
  if (preceding.empty() || !is_regnal_title(preceding.back())) return std::nullopt;
  const std::string_view t = unicode::trim(span);
  const std::size_t space = t.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view name = t.substr(0, space);
  const std::string_view numeral = unicode::trim(t.substr(space + 1));
  const std::optional<std::int64_t> value = numeralValue(numeral);
  if (numeral.size() < 2 || !value || !isNameWord(name) || !isRegnalNumeral(numeral) || !isWellFormed(numeral, *value)) {
    return std::nullopt;
  }
  return successor(name, numeral);
}

std::optional<std::string> successor_in_context(std::string_view span, std::span<const std::string_view> preceding,
                                                std::span<const std::string_view> following) {
  const std::optional<NameAndLetter> split = nameAndLetter(span);
  if (!split) return std::nullopt;
  const auto [name, numeral] = *split;
  const std::string_view next = following.empty() ? std::string_view() : following.front();
  const std::string_view afterNext = following.size() < 2 ? std::string_view() : following[1];
  // Before an apostrophe or a word only the pronoun takes, "I" is the
  // pronoun whatever stands before it ("King Olaf I think so").
  if (numeral == "I" && (next == "'" || edit::isListedInAnyCase(kAfterPronounOnly, next))) return std::nullopt;
  // After a regnal title any name is a ruler's ("King Olaf V").
  if (!preceding.empty() && is_regnal_title(preceding.back())) return successor(name, numeral);
  if (!is_given_name(name) && !highestNumber(name)) return std::nullopt;
  // His realm or his epithet after the numeral: "John I of Portugal",
  // "Peter I the Great".
  if ((next == "of" || next == "the") && isNameWord(afterNext)) return successor(name, numeral);
  // A reign before the name: "the reign of Elizabeth I".
  if (preceding.size() >= 2 && preceding.back() == "of" &&
      edit::isListedInAnyCase(kReignNouns, preceding[preceding.size() - 2])) {
    return successor(name, numeral);
  }
  // A capitalised word after the letter makes it a middle initial ("George
  // V Smith").
  if (isNameWord(next)) return std::nullopt;
  if (isNamedSuccessor(name, numeral)) return successor(name, numeral);
  return std::nullopt;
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
  if (isNamedSuccessor(word, numeral)) return successor(word, numeral);
  if (numeral.size() > 1 && isNameWord(word) && isRegnalNumeral(numeral) && isWellFormed(numeral, *sum)) {
    // After the name of rulers numbered that far a successor ("Henry VIII",
    // "Louis XIV"); after any other capitalised word, a given name of no
    // such ruler included, the number said ("Apple II", "Rocky II", "Henry
    // XII"), unless a regnal title before it shows a ruler (see
    // successor_after_title).
    if (highestNumber(word).value_or(0) >= *sum) return successor(word, numeral);
    return std::string(word) + " " + number_to_words(*sum);
  }
  return std::nullopt;
}

}  // namespace textnorm::tn::en::roman
