#include "textnorm/src/lib/LanguageTn.h"

#include "textnorm/src/lib/EnglishTn.h"
#include "textnorm/src/lib/UnspacedSentence.h"
#include "textnorm/src/tn/AsciiDigits.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/tn/es/Taggers.h"
#include "textnorm/src/tn/fr/Taggers.h"
#include "textnorm/src/tn/hi/Taggers.h"
#include "textnorm/src/tn/ja/Taggers.h"
#include "textnorm/src/tn/zh/Taggers.h"

#include <array>

namespace textnorm::lib {

namespace {

namespace de = tn::de;
namespace es = tn::es;
namespace fr = tn::fr;
namespace hi = tn::hi;
namespace ja = tn::ja;
namespace zh = tn::zh;

// Every language asks its classes in the same order: whitelist, money,
// measure, date, time, electronic, telephone, ordinal, decimal, cardinal;
// Hindi, Japanese and Chinese read a colon that is no clock time as a score
// right after the time.
// The scores would only break ties between equally long spans, which the
// longest-first search never has.
constexpr std::array<ChainRow, 10> kFrenchChain{{
    {fr::whitelist::parse, 100, true},
    {fr::money::parse, 95, true},
    {fr::measure::parse, 90, true},
    {fr::date::parse, 88, true},
    {fr::time::parse, 85, true},
    {fr::electronic::parse, 82, true},
    {fr::telephone::parse, 78, true},
    {fr::ordinal::parse, 75, true},
    {fr::decimal::parse, 73, true},
    {fr::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 10> kSpanishChain{{
    {es::whitelist::parse, 100, true},
    {es::money::parse, 95, true},
    {es::measure::parse, 90, true},
    {es::date::parse, 88, true},
    {es::time::parse, 85, true},
    {es::electronic::parse, 82, true},
    {es::telephone::parse, 78, true},
    {es::ordinal::parse, 75, true},
    {es::decimal::parse, 73, true},
    {es::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 10> kGermanChain{{
    {de::whitelist::parse, 100, true},
    {de::money::parse, 95, true},
    {de::measure::parse, 90, true},
    {de::date::parse, 88, true},
    {de::time::parse, 85, true},
    {de::electronic::parse, 82, true},
    {de::telephone::parse, 78, true},
    {de::ordinal::parse, 75, true},
    {de::decimal::parse, 73, true},
    {de::cardinal::parse, 70, true},
}};

// Japanese and Chinese write full-width digits, Hindi Devanagari ones: their
// taggers read them as ASCII digits.
template <Tagger parse>
std::optional<std::string> anyDigits(std::string_view text) {
  if (!tn::has_other_forms(text)) return parse(text);
  return parse(tn::with_ascii_digits(text));
}

constexpr std::array<ChainRow, 11> kChineseChain{{
    {anyDigits<zh::whitelist::parse>, 100, true},
    {anyDigits<zh::money::parse>, 95, true},
    {anyDigits<zh::measure::parse>, 90, true},
    {anyDigits<zh::date::parse>, 88, true},
    {anyDigits<zh::time::parse>, 85, true},
    {anyDigits<zh::score::parse>, 84, true},
    {anyDigits<zh::electronic::parse>, 82, true},
    {anyDigits<zh::telephone::parse>, 78, true},
    {anyDigits<zh::ordinal::parse>, 75, true},
    {anyDigits<zh::decimal::parse>, 73, true},
    {anyDigits<zh::cardinal::parse>, 70, true},
}};

constexpr std::array<ChainRow, 11> kHindiChain{{
    {anyDigits<hi::whitelist::parse>, 100, true},
    {anyDigits<hi::money::parse>, 95, true},
    {anyDigits<hi::measure::parse>, 90, true},
    {anyDigits<hi::date::parse>, 88, true},
    {anyDigits<hi::time::parse>, 85, true},
    {anyDigits<hi::score::parse>, 84, true},
    {anyDigits<hi::electronic::parse>, 82, true},
    {anyDigits<hi::telephone::parse>, 78, true},
    {anyDigits<hi::ordinal::parse>, 75, true},
    {anyDigits<hi::decimal::parse>, 73, true},
    {anyDigits<hi::cardinal::parse>, 70, true},
}};

constexpr std::array<ChainRow, 11> kJapaneseChain{{
    {anyDigits<ja::whitelist::parse>, 100, true},
    {anyDigits<ja::money::parse>, 95, true},
    {anyDigits<ja::measure::parse>, 90, true},
    {anyDigits<ja::date::parse>, 88, true},
    {anyDigits<ja::time::parse>, 85, true},
    {anyDigits<ja::score::parse>, 84, true},
    {anyDigits<ja::electronic::parse>, 82, true},
    {anyDigits<ja::telephone::parse>, 78, true},
    {anyDigits<ja::ordinal::parse>, 75, true},
    {anyDigits<ja::decimal::parse>, 73, true},
    {anyDigits<ja::cardinal::parse>, 70, true},
}};
struct LanguageChain {
  std::string_view code;
  Chain chain;
};

constexpr std::array<LanguageChain, 6> kLanguageChains{{
    {"fr", kFrenchChain},
    {"es", kSpanishChain},
    {"de", kGermanChain},
    {"zh", kChineseChain},
    {"hi", kHindiChain},
    {"ja", kJapaneseChain},
}};

constexpr std::size_t kDefaultMaxSpan = 16;

}  // namespace

std::optional<Chain> language_chain(std::string_view code) {
  // Codes are compared as exact bytes: "FR", "fr " and "fra" are other
  // codes and are served in English.
  for (const LanguageChain& language : kLanguageChains) {
    if (language.code == code) return language.chain;
  }
  return std::nullopt;
}

std::string tn_normalize_lang(std::string_view text, std::string_view code) {
  if (code == "hi") return tn_normalize_lang_hi(text);
  if (code == "ja") return tn_normalize_lang_ja(text);
  if (const std::optional<Chain> chain = language_chain(code)) return normalize_expression(*chain, text);
  return tn_normalize(text);
}

std::string tn_normalize_lang_hi(std::string_view text) { return normalize_expression(kHindiChain, text); }

std::string tn_normalize_lang_ja(std::string_view text) { return normalize_expression(kJapaneseChain, text); }

std::string tn_normalize_sentence_with_max_span_lang(std::string_view text, std::string_view code,
                                                     std::size_t max_span) {
  // Japanese and Chinese glue numbers to the words around them.
  if (code == "ja") return normalize_unspaced_sentence(kJapaneseChain, text, max_span);
  if (code == "zh") return normalize_unspaced_sentence(kChineseChain, text, max_span);
  if (const std::optional<Chain> chain = language_chain(code)) return normalize_sentence(*chain, text, max_span);
  return tn_normalize_sentence_with_max_span(text, max_span);
}

std::string tn_normalize_sentence_lang(std::string_view text, std::string_view code) {
  return tn_normalize_sentence_with_max_span_lang(text, code, kDefaultMaxSpan);
}

}  // namespace textnorm::lib
