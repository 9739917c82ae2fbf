/*
 * Turns one spoken expression into its written form by language code. German, Spanish and French
 * walk a fixed chain of taggers in which the user's rules come first and every later tagger's
 * answer must read back to the words said; each chain gets one retry with a trailing punctuation
 * mark set aside. French then tries a number before a single word. Hindi, Japanese and Chinese run
 * their whole-text passes, and any other code goes to the English routine. Every route gets the
 * trimmed text, and German, Spanish or French text that nothing reads comes back trimmed and
 * otherwise unchanged.
 */
#include "textnorm/src/lib/LanguageItn.h"

#include "textnorm/src/custom_rules/CustomRules.h"
#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/lib/EnglishItn.h"
#include "textnorm/src/lib/TaggerChain.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <span>
#include <vector>

namespace textnorm::lib {

namespace {

namespace de = textnorm::itn::de;
namespace es = textnorm::itn::es;
namespace fr = textnorm::itn::fr;

using Chain = std::optional<std::string> (*)(std::string_view);

// The first answer of the taggers that reads back to what was said: a tagger
// whose digits say something else (numbers said one after another summed
// into one) passes the text on to the next. The user's own rules, first in
// every chain, are taken as they are.
std::optional<std::string> firstReadBack(std::span<const Tagger> taggers, std::string_view text,
                                         const itn::SpokenForms& forms) {
  for (std::size_t i = 0; i < taggers.size(); ++i) {
    std::optional<std::string> answer = taggers[i](text);
    // Index 0 is custom_rules::parse in every chain, so it is the one tagger exempt from the
    // read-back check; moving another tagger to the front would exempt that tagger instead.
    if (answer && (i == 0 || itn::readsBack(text, *answer, forms))) return answer;
  }
  return std::nullopt;
}

// Order is precedence: the first tagger with an accepted answer wins, so earlier classes such as
// time and date take a span before cardinal can.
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

// French asks the spelled-word tagger early and fractions before ordinals
// ("trois cinquièmes" is 3/5).
constexpr Tagger kFrenchChain[] = {
    custom_rules::parse,  fr::whitelist::parse, fr::punctuation::parse, fr::word::parse,
    fr::time::parse,      fr::date::parse,      fr::money::parse,       fr::measure::parse,
    fr::electronic::parse, fr::fraction::parse, fr::ordinal::parse,     fr::decimal::parse,
    fr::cardinal::parse,  fr::telephone::parse,
};

constexpr std::string_view kTrailingMarks[] = {"!", "?", ".", ",", ";", ":", "\u2026"};

std::optional<std::string> withChain(Chain chain, std::string_view text) {
  // The whole text goes first, so a chain that reads the mark itself keeps it glued to its answer.
  if (std::optional<std::string> answer = chain(text)) return answer;
  if (const auto stripped = strip_trailing_punctuation(text)) {
    // The mark comes back after a space: "5 ." rather than "5.".
    if (std::optional<std::string> answer = chain(stripped->first)) {
      // If the chain reads "drei" as "3", then "drei!" gives "3 !".
      return *answer + " " + std::string(stripped->second);
    }
  }
  return std::nullopt;
}

// A number of 10 or more before one other word: "vingt-deux pommes" and
// "vingt deux pommes" are "22 pommes".
std::optional<std::string> frenchCountedWord(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  if (words.size() < 2) return std::nullopt;
  const std::string number = unicode::toLowerFull(edit::join(std::span(words).first(words.size() - 1), " "));
  // With exactly two words any single number word may go on; with more, the leading words must
  // make one compound below a hundred, so a longer run of number words is not summed here.
  if (words.size() > 2 && !fr::cardinal::is_compound_below_hundred(number)) return std::nullopt;
  const std::optional<int128::Value> value = fr::cardinal::words_to_number(number);
  // A value below 10 is rejected, so "trois pommes" is left as it was said.
  if (!value || *value < 10) return std::nullopt;
  // Only the number words were lowercased; the counted word keeps its own case.
  std::string written = int128::toDecimal(*value) + " " + std::string(words.back());
  // "vingt trente" is two numbers, not 20 and a word.
  if (!itn::readsBack(text, written, fr::spoken_forms())) return std::nullopt;
  return written;
}

}  // namespace

// Each chain passes its own language's spoken forms, so readsBack compares digits with words of
// that language.
std::optional<std::string> try_de_taggers(std::string_view text) {
  return firstReadBack(kGermanChain, text, de::spoken_forms());
}

std::optional<std::string> try_es_taggers(std::string_view text) {
  return firstReadBack(kSpanishChain, text, es::spoken_forms());
}

std::optional<std::string> try_fr_taggers(std::string_view text) {
  return firstReadBack(kFrenchChain, text, fr::spoken_forms());
}

std::string normalize_lang_ja(std::string_view text) { return textnorm::itn::ja::run_passes(text); }

std::string normalize_lang_zh(std::string_view text) { return textnorm::itn::zh::run_passes(text); }

std::optional<std::pair<std::string_view, std::string_view>> strip_trailing_punctuation(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  for (std::string_view mark : kTrailingMarks) {
    // Nothing in the loop changes s, so a mark is looked for only at the very end; a mark followed
    // by another mark is not found.
    if (!s.ends_with(mark)) continue;
    const std::string_view rest = unicode::trim(s.substr(0, s.size() - mark.size()));
    // A text that is only a mark ("?") is not split, so the chain never gets an empty text.
    if (rest.empty()) return std::nullopt;
    // Both views point into the caller's text and live no longer than it.
    return std::pair{rest, s.substr(s.size() - mark.size())};
  }
  return std::nullopt;
}

std::string written_with_lang(std::string_view text, std::string_view code) {
  const std::string_view s = unicode::trim(text);
  if (code == "hi") return textnorm::itn::hi::written_passes(textnorm::itn::hi::decompose_nukta(s));
  if (code == "ja") return textnorm::itn::ja::written_passes(s);
  if (code == "zh") return textnorm::itn::zh::written_passes(s);
  // Other codes are passed the untrimmed text, since normalize_with_lang trims it itself.
  return normalize_with_lang(text, code);
}

std::string normalize_with_lang(std::string_view text, std::string_view code) {
  const std::string_view s = unicode::trim(text);
  // A failed chain yields the trimmed input rather than an empty string.
  if (code == "de") return withChain(try_de_taggers, s).value_or(std::string(s));
  if (code == "es") return withChain(try_es_taggers, s).value_or(std::string(s));
  if (code == "fr") {
    if (std::optional<std::string> answer = withChain(try_fr_taggers, s)) return std::move(*answer);
    // The counted-word reading runs only after the whole chain, with its retry, has failed.
    return frenchCountedWord(s).value_or(std::string(s));
  }
  if (code == "hi") return textnorm::itn::hi::run_passes(textnorm::itn::hi::decompose_nukta(s));
  if (code == "ja") return normalize_lang_ja(s);
  if (code == "zh") return normalize_lang_zh(s);
  // English gets the trimmed text too.
  return normalize_inner(s, false);
}

}  // namespace textnorm::lib
