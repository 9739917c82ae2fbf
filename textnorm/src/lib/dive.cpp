/*
 * Exposes the normalizers to C. Each entry passes its C strings to exportString, together with a
 * routine over the accepted text and, where one is given, the language code. dive_tn_fst picks a
 * grammar route by code, and the tn_ entries and the plain entries call the library's own
 * routines. The rule entries edit the custom rule list and catch every exception at the C
 * boundary: when one is thrown, they do nothing or answer 0.
 */
#include "textnorm/dive.h"

#include "textnorm/src/custom_rules/CustomRules.h"
#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/lib/EnglishItn.h"
#include "textnorm/src/lib/EnglishTn.h"
#include "textnorm/src/lib/ExportWrapper.h"
#include "textnorm/src/lib/GrammarReadBack.h"
#include "textnorm/src/lib/LanguageTn.h"
#include "textnorm/src/lib/SentencePieces.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Entry = std::string (*)(std::string_view);

// One entry for each language code that a grammar route serves.
struct GrammarRoute {
  std::string_view code;
  Entry normalize;
};

// Compared in this order, exactly and case-sensitively.
constexpr std::array<GrammarRoute, 7> kGrammarRoutes{{
    {"en", textnorm::fst::en::normalize},
    {"zh", textnorm::fst::zh::normalize},
    {"ja", textnorm::fst::ja::normalize},
    {"fr", textnorm::fst::fr::normalize},
    {"es", textnorm::fst::es::normalize},
    {"de", textnorm::fst::de::normalize},
    {"hi", textnorm::fst::hi::normalize},
}};

// dive_version hands out a pointer to this literal, which lasts for the whole program and must
// never be given to dive_free_string.
constexpr const char* kVersion = "0.3.0";

constexpr std::size_t kDefaultItnMaxSpan = 16;

}  // namespace

// The text is cut into sentence pieces, and each piece is normalized by the grammar whose code
// matches. The written white space is put back around and between the pieces. Each piece and its
// grammar answer go to keepNumbersThatReadBack, and its result is what is kept. A code that no
// route matches, such as "EN" or "en-US", gives no answer.
extern "C" char* dive_tn_fst(const char* text, const char* lang) {
  return textnorm::lib::exportString(
      [](std::string_view accepted, std::string_view code) -> std::optional<std::string> {
        for (const GrammarRoute& route : kGrammarRoutes) {
          if (route.code == code) {
            return textnorm::lib::normalize_in_pieces(
                accepted, textnorm::lib::Joining::asWritten, [&route, code](std::string_view piece) {
                  return textnorm::lib::keepNumbersThatReadBack(piece, route.normalize(piece), code);
                });
          }
        }
        return std::nullopt;
      },
      text, lang);
}

extern "C" char* dive_tn_normalize(const char* text) {
  return textnorm::lib::exportString(textnorm::lib::tn_normalize, text);
}

extern "C" char* dive_tn_normalize_sentence(const char* text) {
  return textnorm::lib::exportString(textnorm::lib::tn_normalize_sentence, text);
}

extern "C" char* dive_tn_normalize_sentence_with_max_span(const char* text, unsigned int max_span) {
  return textnorm::lib::exportString(
      [max_span](std::string_view accepted) {
        return textnorm::lib::tn_normalize_sentence_with_max_span(accepted, max_span);
      },
      text);
}

extern "C" char* dive_tn_normalize_lang(const char* text, const char* lang) {
  return textnorm::lib::exportString(textnorm::lib::tn_normalize_lang, text, lang);
}

extern "C" char* dive_tn_normalize_sentence_lang(const char* text, const char* lang) {
  return textnorm::lib::exportString(textnorm::lib::tn_normalize_sentence_lang, text, lang);
}

extern "C" char* dive_tn_normalize_sentence_with_max_span_lang(const char* text, const char* lang,
                                                               unsigned int max_span) {
  return textnorm::lib::exportString(
      [max_span](std::string_view accepted, std::string_view code) {
        return textnorm::lib::tn_normalize_sentence_with_max_span_lang(accepted, code, max_span);
      },
      text, lang);
}

extern "C" char* dive_normalize(const char* text) {
  return textnorm::lib::exportString([](std::string_view accepted) { return textnorm::lib::normalize(accepted); },
                                     text);
}

// Any nonzero int means true, and max_span is left unset (nullopt).
extern "C" char* dive_normalize_with_options(const char* text, int digit_by_digit, int keep_second) {
  const textnorm::lib::NormalizeOptions options{
      .max_span = std::nullopt, .digit_by_digit = digit_by_digit != 0, .keep_second = keep_second != 0};
  return textnorm::lib::exportString(
      [&options](std::string_view accepted) { return textnorm::lib::normalize_with_options(accepted, options); },
      text);
}

extern "C" char* dive_normalize_sentence(const char* text) {
  return textnorm::lib::exportString(
      [](std::string_view accepted) { return textnorm::lib::normalize_sentence(accepted); }, text);
}

extern "C" char* dive_normalize_sentence_with_options(const char* text, int digit_by_digit, unsigned int max_span,
                                                      int keep_second) {
  // Through C, a span of 0 asks for the default.
  const std::size_t span = max_span == 0 ? kDefaultItnMaxSpan : max_span;
  return textnorm::lib::exportString(
      [&](std::string_view accepted) {
        return textnorm::lib::normalize_sentence_inner(accepted, span, digit_by_digit != 0, keep_second != 0);
      },
      text);
}

// A rule is added only when both strings are accepted. If either one is rejected, the call returns
// silently with nothing added, and the caller is not told which string failed.
extern "C" void dive_add_rule(const char* spoken, const char* written) {
  try {
    const std::optional<std::string_view> key = textnorm::lib::acceptText(spoken);
    if (!key) return;
    const std::optional<std::string_view> form = textnorm::lib::acceptText(written);
    if (!form) return;
    textnorm::custom_rules::add_rule(*key, *form);
  } catch (...) {
    // Out of memory: the list is left as it was.
  }
}

// Answers 1 only when spoken is accepted and remove_rule reports a removal; a rejected string, an
// absent rule and any exception all give 0.
extern "C" int dive_remove_rule(const char* spoken) {
  try {
    const std::optional<std::string_view> key = textnorm::lib::acceptText(spoken);
    return key && textnorm::custom_rules::remove_rule(*key) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" void dive_clear_rules(void) {
  try {
    textnorm::custom_rules::clear_rules();
  } catch (...) {
    // A lock the system cannot take: nothing was removed.
  }
}

// A failure reads as 0, the same as an empty list, so a 0 alone does not prove the list is empty.
extern "C" size_t dive_rule_count(void) {
  try {
    return textnorm::custom_rules::rule_count();
  } catch (...) {
    return 0;
  }
}

// std::free takes only null or a pointer from malloc, calloc or realloc; the string of
// dive_version is a literal and must not be passed here.
extern "C" void dive_free_string(char* s) { std::free(s); }

extern "C" const char* dive_version(void) { return kVersion; }
