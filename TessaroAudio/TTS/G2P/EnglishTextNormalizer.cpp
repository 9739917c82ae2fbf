#include "TessaroAudio/TTS/G2P/EnglishTextNormalizer.h"

#include "TessaroAudio/TTS/SSML/SayAsInterpreter.h"
#include "textnorm/dive.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessaro {
namespace {

using icu::UnicodeString;
using Groups = std::vector<std::string>;
using Transform = std::function<std::optional<std::string>(const Groups&)>;

// Every pattern opens with this guard: no match starts right after an ASCII
// letter, a digit, a period, a comma or a colon, so digits inside words,
// versions, grouped thousands and bare clock times stay as written.
#define TOLVANE_GUARD "(?<![A-Za-z0-9.,:])"

// Compiled for UTF-8 with Unicode properties (so \s is any white space) and
// JIT-compiled when the platform allows; read-only afterwards, shared by all
// threads. A failure to compile is a programming error.
struct CompiledPattern {
  pcre2_code* code = nullptr;
  explicit CompiledPattern(const char* pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_UCP, &error,
                         &offset, nullptr);
    if (!code) std::abort();
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  }
  ~CompiledPattern() { pcre2_code_free(code); }
  CompiledPattern(const CompiledPattern&) = delete;
  CompiledPattern& operator=(const CompiledPattern&) = delete;
};

bool containsDigit(const std::string& text) {
  const UnicodeString u = UnicodeString::fromUTF8(text);
  for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
    const auto type = u_charType(u.char32At(i));
    if (type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER) return true;
  }
  return false;
}

std::string dehyphenate(std::string text) {
  for (char& c : text) {
    if (c == '-') c = ' ';
  }
  return text;
}

std::string spell(const std::string& content, const char* kind) { return SayAsInterpreter::interpret(content, kind); }

std::optional<std::int64_t> parseInteger(const std::string& text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string pluralizeLastWord(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= text.size()) {
    size_t blank = text.find(' ', start);
    if (blank == std::string::npos) blank = text.size();
    if (blank > start) words.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  if (words.empty()) return text;
  std::string& last = words.back();
  if (last.back() == 'y') last = last.substr(0, last.size() - 1) + "ies";
  else last += "s";
  std::string out;
  for (const auto& word : words) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::optional<std::string> meridiemTime(const Groups& g) {
  const std::string time = dehyphenate(spell(g[1] + ":" + g[2], "time"));
  if (containsDigit(time)) return std::nullopt;
  return time + ((g[3] == "p" || g[3] == "P") ? " p m" : " a m");
}

std::optional<std::string> decade(const Groups& g) {
  const std::string& digits = g[1];
  const auto value = parseInteger(digits);
  if (digits.back() != '0' || !value || *value == 0) return std::nullopt;
  const std::string words = dehyphenate(spell(digits, digits.size() == 4 ? "year" : "cardinal"));
  if (words.empty() || containsDigit(words)) return std::nullopt;
  return pluralizeLastWord(words);
}

std::optional<std::string> decimal(const Groups& g) {
  const std::string whole = dehyphenate(spell(g[1], "cardinal"));
  const std::string fraction = spell(g[2], "digits");
  if (containsDigit(whole) || containsDigit(fraction)) return std::nullopt;
  return whole + " point " + fraction;
}

std::optional<std::string> ordinal(const Groups& g) {
  const auto n = parseInteger(g[1]);
  if (!n) return std::nullopt;
  const char* expected = "th";
  const std::int64_t tens = *n % 100;
  if (tens < 11 || tens > 13) {
    switch (*n % 10) {
      case 1: expected = "st"; break;
      case 2: expected = "nd"; break;
      case 3: expected = "rd"; break;
      default: break;
    }
  }
  std::string suffix = g[2];
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (suffix != expected) return std::nullopt;
  const std::string words = dehyphenate(spell(g[1], "ordinal"));
  if (containsDigit(words)) return std::nullopt;
  return words;
}

std::optional<std::string> leadingZero(const Groups& g) {
  const std::string words = spell(g[1], "digits");
  if (containsDigit(words)) return std::nullopt;
  return words;
}

std::optional<std::string> year(const Groups& g) {
  const auto value = parseInteger(g[1]);
  if (!value || *value < 1000 || *value > 2099) return std::nullopt;
  const std::string words = dehyphenate(spell(g[1], "year"));
  if (containsDigit(words)) return std::nullopt;
  return words;
}

std::optional<std::string> cardinal(const Groups& g) {
  const std::string words = dehyphenate(spell(g[1], "cardinal"));
  if (containsDigit(words)) return std::nullopt;
  return words;
}

struct Pass {
  std::unique_ptr<CompiledPattern> pattern;
  Transform transform;
};

const std::vector<Pass>& passes() {
  static const std::vector<Pass> all = [] {
    std::vector<Pass> made;
    auto add = [&](const char* pattern, Transform transform) {
      made.push_back(Pass{std::make_unique<CompiledPattern>(pattern), std::move(transform)});
    };
    add(TOLVANE_GUARD "(1[0-2]|[1-9]):([0-5][0-9])\\s*([AaPp])(?:\\.[Mm]\\.?|[Mm])(?![A-Za-z])", meridiemTime);
    add(TOLVANE_GUARD "'?([0-9]{4}|[0-9]{2})s(?![A-Za-z0-9])", decade);
    add(TOLVANE_GUARD "([0-9]+)\\.([0-9]+)(?![A-Za-z0-9])(?![.,:][0-9])", decimal);
    add(TOLVANE_GUARD "([0-9]+)(st|nd|rd|th)(?![A-Za-z])", ordinal);
    add(TOLVANE_GUARD "(0[0-9]+)(?![A-Za-z0-9])(?![.,:][0-9])", leadingZero);
    add(TOLVANE_GUARD "([0-9]{4})(?![A-Za-z0-9])(?![.,:][0-9])", year);
    add(TOLVANE_GUARD "([0-9]+)(?![A-Za-z0-9])(?![.,:][0-9])", cardinal);
    return made;
  }();
  return all;
}

// Finds the matches left to right and rebuilds the text once: a replacement
// never shifts the positions of the other matches, and the transforms are
// pure, so this equals replacing from the last match to the first without
// moving the tail of the text once per match. A text that is not valid UTF-8
// is left to the next pass unchanged. Writes into `result` (whose storage is
// reused across passes) and tells whether anything was replaced.
bool applyPass(const Pass& pass, const std::string& text, std::string& result) {
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(pass.pattern->code, nullptr), pcre2_match_data_free);
  if (!data) return false;
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  result.clear();
  size_t copied = 0;
  size_t offset = 0;
  Groups groups;
  // The text's UTF-8 is checked by the first search only: checking it again
  // at every match would make a pass quadratic in the text's length.
  uint32_t options = 0;
  while (offset <= text.size()) {
    const int count = pcre2_match(pass.pattern->code, subject, text.size(), offset, options, data.get(), nullptr);
    if (count < 0) break;
    options = PCRE2_NO_UTF_CHECK;
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data.get());
    const uint32_t pairs = pcre2_get_ovector_count(data.get());
    groups.clear();
    for (uint32_t group = 0; group < pairs; ++group) {
      // A group that took no part in the match reads as an empty text.
      const PCRE2_SIZE from = vector[2 * group];
      const PCRE2_SIZE to = vector[2 * group + 1];
      groups.push_back(from == PCRE2_UNSET ? std::string() : text.substr(from, to - from));
    }
    if (auto replacement = pass.transform(groups)) {
      result.append(text, copied, vector[0] - copied);
      result += *replacement;
      copied = vector[1];
    }
    // No pattern matches an empty text, so the next search starts after this match.
    offset = vector[1] > vector[0] ? vector[1] : vector[0] + 1;
  }
  if (copied == 0) return false;
  result.append(text, copied, std::string::npos);
  return true;
}

}  // namespace

TextNormalizationLibrary TextNormalizationLibrary::standard() { return {dive_tn_fst, dive_free_string}; }

std::string EnglishTextNormalizer::normalizeForFrontend(const std::string& text, const TextNormalizationLibrary& library) {
  if (char* spoken = library.normalize(text.c_str(), "en")) {
    std::string result(spoken);
    library.release(spoken);
    if (result != text) return result;
  }
  return normalize(text);
}

std::string EnglishTextNormalizer::normalize(const std::string& text) {
  std::string current = text;
  std::string next;
  next.reserve(text.size() * 2);
  for (const auto& pass : passes()) {
    if (applyPass(pass, current, next)) current.swap(next);
  }
  return current;
}

}  // namespace tessaro
