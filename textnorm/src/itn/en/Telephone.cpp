/*
 * Turns spoken English telephone numbers and related digit strings into written digits. parse
 * lower-cases the trimmed text and tries one reading after another in a fixed order. First come
 * dotted numbers and a social security number after "ssn". Then a spelled product code. Last, a
 * single run of number words becomes a formatted telephone number, with the words around it kept
 * as typed. parse_phone_number does the core work: it takes off an optional "plus" country code,
 * turns the rest into digits with parse_digit_sequence_with_double, checks the digit count and
 * groups the digits with formatNumber. parse_in_sentence applies the same core to a span made only
 * of number words.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>

namespace textnorm::itn::en::telephone {

namespace {

// These lists are matched word for word with case included, so only lower-case words match them.
constexpr std::array<std::string_view, 10> kTeenWords{"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                                      "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 8> kTensWords{"twenty", "thirty",  "forty",  "fifty",
                                                     "sixty",  "seventy", "eighty", "ninety"};
// A scale word anywhere makes parse and parse_in_sentence return nothing.
constexpr std::array<std::string_view, 10> kScaleWords{"hundred",     "thousand",    "million",    "billion", "trillion",
                                                       "quadrillion", "quintillion", "sextillion", "lakh",    "crore"};
// A run of code letters equal to one of these is written in capitals; any other run stays lower
// case.
constexpr std::array<std::string_view, 8> kUpperCaseAbbreviations{"rx",  "zav", "gtx", "amd",
                                                                  "cpu", "gpu", "usb", "hdmi"};

template <std::size_t N>
bool isOneOf(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool isDigitWord(std::string_view word) { return word_to_digit(word).has_value(); }

// One lower-case letter other than "o", which is the digit zero.
bool isSingleLetter(std::string_view lower) { return lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z' && lower[0] != 'o'; }

// The words that can make up the spoken run that parse and parse_in_sentence look for.
bool isTriggerWord(std::string_view word) {
  return isDigitWord(word) || word == "double" || word == "triple" || is_teen_word(word) || is_tens_word(word);
}

// Two words read as one cardinal, such as "twenty five" as 25; nothing when words_to_number cannot
// read them together.
std::optional<Value> readPair(std::string_view first, std::string_view second) {
  return cardinal::words_to_number(std::string(first) + " " + std::string(second));
}

// "double" and the word after it: a digit written twice ("double five"
// "55"), or a number's digits written twice ("double ten" "1010").
std::optional<std::string> doubled(std::string_view word) {
  if (const std::optional<char> d = word_to_digit(word)) return std::string(2, *d);
  if (const std::optional<Value> v = cardinal::words_to_number(word)) {
    const std::string number = int128::toDecimal(*v);
    return number + number;
  }
  return std::nullopt;
}

// The digits of one piece of a dotted number ("one six eight" "168").
std::optional<std::string> dottedPiece(std::string_view piece) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(piece);
  if (words.empty()) return std::nullopt;
  std::string digits;
  // Each turn consumes one or two words. These are "double" with its next word, a digit word, or a
  // two-word number such as "twenty five" tried before the word alone. Otherwise one word is read
  // as a number, and a word that reads as none adds nothing.
  for (std::size_t i = 0; i < words.size();) {
    const bool hasNext = i + 1 < words.size();
    if (words[i] == "double" && hasNext) {
      if (const std::optional<std::string> twice = doubled(words[i + 1])) {
        digits += *twice;
        i += 2;
        continue;
      }
    }
    if (const std::optional<char> d = word_to_digit(words[i])) {
      digits += *d;
      i += 1;
    } else if (const std::optional<Value> pair = hasNext ? readPair(words[i], words[i + 1]) : std::nullopt) {
      digits += int128::toDecimal(*pair);
      i += 2;
    } else {
      if (const std::optional<Value> v = cardinal::words_to_number(words[i])) digits += int128::toDecimal(*v);
      i += 1;
    }
  }
  // A piece with no number word fails, and that fails the whole dotted reading.
  if (digits.empty()) return std::nullopt;
  return digits;
}

std::optional<std::string> dottedReading(std::string_view t) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Splits at every " dot "; start skips its five characters, so "a dot b dot c" gives three
  // pieces.
  for (std::size_t at = t.find(" dot "); at != std::string_view::npos; at = t.find(" dot ", start)) {
    pieces.push_back(t.substr(start, at - start));
    start = at + 5;
  }
  pieces.push_back(t.substr(start));
  if (pieces.size() < 2) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::optional<std::string> digits = dottedPiece(pieces[i]);
    if (!digits) return std::nullopt;
    // Pieces join with a single '.': "one nine two dot one six eight dot one dot one" gives
    // 192.168.1.1.
    if (i > 0) out += '.';
    out += *digits;
  }
  return out;
}

std::optional<std::string> socialSecurityReading(std::string_view trimmedInput, const unicode::LowerCased& lowered) {
  const std::string_view t = lowered.text();
  const std::size_t at = t.find("ssn");
  // The label is cut from the typed text through the offset map of LowerCased, so it keeps its
  // case ("SSN"), while the words before it come from the lower-cased text.
  const std::string_view label =
      trimmedInput.substr(lowered.source(at), lowered.source(at + 3) - lowered.source(at));
  const std::string_view prefix = unicode::trim(t.substr(0, at));
  // The text ends in no white space, so trimming both ends trims the start.
  std::string_view rest = unicode::trim(t.substr(at + 3));
  // "is" after the label is dropped here and written back once, so "ssn is ..." and "ssn ..." give
  // the same form.
  if (rest.starts_with("is ")) rest.remove_prefix(3);
  const std::optional<std::string> digits = parse_digit_sequence_with_double(rest);
  // Nine digits are needed, grouped 3-2-4, and digits past the ninth are not written: "one two
  // three four five six seven eight nine" gives 123-45-6789.
  if (!digits || digits->size() < 9) return std::nullopt;
  const std::string number = digits->substr(0, 3) + "-" + digits->substr(3, 2) + "-" + digits->substr(5, 4);
  std::string out;
  if (!prefix.empty()) out.append(prefix).append(" ");
  return out.append(label).append(" is ").append(number);
}

std::string casedLetters(const std::string& letters) {
  return should_uppercase_abbrev(letters) ? edit::asciiUpper(letters) : letters;
}

// Spelled product and serial codes: "g t x ten eighty" "GTX 1080".
std::optional<std::string> codeReading(std::string_view input) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(input);
  // A code needs two or more words, with at least one single letter and at least one number word.
  if (words.size() < 2) return std::nullopt;
  std::vector<std::string> lower;
  for (std::string_view w : words) lower.push_back(unicode::toLowerFull(w));
  const auto isNumberWord = [](const std::string& w) { return isDigitWord(w) || is_teen_word(w) || is_tens_word(w); };
  if (std::none_of(lower.begin(), lower.end(), [](const std::string& w) { return isSingleLetter(w); })) {
    return std::nullopt;
  }
  if (std::none_of(lower.begin(), lower.end(), isNumberWord)) return std::nullopt;
  // The letters of a code stand next to its numbers ("g t x ten eighty",
  // "model b twenty five"); a lone letter elsewhere is a word ("I have
  // twenty two cats").
  for (std::size_t i = 0; i < lower.size();) {
    if (!isSingleLetter(lower[i])) {
      ++i;
      continue;
    }
    // end stops at the first word after this run of letters, so the neighbours checked are the
    // words on either side of the whole run.
    std::size_t end = i;
    while (end < lower.size() && isSingleLetter(lower[end])) ++end;
    const bool before = i > 0 && isNumberWord(lower[i - 1]);
    const bool after = end < lower.size() && isNumberWord(lower[end]);
    if (!before && !after) return std::nullopt;
    // "a" alone before a number is the article ("a fifty fifty chance").
    if (!before && end == i + 1 && lower[i] == "a") return std::nullopt;
    i = end;
  }
  // When the first word is a digit word and every word is a letter or number word, the letters are
  // glued to the numbers.
  const bool pureCode = isDigitWord(lower[0]) && std::all_of(lower.begin(), lower.end(), [&](const std::string& w) {
                          return isSingleLetter(w) || isNumberWord(w);
                        });
  std::string out;
  std::string letters;
  bool afterNumber = false;
  for (std::size_t i = 0; i < words.size();) {
    if (isSingleLetter(lower[i])) {
      letters += lower[i];
      ++i;
      continue;
    }
    if (!letters.empty()) {
      // Letters stand apart with spaces unless the code is pure or they follow a number: "g t x
      // ten eighty" gives "GTX 1080", "one a two" gives "1a2". A lone "x" takes no space after it.
      const bool spaced = !pureCode && !afterNumber;
      if (spaced && !out.empty() && out.back() != ' ') out += ' ';
      out += casedLetters(letters);
      if (spaced && letters != "x") out += ' ';
      letters.clear();
    }
    std::optional<Value> pair;
    if (i + 1 < words.size()) {
      const std::string& a = lower[i];
      const std::string& b = lower[i + 1];
      const std::optional<Value> first = cardinal::words_to_number(a);
      const std::optional<Value> second = cardinal::words_to_number(b);
      // Two tens words read as a year-like pair ("twenty twenty": 20/10*1000+20 = 2020). A teen
      // and a tens word read as hundreds ("ten eighty": 10*100+80 = 1080). A tens word takes its
      // follower only when the pair reads more than the tens word alone ("twenty five" is 25).
      if (is_tens_word(a) && is_tens_word(b)) {
        pair = *first / 10 * 1000 + *second;
      } else if (is_teen_word(a) && is_tens_word(b)) {
        pair = *first * 100 + *second;
      } else if (is_tens_word(a)) {
        if (const std::optional<Value> both = readPair(a, b); both && *both > *first) pair = both;
      }
    }
    if (pair) {
      out += int128::toDecimal(*pair);
      afterNumber = true;
      i += 2;
      continue;
    }
    if (const std::optional<char> d = word_to_digit(lower[i])) {
      out += *d;
      afterNumber = true;
    } else if (const std::optional<Value> v = cardinal::words_to_number(lower[i]); v && *v >= 10 && *v <= 99) {
      out += int128::toDecimal(*v);
      afterNumber = true;
    } else {
      if (!out.empty() && out.back() != ' ') out += ' ';
      out.append(words[i]);
      afterNumber = false;
    }
    ++i;
  }
  // Letters left at the end are appended with no space before them.
  if (!letters.empty()) out += casedLetters(letters);
  // A text that comes out unchanged counts as no reading, so parse goes on to its later readings.
  if (out.empty() || out == input) return std::nullopt;
  return out;
}

// How many digits a telephone number has: three for a service number said
// digit by digit ("nine one one"), seven for a local number, ten or eleven
// with the area code, twelve and more for a number dialled abroad. Any
// other count is some other number ("ten thirty" is 1030, no telephone).
bool isTelephoneLength(std::size_t digits, bool digitByDigit) {
  return (digits == 3 && digitByDigit) || digits == 7 || digits == 10 || digits >= 11;
}

// The fewest digits after a country code.
constexpr std::size_t kFewestDigitsAbroad = 6;

// Groups digits by count. Up to 3 stay as they are, and 4 to 9 become 3-rest ("5551234" is
// 555-1234). 10 become 3-3-4, and 11 become one digit then 3-3-4. 12 and more become 3, 4, the
// middle n-11 and the last 4, so "123456789012" gives "123 4567 8 9012".
std::string formatNumber(const std::string& d) {
  const std::size_t n = d.size();
  if (n <= 3) return d;
  if (n <= 9) return d.substr(0, 3) + "-" + d.substr(3);
  if (n == 10) return d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6);
  if (n == 11) return d.substr(0, 1) + " " + d.substr(1, 3) + "-" + d.substr(4, 3) + "-" + d.substr(7);
  return d.substr(0, 3) + " " + d.substr(3, 4) + " " + d.substr(7, n - 11) + " " + d.substr(n - 4);
}

}  // namespace

std::optional<char> word_to_digit(std::string_view word) { return cardinal::single_digit_char(word); }

bool is_teen_word(std::string_view word) { return isOneOf(kTeenWords, word); }

bool is_tens_word(std::string_view word) { return isOneOf(kTensWords, word); }

bool should_uppercase_abbrev(std::string_view word) { return isOneOf(kUpperCaseAbbreviations, word); }

// True when a white-space separated word equals a scale word exactly.
bool has_scale_words(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  return std::any_of(words.begin(), words.end(), [](std::string_view w) { return isOneOf(kScaleWords, w); });
}

std::optional<std::string> parse_digit_sequence_with_double(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  if (words.empty()) return std::nullopt;
  std::string digits;
  // Words are consumed as in dottedPiece, with "triple" added for a digit said three times
  // ("triple seven" 777); words that read as no number are skipped.
  for (std::size_t i = 0; i < words.size();) {
    const bool hasNext = i + 1 < words.size();
    if (words[i] == "double" && hasNext) {
      if (const std::optional<std::string> twice = doubled(words[i + 1])) {
        digits += *twice;
        i += 2;
        continue;
      }
    }
    if (words[i] == "triple" && hasNext) {
      if (const std::optional<char> d = word_to_digit(words[i + 1])) {
        digits.append(3, *d);
        i += 2;
        continue;
      }
    }
    if (const std::optional<char> d = word_to_digit(words[i])) {
      digits += *d;
      i += 1;
      continue;
    }
    const std::optional<Value> v = cardinal::words_to_number(words[i]);
    if (!v) {
      i += 1;
      continue;
    }
    // A pair is taken only when it reads differently from the first word alone. So "twenty five"
    // adds 25, where word by word it would add 20 and then 5, giving 205.
    if (const std::optional<Value> both = hasNext ? readPair(words[i], words[i + 1]) : std::nullopt;
        both && *both != *v) {
      digits += int128::toDecimal(*both);
      i += 2;
    } else {
      digits += int128::toDecimal(*v);
      i += 1;
    }
  }
  if (digits.empty()) return std::nullopt;
  return digits;
}

std::optional<std::string> parse_phone_number(std::string_view text) {
  // "plus" counts as the sign of a number dialled abroad only at the very start, followed by a
  // space.
  const bool plus = text.starts_with("plus ");
  std::string country;
  std::vector<std::string_view> numberWords = unicode::splitWhiteSpace(text);
  if (plus) {
    const std::vector<std::string_view> v = unicode::splitWhiteSpace(text.substr(5));
    std::size_t used = 0;
    // The country code is read from the words after "plus". A tens word and its follower count
    // when they read 10 to 999 ("forty four" 44). Otherwise a digit word, plus a second when it is
    // a digit too ("four four" 44). Otherwise a tens word alone ("thirty" 30).
    if (v.size() >= 2 && is_tens_word(v[0])) {
      if (const std::optional<Value> code = readPair(v[0], v[1]); code && *code >= 10 && *code <= 999) {
        country = int128::toDecimal(*code);
        used = 2;
      }
    }
    if (used == 0 && !v.empty()) {
      if (const std::optional<char> d = word_to_digit(v[0])) {
        country = *d;
        used = 1;
        if (v.size() >= 2) {
          if (const std::optional<char> second = word_to_digit(v[1])) {
            country += *second;
            used = 2;
          }
        }
      } else if (is_tens_word(v[0])) {
        country = int128::toDecimal(*cardinal::words_to_number(v[0]));
        used = 1;
      }
    }
    // The country words are taken off; when no code is read, numberWords keeps every word and
    // country stays empty, so no "+" is written.
    if (used > 0) numberWords.assign(v.begin() + static_cast<std::ptrdiff_t>(used), v.end());
  }
  const std::optional<std::string> digits = parse_digit_sequence_with_double(edit::join(numberWords, " "));
  if (!digits) return std::nullopt;
  // For a number dialled abroad only the fewest digits are checked. Otherwise the count must be a
  // telephone length, and three digits count only when every word was one digit ("nine one one"
  // 911).
  if (plus) {
    if (digits->size() < kFewestDigitsAbroad) return std::nullopt;
  } else {
    const bool digitByDigit = std::all_of(numberWords.begin(), numberWords.end(), isDigitWord);
    if (!isTelephoneLength(digits->size(), digitByDigit)) return std::nullopt;
  }
  const std::string number = formatNumber(*digits);
  if (country.empty()) return number;
  // Example: "plus forty four two zero seven nine four six zero zero zero zero" gives country 44
  // and ten digits, written "+44 207-946-0000".
  return "+" + country + " " + number;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view trimmedInput = unicode::trim(text);
  const unicode::LowerCased lowered(trimmedInput);
  const std::string_view t = lowered.text();
  if (t.find(',') != std::string_view::npos || t.find(" point ") != std::string_view::npos) return std::nullopt;
  // The dotted and ssn readings return their own result, nothing included, without trying the
  // later readings.
  if (t.find(" dot ") != std::string_view::npos) return dottedReading(t);
  if (t.find("ssn") != std::string_view::npos) return socialSecurityReading(trimmedInput, lowered);
  // codeReading gets the untrimmed text as typed, so the words it copies keep their case.
  if (std::optional<std::string> code = codeReading(text)) return code;
  if (has_scale_words(t)) return std::nullopt;
  // One run of number words, "plus" before it for a number abroad; the
  // words before and after it stay as spoken ("call me at 555-1234").
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(t);
  // first is the first trigger word, and a "plus" just before it joins the run. to is the first
  // word after first that is no trigger word.
  const auto first = std::find_if(words.begin(), words.end(), isTriggerWord);
  if (first == words.end()) return std::nullopt;
  auto from = first;
  if (from != words.begin() && *(from - 1) == "plus") --from;
  const auto to = std::find_if_not(first, words.end(), isTriggerWord);
  // A trigger word after the run rejects the whole text: only one run is read.
  if (std::any_of(to, words.end(), isTriggerWord)) return std::nullopt;
  const std::optional<std::string> number =
      parse_phone_number(edit::join(std::span(from, to), " "));
  if (!number) return std::nullopt;
  // The run's positions in the lower-cased words are reused on the typed words, so both splits
  // must give the same words in the same order; the words around the number keep their case.
  const std::vector<std::string_view> typed = unicode::splitWhiteSpace(trimmedInput);
  std::vector<std::string_view> out(typed.begin(), typed.begin() + (from - words.begin()));
  out.push_back(*number);
  out.insert(out.end(), typed.begin() + (to - words.begin()), typed.end());
  return edit::join(out, " ");
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
  // Most spans begin with some other word: told from the first word alone.
  const std::string_view trimmed = unicode::trim(span);
  const std::string first = edit::asciiLower(trimmed.substr(0, trimmed.find(' ')));
  if (first != "plus" && !isTriggerWord(first)) return std::nullopt;
  const std::string lower = unicode::toLowerFull(trimmed);
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(lower);
  if (words.empty() || has_scale_words(lower)) return std::nullopt;
  const std::size_t from = words.front() == "plus" ? 1 : 0;
  // After an optional leading "plus", every word must be a trigger word and at least one must
  // follow; the whole lower-cased span, "plus" included, goes to parse_phone_number.
  if (from == words.size() || !std::all_of(words.begin() + static_cast<std::ptrdiff_t>(from), words.end(), isTriggerWord)) {
    return std::nullopt;
  }
  return parse_phone_number(lower);
}

}  // namespace textnorm::itn::en::telephone
