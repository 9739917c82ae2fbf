#include "textnorm/src/lib/LanguageTn.h"

#include "textnorm/src/lib/EnglishTn.h"
#include "textnorm/src/lib/GermanSentences.h"
#include "textnorm/src/lib/SentencePieces.h"
#include "textnorm/src/lib/UnspacedSentence.h"
#include "textnorm/src/tn/AsciiDigits.h"
#include "textnorm/src/tn/SpokenReadBack.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/tn/es/Taggers.h"
#include "textnorm/src/tn/fr/Taggers.h"
#include "textnorm/src/tn/hi/Taggers.h"
#include "textnorm/src/tn/ja/Taggers.h"
#include "textnorm/src/tn/zh/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <utility>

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
// German, Spanish and French read a score or a ratio after the time, and
// Hindi, Japanese and Chinese a colon that is no clock time. French,
// Spanish, German and Hindi read a range and a quantity with a sign after
// the telephone number, which a span of digits must show itself to be.
// The scores would only break ties between equally long spans, which the
// longest-first search never has.
constexpr std::array<ChainRow, 13> kFrenchChain{{
    {fr::whitelist::parse, 100, true},
    {fr::money::parse, 95, true},
    {fr::measure::parse, 90, true},
    {fr::date::parse, 88, true},
    {fr::time::parse, 85, true},
    {fr::score::parse, 84, true},
    {fr::electronic::parse, 82, true},
    {fr::telephone::parse, 78, true},
    {fr::range::parse, 77, true},
    {fr::sign::parse, 76, true},
    {fr::ordinal::parse, 75, true},
    {fr::decimal::parse, 73, true},
    {fr::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 13> kSpanishChain{{
    {es::whitelist::parse, 100, true},
    {es::money::parse, 95, true},
    {es::measure::parse, 90, true},
    {es::date::parse, 88, true},
    {es::time::parse, 85, true},
    {es::score::parse, 84, true},
    {es::electronic::parse, 82, true},
    {es::telephone::parse, 78, true},
    {es::range::parse, 77, true},
    {es::sign::parse, 76, true},
    {es::ordinal::parse, 75, true},
    {es::decimal::parse, 73, true},
    {es::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 13> kGermanChain{{
    {de::whitelist::parse, 100, true},
    {de::money::parse, 95, true},
    {de::measure::parse, 90, true},
    {de::date::parse, 88, true},
    {de::time::parse, 85, true},
    {de::score::parse, 84, true},
    {de::electronic::parse, 82, true},
    {de::telephone::parse, 78, true},
    {de::range::parse, 77, true},
    {de::sign::parse, 76, true},
    {de::ordinal::parse, 75, true},
    {de::decimal::parse, 73, true},
    {de::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 11> kChineseChain{{
    {zh::whitelist::parse, 100, true},
    {zh::money::parse, 95, true},
    {zh::measure::parse, 90, true},
    {zh::date::parse, 88, true},
    {zh::time::parse, 85, true},
    {zh::score::parse, 84, true},
    {zh::electronic::parse, 82, true},
    {zh::telephone::parse, 78, true},
    {zh::ordinal::parse, 75, true},
    {zh::decimal::parse, 73, true},
    {zh::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 13> kHindiChain{{
    {hi::whitelist::parse, 100, true},
    {hi::money::parse, 95, true},
    {hi::measure::parse, 90, true},
    {hi::date::parse, 88, true},
    {hi::time::parse, 85, true},
    {hi::score::parse, 84, true},
    {hi::electronic::parse, 82, true},
    {hi::telephone::parse, 78, true},
    {hi::range::parse, 77, true},
    {hi::sign::parse, 76, true},
    {hi::ordinal::parse, 75, true},
    {hi::decimal::parse, 73, true},
    {hi::cardinal::parse, 70, true},
}};

constexpr std::array<ChainRow, 11> kJapaneseChain{{
    {ja::whitelist::parse, 100, true},
    {ja::money::parse, 95, true},
    {ja::measure::parse, 90, true},
    {ja::date::parse, 88, true},
    {ja::time::parse, 85, true},
    {ja::score::parse, 84, true},
    {ja::electronic::parse, 82, true},
    {ja::telephone::parse, 78, true},
    {ja::ordinal::parse, 75, true},
    {ja::decimal::parse, 73, true},
    {ja::cardinal::parse, 70, true},
}};
using Forms = const tn::RouteForms& (*)();

// A tagger whose answer must say the numbers of its span with their values
// as written: one that does not is no answer, and the chain asks the next
// tagger; where none passes, the span is not replaced.
template <Tagger parse, Forms forms>
std::optional<std::string> checked(std::string_view span) {
  std::optional<std::string> answer = parse(span);
  if (answer && !tn::saysNumbersOf(span, *answer, forms())) return std::nullopt;
  return answer;
}

template <const auto& rows, Forms forms, std::size_t... row>
constexpr std::array<ChainRow, sizeof...(row)> checkedRows(std::index_sequence<row...>) {
  return {{{checked<rows[row].parse, forms>, rows[row].score, rows[row].single_expression}...}};
}

// The chain of `rows` with each tagger checked by `forms`.
template <const auto& rows, Forms forms>
constexpr auto checkedChain = checkedRows<rows, forms>(std::make_index_sequence<rows.size()>());

constexpr auto kCheckedFrench = checkedChain<kFrenchChain, tn::fr::read_back_forms>;
constexpr auto kCheckedSpanish = checkedChain<kSpanishChain, tn::es::read_back_forms>;
constexpr auto kCheckedGerman = checkedChain<kGermanChain, tn::de::read_back_forms>;
constexpr auto kCheckedChinese = checkedChain<kChineseChain, tn::zh::read_back_forms>;
constexpr auto kCheckedHindi = checkedChain<kHindiChain, tn::hi::read_back_forms>;
constexpr auto kCheckedJapanese = checkedChain<kJapaneseChain, tn::ja::read_back_forms>;

// Japanese and Chinese write full-width digits, Hindi Devanagari ones: the
// taggers are asked with them as ASCII digits, once per span; a text no
// tagger reads stays as written.
std::optional<std::pair<std::string, std::uint8_t>> parseAnyDigits(Chain chain, std::string_view span) {
  if (!tn::has_other_forms(span)) return parse_span(chain, span);
  return parse_span(chain, tn::with_ascii_digits(span));
}

std::string expressionAnyDigits(Chain chain, std::string_view text) {
  const std::string_view trimmed = unicode::trim(text);
  if (!tn::has_other_forms(trimmed)) return normalize_expression(chain, trimmed);
  const std::string folded = tn::with_ascii_digits(trimmed);
  std::string spoken = normalize_expression(chain, folded);
  return spoken == folded ? std::string(trimmed) : spoken;
}

// The sentence's tokens with the danda that closes a Hindi sentence ("।",
// "॥") cut from the word it is glued to, as a full stop is: "3:2।" is a
// score and its sentence's end.
std::vector<Pretoken> hindiTokens(std::string_view piece) {
  std::vector<Pretoken> tokens;
  for (Pretoken& token : sentence_tokens(piece)) {
    std::string_view mark;
    for (std::string_view danda : {"\u0964", "\u0965"}) {
      if (token.text.size() > danda.size() && token.text.ends_with(danda)) mark = danda;
    }
    if (mark.empty()) {
      tokens.push_back(std::move(token));
      continue;
    }
    token.text.resize(token.text.size() - mark.size());
    tokens.push_back(std::move(token));
    tokens.push_back({std::string(mark), ""});
  }
  return tokens;
}

std::string hindiSentence(std::string_view text, std::size_t max_span) {
  return normalize_in_pieces(text, Joining::oneSpace, [max_span](std::string_view piece) {
    return normalize_tokens(hindiTokens(piece), max_span,
                            [](std::string_view span) { return parseAnyDigits(kCheckedHindi, span); });
  });
}

struct LanguageChain {
  std::string_view code;
  Chain chain;
};

constexpr std::array<LanguageChain, 6> kLanguageChains{{
    {"fr", kCheckedFrench},
    {"es", kCheckedSpanish},
    {"de", kCheckedGerman},
    {"zh", kCheckedChinese},
    {"hi", kCheckedHindi},
    {"ja", kCheckedJapanese},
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
  if (code == "zh") return expressionAnyDigits(kCheckedChinese, text);
  if (const std::optional<Chain> chain = language_chain(code)) return normalize_expression(*chain, text);
  return tn_normalize(text);
}

std::string tn_normalize_lang_hi(std::string_view text) { return expressionAnyDigits(kCheckedHindi, text); }

std::string tn_normalize_lang_ja(std::string_view text) { return expressionAnyDigits(kCheckedJapanese, text); }

std::string tn_normalize_sentence_with_max_span_lang(std::string_view text, std::string_view code,
                                                     std::size_t max_span) {
  // German numbers are read by the words around them ("am 3. Mai" against
  // "Ich bin 30.").
  if (code == "de") return normalize_sentence(kCheckedGerman, text, max_span, german_sentence_context());
  // Japanese and Chinese glue numbers to the words around them.
  if (code == "ja") {
    return normalize_unspaced_sentence(text, max_span, [](std::string_view span) {
      return parseAnyDigits(kCheckedJapanese, span);
    });
  }
  if (code == "zh") {
    return normalize_unspaced_sentence(text, max_span, [](std::string_view span) {
      return parseAnyDigits(kCheckedChinese, span);
    });
  }
  if (code == "hi") return hindiSentence(text, max_span);
  if (const std::optional<Chain> chain = language_chain(code)) return normalize_sentence(*chain, text, max_span);
  return tn_normalize_sentence_with_max_span(text, max_span);
}

std::string tn_normalize_sentence_lang(std::string_view text, std::string_view code) {
  return tn_normalize_sentence_with_max_span_lang(text, code, kDefaultMaxSpan);
}

}  // namespace textnorm::lib
