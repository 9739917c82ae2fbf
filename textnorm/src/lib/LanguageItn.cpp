#include "textnorm/src/lib/LanguageItn.h"

#include "textnorm/src/custom_rules/CustomRules.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/lib/EnglishItn.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <span>

namespace textnorm::lib {

namespace {

namespace de = textnorm::itn::de;
namespace es = textnorm::itn::es;

using Tagger = std::optional<std::string> (*)(std::string_view);
using Chain = std::optional<std::string> (*)(std::string_view);

constexpr Tagger kGermanChain[] = {
    custom_rules::parse, de::whitelist::parse, de::punctuation::parse, de::time::parse,
    de::date::parse,     de::money::parse,     de::measure::parse,     de::electronic::parse,
    de::ordinal::parse,  de::fraction::parse,  de::decimal::parse,     de::cardinal::parse,
    de::telephone::parse,
};

constexpr Tagger kSpanishChain[] = {
    custom_rules::parse, es::whitelist::parse, es::punctuation::parse, es::time::parse,
    es::date::parse,     es::money::parse,     es::measure::parse,     es::electronic::parse,
    es::ordinal::parse,  es::fraction::parse,  es::decimal::parse,     es::cardinal::parse,
    es::telephone::parse,
};

constexpr std::string_view kTrailingMarks[] = {"!", "?", ".", ",", ";", ":", "\u2026"};

std::optional<std::string> firstAnswer(std::span<const Tagger> chain, std::string_view text) {
  for (Tagger tagger : chain) {
    if (std::optional<std::string> answer = tagger(text)) return answer;
  }
  return std::nullopt;
}

std::string withChain(Chain chain, std::string_view text) {
  if (std::optional<std::string> answer = chain(text)) return std::move(*answer);
  if (const auto stripped = strip_trailing_punctuation(text)) {
    // The mark comes back after a space: "5 ." rather than "5.".
    if (std::optional<std::string> answer = chain(stripped->first)) {
      return *answer + " " + std::string(stripped->second);
    }
  }
  return std::string(text);
}

}  // namespace

std::optional<std::string> try_de_taggers(std::string_view text) { return firstAnswer(kGermanChain, text); }

std::optional<std::string> try_es_taggers(std::string_view text) { return firstAnswer(kSpanishChain, text); }

std::optional<std::pair<std::string_view, std::string_view>> strip_trailing_punctuation(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  for (std::string_view mark : kTrailingMarks) {
    if (!s.ends_with(mark)) continue;
    const std::string_view rest = unicode::trim(s.substr(0, s.size() - mark.size()));
    if (rest.empty()) return std::nullopt;
    return std::pair{rest, s.substr(s.size() - mark.size())};
  }
  return std::nullopt;
}

std::string normalize_with_lang(std::string_view text, std::string_view code) {
  const std::string_view s = unicode::trim(text);
  if (code == "de") return withChain(try_de_taggers, s);
  if (code == "es") return withChain(try_es_taggers, s);
  return normalize_inner(s, false);
}

}  // namespace textnorm::lib
