#include "textnorm/src/lib/UnspacedSentence.h"

#include "textnorm/src/lib/SentencePieces.h"
#include "textnorm/src/unicode/Utf8.h"

#include <algorithm>
#include <utility>

namespace textnorm::lib {

namespace {

// Full-width digits, and the full-width marks that stand between digits
// (， － ． ／ ：), the percent sign and the yen sign: they read with the digits.
bool isFullWidthDigit(char32_t c) { return c >= U'\uFF10' && c <= U'\uFF19'; }
bool isFullWidthInnerMark(char32_t c) { return c == U'\uFF0C' || (c >= U'\uFF0D' && c <= U'\uFF0F') || c == U'\uFF1A'; }

// A character of the unspaced scripts: from the CJK radicals (U+2E80) up,
// but the full-width forms that read with digits.
bool isScriptCharacter(char32_t c, char32_t next) {
  if (c < U'\u2E80') return false;
  if (isFullWidthDigit(c) || c == U'\uFF05' || c == U'\uFFE5') return false;
  const bool nextIsDigit = (next >= U'0' && next <= U'9') || isFullWidthDigit(next);
  return !(isFullWidthInnerMark(c) && nextIsDigit);
}

// The characters of the scripts that the Japanese and Chinese taggers read
// beside digits (第3, 2024年5月3日, 3時15分, 8点15分, 50元, 500円): a span
// holding any other is no reading, and is not asked.
constexpr std::u32string_view kReadCharacters = U"第年月日号時时点分円元";

bool isDigitOrLatin(char32_t c) {
  return (c >= U'0' && c <= U'9') || isFullWidthDigit(c) || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// Marks after which a spoken form needs no space of its own.
bool isScriptMark(char32_t c) { return (c >= U'\u3000' && c <= U'\u303F') || (c >= U'\uFF01' && c <= U'\uFF0F'); }

}  // namespace

std::vector<Pretoken> unspaced_tokens(std::string_view sentence) {
  std::vector<Pretoken> out;
  for (const Pretoken& token : sentence_tokens(sentence)) {
    const std::u32string chars = unicode::toCodePoints(token.text);
    std::string_view separator = token.separator;
    std::u32string run;
    auto emit = [&](std::u32string piece) {
      if (piece.empty()) return;
      out.push_back({unicode::toUtf8(piece), separator});
      separator = "";
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const char32_t next = i + 1 < chars.size() ? chars[i + 1] : U'\0';
      if (!isScriptCharacter(chars[i], next)) {
        run += chars[i];
        continue;
      }
      emit(std::exchange(run, {}));
      emit(std::u32string(1, chars[i]));
    }
    emit(std::move(run));
  }
  return out;
}

std::string normalize_unspaced_sentence(std::string_view text, std::size_t max_span, const SpanParser& parser) {
  return normalize_in_pieces(text, Joining::oneSpace, [&parser, max_span](std::string_view piece) {
    const std::vector<Pretoken> tokens = unspaced_tokens(piece);
    // The script's words glued to a spoken form on either side.
    auto gluedWord = [](const Pretoken& token, bool before) {
      const std::u32string chars = unicode::toCodePoints(token.text);
      const char32_t c = before ? chars.back() : chars.front();
      return isScriptCharacter(c, U'\0') && !isScriptMark(c);
    };
    return normalize_tokens_in_context(
        tokens, std::vector<TokenRole>(tokens.size(), TokenRole::word), max_span,
        [&](std::string_view span, std::span<const Pretoken> before,
            std::span<const Pretoken> after) -> std::optional<std::pair<std::string, std::uint8_t>> {
          const std::u32string chars = unicode::toCodePoints(span);
          if (std::none_of(chars.begin(), chars.end(), isDigitOrLatin)) return std::nullopt;
          const bool unread = std::any_of(chars.begin(), chars.end(), [](char32_t c) {
            return isScriptCharacter(c, U'0') && kReadCharacters.find(c) == std::u32string_view::npos;
          });
          if (unread) return std::nullopt;
          std::optional<std::pair<std::string, std::uint8_t>> answer = parser(span);
          if (!answer) return std::nullopt;
          // The span's first token is the one right after `before`.
          const bool gluedBefore =
              !before.empty() && tokens[before.size()].separator.empty() && gluedWord(before.back(), true);
          const bool gluedAfter = !after.empty() && after.front().separator.empty() && gluedWord(after.front(), false);
          answer->first = (gluedBefore ? " " : "") + std::move(answer->first) + (gluedAfter ? " " : "");
          return answer;
        });
  });
}

}  // namespace textnorm::lib
