/*
 * Reads numbers spelled out in words without asking the library under test. spelledNumbers cuts
 * the text into words of ASCII letters and non-ASCII bytes, folds each word and asks the
 * language's word reader what kind of number word it is: German for "de", Spanish for "es",
 * English otherwise. Number words apart only by spaces or hyphens form a run, and any other byte
 * or any word that is no number word closes it. addRun then tries every stretch of the run with
 * countOf, yearOf and decimalOf, and lists each distinct value under the word where the stretch
 * begins. The word tables are constant, and no state is kept between calls.
 */
#include "tests/textnorm/corpus/SpelledNumbers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace textnorm::corpus {
namespace {

// What one word is in a spoken number.
struct Word {
  // count adds its value to the group being said, hundred multiplies that group by 100, and scale
  // closes the group into the total. joiner ("and", "y") is skipped between counts, and decimal
  // starts the digits after a point; value is 0 for these last two kinds.
  enum class Kind { count, hundred, scale, joiner, decimal } kind = Kind::count;
  std::int64_t value = 0;
};

using Spelling = std::pair<std::string_view, std::int64_t>;

// A linear search in which the first pair with exactly this spelling wins. Spellings must already
// be folded, because the tables hold only lower-case ASCII.
template <typename Table>
std::optional<std::int64_t> lookUp(const Table& table, std::string_view word) {
  for (const auto& [spelling, value] : table) {
    if (spelling == word) return value;
  }
  return std::nullopt;
}

// Lower-case ASCII spelling: capitals lowered, umlauts and ß as German writes
// them without, Spanish accents dropped.
std::string folded(std::string_view word) {
  // Each from is a UTF-8 sequence compared byte by byte at the current offset. Non-ASCII bytes not
  // listed here pass through unchanged, so such a letter stays as written and matches no table
  // spelling.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kSpellings{{
      {"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"Ä", "ae"}, {"Ö", "oe"}, {"Ü", "ue"}, {"ß", "ss"},
      {"á", "a"},  {"é", "e"},  {"í", "i"},  {"ó", "o"},  {"ú", "u"},  {"Á", "a"},  {"É", "e"},
      {"Í", "i"},  {"Ó", "o"},  {"Ú", "u"},  {"ñ", "n"},  {"Ñ", "n"},  {"º", "o"},
  }};
  std::string out;
  std::size_t at = 0;
  while (at < word.size()) {
    bool replaced = false;
    for (const auto& [from, to] : kSpellings) {
      if (word.substr(at, from.size()) == from) {
        out += to;
        at += from.size();
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    // Only ASCII capitals are lowered here; capitals outside ASCII are handled only where listed
    // above, e.g. "Fünf" → "fuenf", "Veintidós" → "veintidos".
    const char c = word[at++];
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// ---- English ----

constexpr Spelling kEnglishCounts[]{
    {"zero", 0},         {"oh", 0},          {"one", 1},         {"two", 2},         {"three", 3},
    {"four", 4},         {"five", 5},        {"six", 6},         {"seven", 7},       {"eight", 8},
    {"nine", 9},         {"ten", 10},        {"eleven", 11},     {"twelve", 12},     {"thirteen", 13},
    {"fourteen", 14},    {"fifteen", 15},    {"sixteen", 16},    {"seventeen", 17},  {"eighteen", 18},
    {"nineteen", 19},    {"twenty", 20},     {"thirty", 30},     {"forty", 40},      {"fifty", 50},
    {"sixty", 60},       {"seventy", 70},    {"eighty", 80},     {"ninety", 90},     {"first", 1},
    {"second", 2},       {"third", 3},       {"fourth", 4},      {"fifth", 5},       {"sixth", 6},
    {"seventh", 7},      {"eighth", 8},      {"ninth", 9},       {"tenth", 10},      {"eleventh", 11},
    {"twelfth", 12},     {"thirteenth", 13}, {"fourteenth", 14}, {"fifteenth", 15},  {"sixteenth", 16},
    {"seventeenth", 17}, {"eighteenth", 18}, {"nineteenth", 19}, {"twentieth", 20},  {"thirtieth", 30},
    {"fortieth", 40},    {"fiftieth", 50},   {"sixtieth", 60},   {"seventieth", 70}, {"eightieth", 80},
    {"ninetieth", 90},   {"twenties", 20},   {"thirties", 30},   {"forties", 40},    {"fifties", 50},
    {"sixties", 60},     {"seventies", 70},  {"eighties", 80},   {"nineties", 90}};

// Short scale: billion is 10^9, unlike the German billion below. Plurals and ordinals share the
// value, so "thousands" counts as 1000.
constexpr Spelling kEnglishScales[]{{"thousand", 1000},      {"thousandth", 1000},    {"thousands", 1000},
                                    {"million", 1000000},    {"millionth", 1000000},  {"millions", 1000000},
                                    {"billion", 1000000000}, {"billions", 1000000000}};

// "hundred" is a kind of its own because it multiplies the count before it instead of closing a
// group: "two hundred thousand" is (2 × 100) × 1000 = 200000.
std::optional<Word> englishWord(const std::string& word) {
  if (const auto value = lookUp(kEnglishCounts, word)) return Word{Word::Kind::count, *value};
  if (word == "hundred" || word == "hundredth" || word == "hundreds") return Word{Word::Kind::hundred, 100};
  if (const auto scale = lookUp(kEnglishScales, word)) {
    return Word{Word::Kind::scale, *scale};
  }
  if (word == "and") return Word{Word::Kind::joiner, 0};
  if (word == "point") return Word{Word::Kind::decimal, 0};
  return std::nullopt;
}

// ---- German: numbers below a million are one word ----

constexpr Spelling kGermanBelowHundred[]{
    {"null", 0},       {"ein", 1},       {"eins", 1},      {"eine", 1},      {"zwei", 2},      {"zwo", 2},
    {"drei", 3},       {"vier", 4},      {"fuenf", 5},     {"sechs", 6},     {"sieben", 7},    {"acht", 8},
    {"neun", 9},       {"zehn", 10},     {"elf", 11},      {"zwoelf", 12},   {"dreizehn", 13}, {"vierzehn", 14},
    {"fuenfzehn", 15}, {"sechzehn", 16}, {"siebzehn", 17}, {"achtzehn", 18}, {"neunzehn", 19}, {"zwanzig", 20},
    {"dreissig", 30},  {"vierzig", 40},  {"fuenfzig", 50}, {"sechzig", 60},  {"siebzig", 70},  {"achtzig", 80},
    {"neunzig", 90}};

// Either a listed word, or a unit, "und" and tens, e.g. "dreiundzwanzig" → 3 + 20 = 23. The word
// is split at its first "und", and "und" at the start is refused, so the bare "und" is no number
// word and German has no joiner: "zwei und dreißig" gives two runs. The unit must be 1 to 9 and
// the tens a multiple of ten from twenty, so "zehnundzwanzig" gives nothing.
std::optional<std::int64_t> germanBelowHundred(std::string_view word) {
  if (const auto value = lookUp(kGermanBelowHundred, word)) return value;
  const std::size_t und = word.find("und");
  if (und == std::string_view::npos || und == 0) return std::nullopt;
  const auto unit = lookUp(kGermanBelowHundred, word.substr(0, und));
  const auto tens = lookUp(kGermanBelowHundred, word.substr(und + 3));
  if (!unit || !tens || *unit < 1 || *unit > 9 || *tens < 20 || *tens % 10 != 0) return std::nullopt;
  return *tens + *unit;
}

// The part before "hundert" may be any count below a hundred, which reads years:
// "neunzehnhundertneunzig" → 19 × 100 + 90 = 1990. An "und" right after "hundert" is dropped
// ("hundertundzwei" → 102), and a tail that reads as zero or as nothing makes the whole word no
// count.
std::optional<std::int64_t> germanBelowThousand(std::string_view word) {
  const std::size_t hundert = word.find("hundert");
  if (hundert == std::string_view::npos) return germanBelowHundred(word);
  std::int64_t hundreds = 1;
  if (hundert > 0) {
    const auto left = germanBelowHundred(word.substr(0, hundert));
    if (!left || *left < 1) return std::nullopt;
    hundreds = *left;
  }
  std::string_view rest = word.substr(hundert + 7);
  if (rest.starts_with("und")) rest.remove_prefix(3);
  if (rest.empty()) return hundreds * 100;
  const auto below = germanBelowHundred(rest);
  if (!below || *below < 1) return std::nullopt;
  return hundreds * 100 + *below;
}

// The same shape one level up, with the part before "tausend" read by germanBelowThousand:
// "zweitausendeins" → 2 × 1000 + 1 = 2001. A word without "tausend" falls through to the hundreds
// and then to the words below a hundred.
std::optional<std::int64_t> germanCount(std::string_view word) {
  const std::size_t tausend = word.find("tausend");
  if (tausend == std::string_view::npos) return germanBelowThousand(word);
  std::int64_t thousands = 1;
  if (tausend > 0) {
    const auto left = germanBelowThousand(word.substr(0, tausend));
    if (!left || *left < 1) return std::nullopt;
    thousands = *left;
  }
  std::string_view rest = word.substr(tausend + 7);
  if (rest.starts_with("und")) rest.remove_prefix(3);
  if (rest.empty()) return thousands * 1000;
  const auto below = germanBelowThousand(rest);
  if (!below || *below < 1) return std::nullopt;
  return thousands * 1000 + *below;
}

// An ordinal is the count with "t" (up to nineteen) or "st" and an ending:
// "zweite", "zwanzigsten"; "erst", "dritt", "siebt" are said apart.
constexpr Spelling kGermanOrdinalStems[]{{"erst", 1}, {"dritt", 3}, {"siebt", 7}, {"acht", 8}};

// The endings are tried in turn: "zwanzigsten" loses "en" and leaves "zwanzigst", whose "st"
// leaves "zwanzig" = 20. The listed stems cover words where cutting "t" leaves no count ("acht" →
// "ach", "siebt" → "sieb"). A count of 0 or 1 is refused, so the first ordinal is read only
// through "erst".
std::optional<std::int64_t> germanOrdinal(std::string_view word) {
  for (const std::string_view ending : {"en", "er", "es", "em", "e"}) {
    if (!word.ends_with(ending)) continue;
    std::string_view stem = word.substr(0, word.size() - ending.size());
    if (const auto special = lookUp(kGermanOrdinalStems, stem)) return special;
    for (const std::string_view mark : {"st", "t"}) {
      if (!stem.ends_with(mark)) continue;
      if (const auto count = germanCount(stem.substr(0, stem.size() - mark.size())); count && *count > 1) return count;
    }
  }
  return std::nullopt;
}

// Long scale: milliarde is 10^9 and billion 10^12. trillion is 10^18, so a multiplier of 10 or
// more overflows in countOf, while 9 × 10^18 still fits in int64.
constexpr Spelling kGermanScales[]{{"tausend", 1000},
                                   {"million", 1000000},
                                   {"millionen", 1000000},
                                   {"milliarde", 1000000000},
                                   {"milliarden", 1000000000},
                                   {"billion", 1000000000000},
                                   {"billionen", 1000000000000},
                                   {"billiarde", 1000000000000000},
                                   {"billiarden", 1000000000000000},
                                   {"trillion", 1000000000000000000},
                                   {"trillionen", 1000000000000000000}};

// Alone, "hundert" and "tausend" are taken as hundred and scale before germanCount, which would
// read them as the counts 100 and 1000. Inside a compound such as "zweitausend" they stay part of
// one count.
std::optional<Word> germanWord(const std::string& word) {
  if (word == "hundert") return Word{Word::Kind::hundred, 100};
  if (const auto scale = lookUp(kGermanScales, word)) {
    return Word{Word::Kind::scale, *scale};
  }
  if (word == "komma" || word == "punkt") return Word{Word::Kind::decimal, 0};
  if (const auto count = germanCount(word)) return Word{Word::Kind::count, *count};
  if (const auto ordinal = germanOrdinal(word)) return Word{Word::Kind::count, *ordinal};
  return std::nullopt;
}

// ---- Spanish ----

constexpr Spelling kSpanishCounts[]{{"cero", 0},
                                    {"un", 1},
                                    {"uno", 1},
                                    {"una", 1},
                                    {"dos", 2},
                                    {"tres", 3},
                                    {"cuatro", 4},
                                    {"cinco", 5},
                                    {"seis", 6},
                                    {"siete", 7},
                                    {"ocho", 8},
                                    {"nueve", 9},
                                    {"diez", 10},
                                    {"once", 11},
                                    {"doce", 12},
                                    {"trece", 13},
                                    {"catorce", 14},
                                    {"quince", 15},
                                    {"dieciseis", 16},
                                    {"diecisiete", 17},
                                    {"dieciocho", 18},
                                    {"diecinueve", 19},
                                    {"veinte", 20},
                                    {"veintiun", 21},
                                    {"veintiuno", 21},
                                    {"veintiuna", 21},
                                    {"veintidos", 22},
                                    {"veintitres", 23},
                                    {"veinticuatro", 24},
                                    {"veinticinco", 25},
                                    {"veintiseis", 26},
                                    {"veintisiete", 27},
                                    {"veintiocho", 28},
                                    {"veintinueve", 29},
                                    {"treinta", 30},
                                    {"cuarenta", 40},
                                    {"cincuenta", 50},
                                    {"sesenta", 60},
                                    {"setenta", 70},
                                    {"ochenta", 80},
                                    {"noventa", 90},
                                    {"cien", 100},
                                    {"ciento", 100},
                                    {"doscientos", 200},
                                    {"doscientas", 200},
                                    {"trescientos", 300},
                                    {"trescientas", 300},
                                    {"cuatrocientos", 400},
                                    {"cuatrocientas", 400},
                                    {"quinientos", 500},
                                    {"quinientas", 500},
                                    {"seiscientos", 600},
                                    {"seiscientas", 600},
                                    {"setecientos", 700},
                                    {"setecientas", 700},
                                    {"ochocientos", 800},
                                    {"ochocientas", 800},
                                    {"novecientos", 900},
                                    {"novecientas", 900}};

constexpr Spelling kSpanishOrdinals[]{
    {"primer", 1},    {"primero", 1},   {"primera", 1},    {"segundo", 2}, {"segunda", 2},   {"tercer", 3},
    {"tercero", 3},   {"tercera", 3},   {"cuarto", 4},     {"cuarta", 4},  {"quinto", 5},    {"quinta", 5},
    {"sexto", 6},     {"sexta", 6},     {"septimo", 7},    {"septima", 7}, {"octavo", 8},    {"octava", 8},
    {"noveno", 9},    {"novena", 9},    {"decimo", 10},    {"decima", 10}, {"undecimo", 11}, {"duodecimo", 12},
    {"vigesimo", 20}, {"vigesima", 20}, {"centesimo", 100}};

// word is taken by value because a trailing "s" is cut after the count lookup: "primeros" →
// "primero", and "millones" → "millone", which is why that spelling is listed. Counts are tried
// first, so "dos" and "tres" keep their "s". "cien" and the hundreds are plain counts here, so
// "doscientos treinta y cuatro" adds up in countOf as 200 + 30 + 4 = 234.
std::optional<Word> spanishWord(std::string word) {
  if (const auto value = lookUp(kSpanishCounts, word)) return Word{Word::Kind::count, *value};
  if (word.size() > 3 && word.back() == 's') word.pop_back();  // plural ordinals: "primeros"
  if (const auto value = lookUp(kSpanishOrdinals, word)) return Word{Word::Kind::count, *value};
  if (word == "mil") return Word{Word::Kind::scale, 1000};
  if (word == "millon" || word == "millone") return Word{Word::Kind::scale, 1000000};
  if (word == "y") return Word{Word::Kind::joiner, 0};
  if (word == "coma" || word == "punto") return Word{Word::Kind::decimal, 0};
  return std::nullopt;
}

// Any language other than "de" or "es" is read as English.
std::optional<Word> numberWord(std::string_view word, std::string_view language) {
  const std::string spelling = folded(word);
  if (language == "de") return germanWord(spelling);
  if (language == "es") return spanishWord(spelling);
  return englishWord(spelling);
}

// ---- Values of stretches ----

std::int64_t lowestPlace(std::int64_t value) {
  // Gives the largest power of ten that divides value: 230 → 10, 200 → 100, 25 → 1. value must be
  // nonzero, because every place divides zero and the loop would not end; countOf calls this only
  // when current is nonzero.
  std::int64_t place = 1;
  while (value % (place * 10) == 0) place *= 10;
  return place;
}

// The value of words said as one count, or nothing where they are no count
// as said: a smaller count only fills the places a larger one left empty
// ("twenty five", not "twenty thirty"), and scales come largest first.
std::optional<std::int64_t> countOf(const std::vector<Word>& words) {
  // total holds the groups already closed by a scale, and current holds the group being said.
  // lastScale keeps the last scale so that a larger or equal one after it is refused: "thousand
  // million" has no count.
  std::int64_t total = 0;
  std::int64_t current = 0;
  std::int64_t lastScale = 0;
  bool said = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& word = words[i];
    switch (word.kind) {
      case Word::Kind::count:
        // A count may fill only places below the lowest filled one. With current 20 the lowest
        // place is 10, so "five" (5 < 10) gives 25, while "thirty" (30 ≥ 10) ends the stretch. A
        // zero after anything is refused, but a zero first leaves current at 0, so "oh five" still
        // counts 5.
        if (current != 0 && (word.value == 0 || word.value >= lowestPlace(current))) return std::nullopt;
        current += word.value;
        break;
      case Word::Kind::hundred:
        // A "hundred" after a hundred or more is refused ("one hundred hundred"). A bare "hundred"
        // counts as 100, and "nineteen hundred" as 1900.
        if (current >= 100) return std::nullopt;
        current = (current == 0 ? 1 : current) * 100;
        break;
      case Word::Kind::scale: {
        // E.g. "drei Billiarden fünf Billionen": 3 × 10^15 is closed into total, then 5 × 10^12 is
        // added, giving 3005000000000000.
        if (lastScale != 0 && word.value >= lastScale) return std::nullopt;
        // "zehn trillionen" is past what a count here holds: no value.
        std::int64_t scaled = 0;
        if (__builtin_mul_overflow(current == 0 ? 1 : current, word.value, &scaled) ||
            __builtin_add_overflow(total, scaled, &total)) {
          return std::nullopt;
        }
        current = 0;
        lastScale = word.value;
        break;
      }
      case Word::Kind::joiner:
        // A joiner adds nothing and needs words on both sides within the stretch: "one hundred
        // and" gives no value, while "one hundred and five" gives 105.
        if (i == 0 || i + 1 == words.size()) return std::nullopt;
        continue;
      case Word::Kind::decimal:
        // Decimals are read only by decimalOf, so a stretch holding a decimal word has no count
        // value.
        return std::nullopt;
    }
    said = true;
  }
  // said stays false only for an empty stretch, which then gets no value rather than 0.
  if (!said) return std::nullopt;
  return total + current;
}

// A year said in two pairs: "nineteen ninety", "nineteen oh five".
std::optional<std::int64_t> yearOf(const std::vector<Word>& words) {
  // A year is two or three count words, with the first from 10 to 99 and the rest either a count
  // from 10 to 99 or "oh" and a digit: "twenty thirty" → 2030, "nineteen oh five" → 1905, "twenty
  // twenty five" → 20 × 100 + 25 = 2025. "nineteen five" is refused because 5 needs the "oh".
  if (words.size() < 2 || words.size() > 3) return std::nullopt;
  if (!std::all_of(words.begin(), words.end(), [](const Word& w) { return w.kind == Word::Kind::count; })) {
    return std::nullopt;
  }
  if (words[0].value < 10 || words[0].value > 99) return std::nullopt;
  const std::vector<Word> rest(words.begin() + 1, words.end());
  const bool ohAndDigit = rest.size() == 2 && rest[0].value == 0 && rest[1].value < 10;
  const auto second = ohAndDigit ? std::optional<std::int64_t>(rest[1].value) : countOf(rest);
  if (!second || *second > 99 || (*second < 10 && !ohAndDigit)) return std::nullopt;
  return words[0].value * 100 + *second;
}

// "two point five", "drei komma eins vier": a count, the decimal word, digits.
std::optional<std::string> decimalOf(const std::vector<Word>& words) {
  const auto mark =
      std::find_if(words.begin(), words.end(), [](const Word& w) { return w.kind == Word::Kind::decimal; });
  // The first decimal word must have words on both sides. Any later decimal word ends the reading,
  // because it is not a count.
  if (mark == words.end() || mark == words.begin() || mark + 1 == words.end()) return std::nullopt;
  const auto whole = countOf(std::vector<Word>(words.begin(), mark));
  if (!whole) return std::nullopt;
  std::string digits;
  for (auto it = mark + 1; it != words.end(); ++it) {
    // Each word after the mark must be a single digit: "three point one four" → "3.14", while
    // "three point fourteen" gives nothing.
    if (it->kind != Word::Kind::count || it->value > 9) return std::nullopt;
    digits += static_cast<char>('0' + it->value);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // Trailing zeros are dropped down to one, and a lone "0" leaves just the whole part: "two point
  // zero" → "2", "one point five zero" → "1.5".
  return std::to_string(*whole) + (digits == "0" ? "" : "." + digits);
}

bool isWordByte(char c) {
  // Every byte at or above 0x80 counts as a word byte, so UTF-8 letters such as "ü" or "ñ" stay
  // inside their word, and non-ASCII punctuation does too. Digits, apostrophes and other ASCII
  // marks split words.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

// position and end are byte offsets into the text, with end one past the word's last byte.
struct FoundWord {
  std::size_t position;
  std::size_t end;
  Word word;
};

void addRun(const std::vector<FoundWord>& run, std::vector<SpelledNumber>& out) {
  std::size_t size = run.size();
  // A joiner or a decimal word is part of a run only between number words.
  while (size > 0 &&
         (run[size - 1].word.kind == Word::Kind::joiner || run[size - 1].word.kind == Word::Kind::decimal)) {
    --size;
  }
  std::size_t first = 0;
  while (first < size && (run[first].word.kind == Word::Kind::joiner || run[first].word.kind == Word::Kind::decimal)) {
    ++first;
  }
  if (first >= size) return;
  // The span runs from the first kept word to the end of the last one, taking in the spaces and
  // hyphens between them.
  SpelledNumber number{run[first].position, run[size - 1].end - run[first].position, {}};
  // Every stretch of kept words is tried, so the work grows with the cube of the run's length.
  // Under each word, values come in order of stretch length, then count, year and decimal, with
  // repeats dropped: at "one" in "one hundred and five" they are 1, 100, 105.
  for (std::size_t i = first; i < size; ++i) {
    std::vector<std::string> values;
    for (std::size_t j = i + 1; j <= size; ++j) {
      std::vector<Word> words;
      for (std::size_t k = i; k < j; ++k) words.push_back(run[k].word);
      std::vector<std::string> found;
      for (const auto& value : {countOf(words), yearOf(words)}) {
        if (value) found.push_back(std::to_string(*value));
      }
      if (const auto decimal = decimalOf(words)) found.push_back(*decimal);
      for (std::string& value : found) {
        if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(std::move(value));
      }
    }
    number.valuesByWord.push_back(std::move(values));
  }
  out.push_back(std::move(number));
}

}  // namespace

// previous is the last word seen, whether a number word or not, so the Spanish percent check looks
// only at the word just before.
std::vector<SpelledNumber> spelledNumbers(std::string_view text, std::string_view language) {
  std::vector<SpelledNumber> numbers;
  std::vector<FoundWord> run;
  std::string_view previous;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    while (at < text.size() && isWordByte(text[at])) ++at;
    if (at == start) {
      // Words of one number are apart only by spaces or hyphens.
      if (text[at] != ' ' && text[at] != '-') {
        addRun(run, numbers);
        run.clear();
      }
      // A non-word byte is always ASCII here, since every byte at or above 0x80 is a word byte, so
      // stepping one byte never splits a character.
      ++at;
      continue;
    }
    const std::string_view word = text.substr(start, at - start);
    // "por ciento" is the Spanish percent, no hundred.
    const bool percent = language == "es" && folded(word) == "ciento" && folded(previous) == "por";
    previous = word;
    // A "ciento" after "por" closes the run and starts none: "por ciento diez" gives only 10.
    if (const auto number = numberWord(word, language); number && !percent) {
      run.push_back({start, at, *number});
    } else {
      addRun(run, numbers);
      run.clear();
    }
  }
  // The run still open at the end of the text is valued too.
  addRun(run, numbers);
  return numbers;
}

}  // namespace textnorm::corpus
