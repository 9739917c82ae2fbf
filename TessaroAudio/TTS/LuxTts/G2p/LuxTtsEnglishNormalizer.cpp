#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsEnglishNormalizer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/Shared/DecimalText.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace tessaro::LuxTtsEnglishNormalizer {
namespace {

// Applied in this order; three full stops come last.
const std::array<std::pair<std::string_view, std::string_view>, 15> kPunctuations = {{
    {"\uFF0C", ","},
    {"\u3002", "."},
    {"\uFF01", "!"},
    {"\uFF1F", "?"},
    {"\uFF1B", ";"},
    {"\uFF1A", ":"},
    {"\u3001", ","},
    {"\u2018", "'"},
    {"\u201C", "\""},
    {"\u201D", "\""},
    {"\u2019", "'"},
    {"\u22EF", "\u2026"},
    {"\u00B7\u00B7\u00B7", "\u2026"},
    {"\u30FB\u30FB\u30FB", "\u2026"},
    {"...", "\u2026"},
}};

const std::array<std::pair<const char*, const char*>, 20> kAbbreviations = {{
    {"mrs", "misess"},    {"mr", "mister"},      {"dr", "doctor"},   {"st", "saint"},      {"co", "company"},
    {"jr", "junior"},     {"maj", "major"},      {"gen", "general"}, {"drs", "doctors"},   {"rev", "reverend"},
    {"lt", "lieutenant"}, {"hon", "honorable"},  {"sgt", "sergeant"}, {"capt", "captain"}, {"esq", "esquire"},
    {"ltd", "limited"},   {"col", "colonel"},    {"ft", "fort"},     {"etc", "et cetera"}, {"btw", "by the way"},
}};

const std::array<const char*, 20> kOnes = {"zero",    "one",     "two",       "three",    "four",
                                           "five",    "six",     "seven",     "eight",    "nine",
                                           "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                           "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const std::array<const char*, 10> kTens = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty",
                                           "ninety"};
const std::array<std::pair<std::uint64_t, const char*>, 4> kScales = {
    {{1'000'000'000'000ULL, "trillion"}, {1'000'000'000ULL, "billion"}, {1'000'000ULL, "million"}, {1'000ULL, "thousand"}}};
const std::array<std::pair<std::string_view, std::string_view>, 7> kIrregularOrdinals = {{{"one", "first"},
                                                                                          {"two", "second"},
                                                                                          {"three", "third"},
                                                                                          {"five", "fifth"},
                                                                                          {"eight", "eighth"},
                                                                                          {"nine", "ninth"},
                                                                                          {"twelve", "twelfth"}}};

enum NumberPass { commaNumber, pounds, dollars, fraction, decimal, percent, ordinal, number, kNumberPasses };

const std::array<const char*, kNumberPasses> kNumberPatterns = {
    R"(([0-9][0-9\,]+[0-9]))", R"(£([0-9\,]*[0-9]+))",   R"(\$([0-9\.\,]*[0-9]+))", R"(([0-9]+)/([0-9]+))",
    R"(([0-9]+\.[0-9]+))",     R"(([0-9\.\,]*[0-9]+%))", R"([0-9]+(st|nd|rd|th))",  R"([0-9]+)"};

// The compiled expressions: twenty abbreviations, then the eight number
// passes. Compiled once; a compiled pattern is shared by every thread.
struct Patterns {
  std::vector<std::unique_ptr<icu::RegexPattern>> abbreviations;
  std::vector<std::unique_ptr<icu::RegexPattern>> numbers;

  static std::unique_ptr<icu::RegexPattern> compile(const char* source, uint32_t flags) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), flags, where, status));
    // The expressions are constants: only missing ICU data could refuse one.
    return U_SUCCESS(status) ? std::move(pattern) : nullptr;
  }

  Patterns() {
    for (const auto& [abbreviation, expansion] : kAbbreviations) {
      abbreviations.push_back(compile((std::string("\\b") + abbreviation + "\\b").c_str(), UREGEX_CASE_INSENSITIVE));
    }
    for (const char* source : kNumberPatterns) numbers.push_back(compile(source, 0));
  }
};

const Patterns& patterns() {
  static const Patterns instance;
  return instance;
}

// A matcher costs an allocation and a copy of the pattern's tables, so each
// thread keeps one per pattern and points it at the text of each pass.
icu::RegexMatcher* matcherFor(const icu::RegexPattern* pattern) {
  thread_local std::vector<std::pair<const icu::RegexPattern*, std::unique_ptr<icu::RegexMatcher>>> matchers;
  for (auto& [owner, matcher] : matchers) {
    if (owner == pattern) return matcher.get();
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> made(pattern->matcher(status));
  if (U_FAILURE(status)) return nullptr;
  matchers.emplace_back(pattern, std::move(made));
  return matchers.back().second.get();
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// A stretch of the text, in UTF-16 offsets, end exclusive.
struct Region {
  int32_t start = 0;
  int32_t end = 0;
};

// Every match of `pattern` in `text`, left to right and without overlaps, is
// replaced by transform(captures): element 0 the whole match, element k
// group k (empty when the group took no part). Positions are UTF-16 offsets
// and the text between matches is copied unchanged. Building the result in one
// left-to-right sweep gives what replacing from the last match backwards gives.
//
// Matching runs only inside `regions` (ascending, disjoint), which the caller
// chooses to hold every place a match can lie; with transparent bounds the
// pattern's assertions still see the text around a region.
template <typename Transform>
void replace(const icu::RegexPattern* pattern, icu::UnicodeString& text, const std::vector<Region>& regions,
             bool transparentBounds, Transform transform) {
  if (pattern == nullptr || regions.empty()) return;
  icu::RegexMatcher* matcher = matcherFor(pattern);
  if (matcher == nullptr) return;
  static const icu::UnicodeString kNoText;
  // The result is built in a buffer this thread keeps: a fresh buffer of the
  // text's size at every pass costs more in page faults than the pass itself.
  thread_local icu::UnicodeString out;
  out.remove();
  // Twice the room a pass needs, so that the two buffers the passes swap
  // between stop growing after the first passes.
  const int32_t room = text.length() + text.length() / 2 + 64;
  if (out.getCapacity() < room) {
    out.getBuffer(2 * room);
    out.releaseBuffer(0);
  }
  matcher->reset(text);
  matcher->useTransparentBounds(transparentBounds);
  const int32_t groups = matcher->groupCount();
  std::vector<std::string> captures(static_cast<std::size_t>(groups) + 1);
  int32_t copied = 0;
  bool matched = false;
  UErrorCode status = U_ZERO_ERROR;
  for (const Region& region : regions) {
    matcher->region(region.start, region.end, status);
    while (U_SUCCESS(status) && matcher->find()) {
      const int32_t start = matcher->start(status);
      const int32_t end = matcher->end(status);
      if (U_FAILURE(status)) break;
      matched = true;
      out.append(text, copied, start - copied);
      for (int32_t group = 0; group <= groups; ++group) {
        auto& capture = captures[static_cast<std::size_t>(group)];
        capture.clear();
        const int32_t groupStart = matcher->start(group, status);
        if (groupStart >= 0) text.tempSubStringBetween(groupStart, matcher->end(group, status)).toUTF8String(capture);
      }
      out.append(icu::UnicodeString::fromUTF8(transform(captures)));
      copied = end;
    }
  }
  matcher->reset(kNoText);
  if (U_FAILURE(status) || !matched) return;
  out.append(text, copied, text.length() - copied);
  text.swap(out);
}

std::vector<Region> wholeText(const icu::UnicodeString& text) { return {{0, text.length()}}; }

// The maximal runs of characters for which `inRun` holds that contain at least
// one for which `required` holds. A pattern whose every match is made of such
// characters and needs such a one matches only inside these runs, and
// matching each run on its own finds the same matches as the whole text.
template <typename InRun, typename Required>
std::vector<Region> runsOf(const icu::UnicodeString& text, InRun inRun, Required required) {
  std::vector<Region> runs;
  const char16_t* units = text.getBuffer();
  const int32_t length = text.length();
  for (int32_t i = 0; i < length;) {
    if (!inRun(units[i])) {
      ++i;
      continue;
    }
    const int32_t start = i;
    bool holdsRequired = false;
    for (; i < length && inRun(units[i]); ++i) holdsRequired = holdsRequired || required(units[i]);
    if (holdsRequired) runs.push_back({start, i});
  }
  return runs;
}

bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string cardinal(std::uint64_t n) {
  if (n < 20) return kOnes[n];
  if (n < 100) {
    std::string words = kTens[n / 10];
    if (n % 10 != 0) words += std::string("-") + kOnes[n % 10];
    return words;
  }
  if (n < 1000) {
    std::string words = std::string(kOnes[n / 100]) + " hundred";
    if (n % 100 != 0) words += " " + cardinal(n % 100);
    return words;
  }
  std::string words;
  for (const auto& [value, word] : kScales) {
    if (n < value) continue;
    if (!words.empty()) words += ", ";
    words += cardinal(n / value) + " " + word;
    n %= value;
  }
  if (n > 0) words += ", " + cardinal(n);
  return words;
}

// Digits too long for a 64-bit integer are said one by one.
std::string digitByDigit(std::string_view digits) {
  std::string words;
  for (char digit : digits) {
    if (!words.empty()) words += ' ';
    words += kOnes[static_cast<std::size_t>(digit - '0')];
  }
  return words;
}

// The words of a run of ASCII digits: its value's cardinal words, or each
// digit's word when the value does not fit in 64 bits.
std::string numberWords(std::string_view digits) {
  if (const auto value = parseDecimalInt64(digits)) return cardinalWords(*value);
  return digitByDigit(digits);
}

std::string expandNumber(std::string_view digits) {
  const auto value = parseDecimalInt64(digits);
  if (!value) return " " + digitByDigit(digits) + " ";
  const std::int64_t n = *value;
  if (n == 2000) return " two thousand ";
  if (n > 2000 && n < 2010) return " two thousand " + cardinalWords(n % 100) + " ";
  if (n > 1000 && n < 3000) {
    const std::int64_t hundreds = n / 100;
    const std::int64_t rest = n % 100;
    if (rest == 0) return " " + cardinalWords(hundreds) + " hundred ";
    if (rest < 10) return " " + cardinalWords(hundreds) + " oh " + cardinalWords(rest) + " ";
    return " " + cardinalWords(hundreds) + " " + cardinalWords(rest) + " ";
  }
  return " " + cardinalWords(n) + " ";
}

// One amount of money as digits the number pass spells later: the value as
// written, or the digits themselves when they do not fit in 64 bits.
struct Amount {
  std::string digits;
  bool zero = true;
  bool one = false;
};

Amount readAmount(std::string_view piece) {
  if (const auto value = parseDecimalInt64(piece)) {
    return {std::to_string(*value), *value == 0, *value == 1};
  }
  if (allDigits(piece)) return {std::string(piece), false, false};
  return {};
}

std::string expandDollars(const std::string& amount) {
  std::vector<std::string_view> pieces;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t dot = amount.find('.', begin);
    pieces.push_back(std::string_view(amount).substr(begin, dot == std::string::npos ? std::string::npos : dot - begin));
    if (dot == std::string::npos) break;
    begin = dot + 1;
  }
  if (pieces.size() >= 3) return " " + amount + " dollars ";
  const Amount dollars = readAmount(pieces[0]);
  Amount cents;
  if (pieces.size() == 2) {
    cents = readAmount(pieces[1]);
    // "$1.5" is one dollar fifty: a single cents digit counts tens of cents.
    if (pieces[1].size() == 1 && !cents.zero) cents = {cents.digits + "0", false, false};
  }
  const std::string dollarUnit = dollars.one ? "dollar" : "dollars";
  const std::string centUnit = cents.one ? "cent" : "cents";
  if (!dollars.zero && !cents.zero) {
    return " " + dollars.digits + " " + dollarUnit + ", " + cents.digits + " " + centUnit + " ";
  }
  if (!dollars.zero) return " " + dollars.digits + " " + dollarUnit + " ";
  if (!cents.zero) return " " + cents.digits + " " + centUnit + " ";
  return " zero dollars ";
}

std::string expandFraction(std::string_view numerator, std::string_view denominator) {
  const auto n = parseDecimalInt64(numerator);
  const auto d = parseDecimalInt64(denominator);
  if (n && d) {
    if (*n == 1 && *d == 2) return " one half ";
    if (*n == 1 && *d == 4) return " one quarter ";
    if (*d == 4) return " " + cardinalWords(*n) + " quarters ";
    if (*d == 2) return " " + cardinalWords(*n) + " halves ";
  }
  return " " + numberWords(numerator) + " " + ordinalize(numberWords(denominator)) + " ";
}

std::string withEachReplaced(std::string text, char from, std::string_view to) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == from) {
      out += to;
    } else {
      out += c;
    }
  }
  return out;
}

// Sets `folded` to the text with ASCII letters lower-cased and every other
// character a blank. False when the text holds a character that case-folds
// differently (such as "ſ", which matches "s" without regard to case).
bool asciiFolded(const icu::UnicodeString& text, std::string& folded) {
  folded.assign(static_cast<std::size_t>(text.length()), ' ');
  const char16_t* units = text.getBuffer();
  for (int32_t i = 0; i < text.length(); ++i) {
    const char16_t unit = units[i];
    if (unit < 0x80) {
      folded[static_cast<std::size_t>(i)] = static_cast<char>(unit >= 'A' && unit <= 'Z' ? unit - 'A' + 'a' : unit);
    } else if (u_hasBinaryProperty(text.char32At(i), UCHAR_CHANGES_WHEN_CASEFOLDED)) {
      return false;
    }
  }
  return true;
}

bool isAsciiWordCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Where "\b" + abbreviation + "\b" can match, without regard to case: each
// place the folded text spells the abbreviation with no ASCII word character
// on either side. Without a folded text, anywhere.
std::vector<Region> candidates(const icu::UnicodeString& text, const std::string* folded,
                               std::string_view abbreviation) {
  if (folded == nullptr) return wholeText(text);
  std::vector<Region> found;
  for (std::size_t at = folded->find(abbreviation); at != std::string::npos;
       at = folded->find(abbreviation, at + 1)) {
    const std::size_t after = at + abbreviation.size();
    if (at > 0 && isAsciiWordCharacter((*folded)[at - 1])) continue;
    if (after < folded->size() && isAsciiWordCharacter((*folded)[after])) continue;
    found.push_back({static_cast<int32_t>(at), static_cast<int32_t>(after)});
  }
  return found;
}

// Each expansion is made of whole words that are no abbreviation, so it never
// creates a match for a later one: an abbreviation missing from the folded
// text of an earlier pass is missing from the text of every later one.
void expandAbbreviations(icu::UnicodeString& text) {
  const auto& compiled = patterns().abbreviations;
  thread_local std::string folded;
  bool foldable = asciiFolded(text, folded);
  bool stale = false;
  for (std::size_t i = 0; i < compiled.size(); ++i) {
    const std::string_view abbreviation = kAbbreviations[i].first;
    if (foldable && folded.find(abbreviation) == std::string::npos) continue;
    if (foldable && stale) {
      foldable = asciiFolded(text, folded);
      stale = false;
    }
    const std::string expansion = kAbbreviations[i].second;
    const int32_t lengthBefore = text.length();
    replace(compiled[i].get(), text, candidates(text, foldable ? &folded : nullptr, abbreviation), true,
            [&](const std::vector<std::string>&) { return expansion; });
    stale = stale || text.length() != lengthBefore;
  }
}

// Every match of a number pattern is made of digits and the pattern's own
// marks, and holds the pattern's one required character, so each pass looks
// only at the runs of those characters that hold it.
void normalizeNumbers(icu::UnicodeString& text) {
  const auto& compiled = patterns().numbers;
  const auto runs = [&](auto inRun, char16_t required) {
    return runsOf(text, inRun, [required](char16_t unit) { return unit == required; });
  };
  replace(compiled[commaNumber].get(), text, runs([](char16_t u) { return isDigit(u) || u == u','; }, u','), false,
          [](const std::vector<std::string>& c) { return withEachReplaced(c[1], ',', ""); });
  replace(compiled[pounds].get(), text,
          runs([](char16_t u) { return isDigit(u) || u == u',' || u == u'\u00A3'; }, u'\u00A3'), false,
          [](const std::vector<std::string>& c) { return c[1] + " pounds"; });
  replace(compiled[dollars].get(), text,
          runs([](char16_t u) { return isDigit(u) || u == u',' || u == u'.' || u == u'$'; }, u'$'), false,
          [](const std::vector<std::string>& c) { return expandDollars(c[1]); });
  replace(compiled[fraction].get(), text, runs([](char16_t u) { return isDigit(u) || u == u'/'; }, u'/'), false,
          [](const std::vector<std::string>& c) { return expandFraction(c[1], c[2]); });
  replace(compiled[decimal].get(), text, runs([](char16_t u) { return isDigit(u) || u == u'.'; }, u'.'), false,
          [](const std::vector<std::string>& c) { return withEachReplaced(c[1], '.', " point "); });
  replace(compiled[percent].get(), text,
          runs([](char16_t u) { return isDigit(u) || u == u',' || u == u'.' || u == u'%'; }, u'%'), false,
          [](const std::vector<std::string>& c) { return withEachReplaced(c[1], '%', " percent"); });
  const auto isSuffixLetter = [](char16_t u) {
    return u == u's' || u == u't' || u == u'n' || u == u'd' || u == u'r' || u == u'h';
  };
  replace(compiled[ordinal].get(), text,
          runsOf(text, [&](char16_t u) { return isDigit(u) || isSuffixLetter(u); }, isDigit), false,
          [](const std::vector<std::string>& c) { return " " + ordinalWords(c[0]) + " "; });
  replace(compiled[number].get(), text, runsOf(text, isDigit, isDigit), false,
          [](const std::vector<std::string>& c) { return expandNumber(c[0]); });
}

}  // namespace

std::string normalize(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(mapPunctuations(text));
  expandAbbreviations(unicode);
  normalizeNumbers(unicode);
  return utf8(unicode);
}

std::string mapPunctuations(std::string_view text) {
  std::string current(text);
  if (!UnicodeText::isValidUtf8(current)) current = utf8(icu::UnicodeString::fromUTF8(current));
  std::string next;
  for (const auto& [from, to] : kPunctuations) {
    std::size_t found = current.find(from);
    if (found == std::string::npos) continue;
    next.clear();
    std::size_t copied = 0;
    while (found != std::string::npos) {
      next.append(current, copied, found - copied);
      next += to;
      copied = found + from.size();
      found = current.find(from, copied);
    }
    next.append(current, copied, std::string::npos);
    current.swap(next);
  }
  return current;
}

std::string cardinalWords(std::int64_t n) {
  if (n < 0) return "minus " + cardinal(0 - static_cast<std::uint64_t>(n));
  return cardinal(static_cast<std::uint64_t>(n));
}

std::string ordinalWords(std::string_view token) {
  std::size_t prefix = 0;
  const auto characters = UnicodeText::characters(token);
  for (const auto& character : characters) {
    if (!UnicodeText::isNumber(UnicodeText::firstCodePoint(character))) break;
    prefix += character.size();
  }
  const auto value = prefix == 0 ? std::nullopt : parseDecimalInt64(token.substr(0, prefix));
  if (!value) return std::string(token);
  return ordinalize(cardinalWords(*value));
}

std::string ordinalize(std::string_view words) {
  const std::size_t separator = words.find_last_of(" -");
  const std::string_view last = separator == std::string_view::npos ? words : words.substr(separator + 1);
  std::string ordinal;
  for (const auto& [cardinalWord, ordinalWord] : kIrregularOrdinals) {
    if (last == cardinalWord) ordinal = ordinalWord;
  }
  if (ordinal.empty()) {
    if (!last.empty() && last.back() == 'y') {
      ordinal = std::string(last.substr(0, last.size() - 1)) + "ieth";
    } else {
      ordinal = std::string(last) + "th";
    }
  }
  if (separator == std::string_view::npos || separator == 0) return ordinal;
  return std::string(words.substr(0, separator + 1)) + ordinal;
}

}  // namespace tessaro::LuxTtsEnglishNormalizer
