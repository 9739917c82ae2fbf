/*
 * Turns a spoken punctuation name into its mark. parse lower-cases and trims the text, then
 * compares it whole against the PUNCTUATION table. Only an exact match counts, so "Comma" gives
 * "," but "a comma" gives nothing.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::itn::en::punctuation {

namespace {

// Several names may write the same mark: "period" and "dot" both write ".", and "slash" and
// "forward slash" both write "/".
struct Mark {
  std::string_view spoken;
  std::string_view written;
};

// Compared in this order; the first equal name answers.
constexpr std::array<Mark, 38> PUNCTUATION{{
    {"exclamation point", "!"}, {"exclamation mark", "!"},  {"question mark", "?"},    {"open parenthesis", "("},
    {"close parenthesis", ")"}, {"left parenthesis", "("},  {"right parenthesis", ")"}, {"open bracket", "["},
    {"close bracket", "]"},     {"left bracket", "["},      {"right bracket", "]"},    {"open brace", "{"},
    {"close brace", "}"},       {"left brace", "{"},        {"right brace", "}"},      {"double quote", "\""},
    {"single quote", "'"},      {"forward slash", "/"},     {"back slash", "\\"},      {"period", "."},
    {"dot", "."},               {"comma", ","},             {"colon", ":"},            {"semicolon", ";"},
    {"hyphen", "-"},            {"dash", "-"},              {"ellipsis", "..."},       {"ampersand", "&"},
    {"asterisk", "*"},          {"at sign", "@"},           {"hash", "#"},             {"percent", "%"},
    {"plus", "+"},              {"equals", "="},            {"tilde", "~"},            {"underscore", "_"},
    {"pipe", "|"},              {"slash", "/"},
}};

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = unicode::toLowerFull(text);
  // The trimmed name views lower, so lower must outlive it.
  const std::string_view name = unicode::trim(lower);
  for (const Mark& mark : PUNCTUATION) {
    // Every spoken name in the table is lower case, so it can match the lowered input.
    if (mark.spoken == name) return std::string(mark.written);
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::en::punctuation
