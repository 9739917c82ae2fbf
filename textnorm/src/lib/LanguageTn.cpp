#include "textnorm/src/lib/LanguageTn.h"

#include "textnorm/src/lib/EnglishTn.h"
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
// measure, date, time, electronic, telephone, ordinal, decimal, cardinal
// (and in French, Spanish, German and Hindi a range and a quantity with a
// sign after the telephone number, which a span of digits must show itself
// to be).
// The scores would only break ties between equally long spans, which the
// longest-first search never has.
constexpr std::array<ChainRow, 12> kFrenchChain{{
    {fr::whitelist::parse, 100, true},
    {fr::money::parse, 95, true},
    {fr::measure::parse, 90, true},
    {fr::date::parse, 88, true},
    {fr::time::parse, 85, true},
    {fr::electronic::parse, 82, true},
    {fr::telephone::parse, 78, true},
    {fr::range::parse, 77, true},
    {fr::sign::parse, 76, true},
    {fr::ordinal::parse, 75, true},
    {fr::decimal::parse, 73, true},
    {fr::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 12> kSpanishChain{{
    {es::whitelist::parse, 100, true},
    {es::money::parse, 95, true},
    {es::measure::parse, 90, true},
    {es::date::parse, 88, true},
    {es::time::parse, 85, true},
    {es::electronic::parse, 82, true},
    {es::telephone::parse, 78, true},
    {es::range::parse, 77, true},
    {es::sign::parse, 76, true},
    {es::ordinal::parse, 75, true},
    {es::decimal::parse, 73, true},
    {es::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 12> kGermanChain{{
    {de::whitelist::parse, 100, true},
    {de::money::parse, 95, true},
    {de::measure::parse, 90, true},
    {de::date::parse, 88, true},
    {de::time::parse, 85, true},
    {de::electronic::parse, 82, true},
    {de::telephone::parse, 78, true},
    {de::range::parse, 77, true},
    {de::sign::parse, 76, true},
    {de::ordinal::parse, 75, true},
    {de::decimal::parse, 73, true},
    {de::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 10> kChineseChain{{
    {zh::whitelist::parse, 100, true},
    {zh::money::parse, 95, true},
    {zh::measure::parse, 90, true},
    {zh::date::parse, 88, true},
    {zh::time::parse, 85, true},
    {zh::electronic::parse, 82, true},
    {zh::telephone::parse, 78, true},
    {zh::ordinal::parse, 75, true},
    {zh::decimal::parse, 73, true},
    {zh::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 12> kHindiChain{{
    {hi::whitelist::parse, 100, true},
    {hi::money::parse, 95, true},
    {hi::measure::parse, 90, true},
    {hi::date::parse, 88, true},
    {hi::time::parse, 85, true},
    {hi::electronic::parse, 82, true},
    {hi::telephone::parse, 78, true},
    {hi::range::parse, 77, true},
    {hi::sign::parse, 76, true},
    {hi::ordinal::parse, 75, true},
    {hi::decimal::parse, 73, true},
    {hi::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 10> kJapaneseChain{{
    {ja::whitelist::parse, 100, true},
    {ja::money::parse, 95, true},
    {ja::measure::parse, 90, true},
    {ja::date::parse, 88, true},
    {ja::time::parse, 85, true},
    {ja::electronic::parse, 82, true},
    {ja::telephone::parse, 78, true},
    {ja::ordinal::parse, 75, true},
    {ja::decimal::parse, 73, true},
    {ja::cardinal::parse, 70, true},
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
  if (const std::optional<Chain> chain = language_chain(code)) return normalize_sentence(*chain, text, max_span);
  return tn_normalize_sentence_with_max_span(text, max_span);
}

std::string tn_normalize_sentence_lang(std::string_view text, std::string_view code) {
  return tn_normalize_sentence_with_max_span_lang(text, code, kDefaultMaxSpan);
}

}  // namespace textnorm::lib
