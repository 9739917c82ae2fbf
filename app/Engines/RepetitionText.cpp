/*
 * Splits UTF-8 text into grapheme clusters and builds everything else on normalForm: sentences cut
 * at terminator clusters and tokens found by an ICU regex each keep their raw text beside its
 * normal form, words splits a normal form, and joinedWithout rebuilds text from tokens. The token
 * pattern is compiled once into a function-local static. Each tokens call makes its own matcher
 * and UText and closes both before it returns.
 */
#include "app/Engines/RepetitionText.h"

#include "app/Engines/Graphemes.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace tolvane::RepetitionGuard {

namespace {

// U8_NEXT decodes one code point and leaves a negative value when the leading bytes are malformed.
UChar32 firstCodePoint(std::string_view cluster) {
  int32_t offset = 0;
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(cluster.data()), offset, static_cast<int32_t>(cluster.size()), c);
  return c;
}

// A character counts as a letter or a number by its first code point, the
// base of any combining marks that follow it.
bool isLetterOrNumber(std::string_view cluster) {
  const UChar32 c = firstCodePoint(cluster);
  // A malformed cluster is neither letter nor number, so normalForm drops it from the key.
  if (c < 0) return false;
  // The numeric-type check admits number characters that are not alphabetic, such as digits.
  return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLineBreak(std::string_view cluster) {
  // "\r\n" arrives as one cluster, so a Windows line end closes one sentence, not two.
  return cluster == "\n" || cluster == "\r" || cluster == "\r\n" || cluster == "\v" || cluster == "\f" ||
         cluster == "\u0085" || cluster == "\u2028" || cluster == "\u2029";
}

bool isTerminator(std::string_view cluster) {
  return cluster == "." || cluster == "!" || cluster == "?" || isLineBreak(cluster);
}

std::string lowerCased(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale makes lower-casing independent of the user's locale.
  unicode.toLower(icu::Locale::getRoot());
  std::string lowered;
  unicode.toUTF8String(lowered);
  return lowered;
}

bool holdsMoreThanSpacesAndTabs(std::string_view text) {
  return text.find_first_not_of(" \t") != std::string_view::npos;
}

// Compiled once; a matcher is made per call because matchers are not thread-safe.
const icu::RegexPattern* tokenPattern() {
  static const std::unique_ptr<icu::RegexPattern> pattern = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(u"\\S+"), 0, status));
    if (U_FAILURE(status)) compiled.reset();
    return compiled;
  }();
  return pattern.get();
}

}  // namespace

std::string normalForm(std::string_view text) {
  const std::string lowered = lowerCased(text);
  std::string key;
  bool pendingSpace = false;
  for (std::string_view cluster : Graphemes::split(lowered)) {
    // Only U+0020 counts here. Leading spaces set nothing because the key is still empty, and a
    // pending space is written only before the next kept cluster, so trailing spaces vanish. A
    // punctuation cluster leaves the pending space alone, so "Hi ,  there!" becomes "hi there".
    if (cluster == " ") {
      pendingSpace = !key.empty();
    } else if (isLetterOrNumber(cluster)) {
      if (pendingSpace) key += ' ';
      pendingSpace = false;
      key += cluster;
    }
  }
  return key;
}

std::vector<Sentence> normalizedSentences(std::string_view text) {
  std::vector<Sentence> sentences;
  std::size_t begin = 0;
  std::size_t position = 0;
  for (std::string_view cluster : Graphemes::split(text)) {
    // position is the byte offset just past the current cluster, so raw runs from the previous cut
    // through this terminator.
    position += cluster.size();
    if (!isTerminator(cluster)) continue;
    const std::string_view raw = text.substr(begin, position - begin);
    std::string key = normalForm(raw);
    // begin still advances past a skipped piece, so its text is lost from any rebuild. For "Hi...
    // there." the sentences are "Hi." and " there.", and the two extra dots are gone.
    if (!key.empty()) sentences.push_back({std::string(raw), std::move(key)});
    begin = position;
  }
  const std::string_view rest = text.substr(begin);
  // The key of this final stretch is not checked, so a trailing ")" becomes a sentence with an
  // empty key.
  if (holdsMoreThanSpacesAndTabs(rest)) sentences.push_back({std::string(rest), normalForm(rest)});
  return sentences;
}

std::vector<std::string> words(std::string_view key) {
  std::vector<std::string> result;
  std::size_t begin = 0;
  // Using <= gives one last pass with begin equal to the size: find fails, end equals begin and
  // nothing is added. An empty key therefore yields no words, and double spaces yield no empty
  // words.
  while (begin <= key.size()) {
    std::size_t end = key.find(' ', begin);
    if (end == std::string_view::npos) end = key.size();
    if (end > begin) result.emplace_back(key.substr(begin, end - begin));
    begin = end + 1;
  }
  return result;
}

std::vector<std::string> normalizedWords(std::string_view text) { return words(normalForm(text)); }

std::optional<std::vector<Token>> tokens(std::string_view text) {
  const icu::RegexPattern* pattern = tokenPattern();
  // A null pattern means the compilation in tokenPattern failed.
  if (pattern == nullptr) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
  // The UText reads the bytes of `text` in place, so `text` must outlive the matcher, which holds
  // because both are local to this call.
  UText input = UTEXT_INITIALIZER;
  utext_openUTF8(&input, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) {
    utext_close(&input);
    return std::nullopt;
  }
  matcher->reset(&input);
  std::vector<Token> result;
  // Over UTF-8 input the match positions are byte offsets into `text`.
  while (matcher->find(status) && U_SUCCESS(status)) {
    const auto begin = static_cast<std::size_t>(matcher->start64(status));
    const auto end = static_cast<std::size_t>(matcher->end64(status));
    const std::string_view raw = text.substr(begin, end - begin);
    result.push_back({std::string(raw), normalForm(raw)});
  }
  // The matcher refers to the UText, so it is destroyed before utext_close releases the input.
  matcher.reset();
  utext_close(&input);
  // An error partway through discards the tokens found so far.
  if (U_FAILURE(status)) return std::nullopt;
  return result;
}

std::string joinedWithout(const std::vector<Token>& tokens, std::size_t cutBegin, std::size_t cutEnd) {
  std::string joined;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // With cutBegin >= cutEnd nothing is cut. For tokens a b c d and the cut [1, 3) the result is
    // "a d".
    if (i >= cutBegin && i < cutEnd) continue;
    if (!joined.empty()) joined += ' ';
    joined += tokens[i].raw;
  }
  return joined;
}

}  // namespace tolvane::RepetitionGuard
