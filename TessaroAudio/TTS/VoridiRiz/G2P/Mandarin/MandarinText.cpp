/*
 * UTF-8 helpers built on ICU. Grapheme splitting uses one root-locale character break iterator per
 * thread, reading the bytes through UText, so its offsets are byte offsets. characters() and the
 * slow path of characterCount() are built on characterBounds(). The scalar helpers decode with
 * U8_NEXT, which reports ill-formed sequences as negative values; these become U+FFFD or a false
 * result. Composing and lower-casing go through icu::UnicodeString and back.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace tessaro::MandarinText {

namespace {

icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::vector<std::size_t> characterBounds(std::string_view text) {
  // Bounds always start with 0, so empty text gives {0} and characters() then yields no entries.
  std::vector<std::size_t> bounds{0};
  if (text.empty()) return bounds;
  UErrorCode status = U_ZERO_ERROR;
  // One iterator per thread: making one costs far more than using it.
  thread_local std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // The iterator reads the UTF-8 bytes in place, so its positions are byte offsets.
  UText* utext = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status);
  // The fallback puts one bound after each scalar. U8_NEXT moves past ill-formed bytes as well, so
  // the loop always advances.
  if (!iterator || U_FAILURE(status)) {
    utext_close(utext);
    for (int32_t i = 0; i < int32_t(text.size());) {
      UChar32 c;
      U8_NEXT(text.data(), i, int32_t(text.size()), c);
      bounds.push_back(std::size_t(i));
    }
    return bounds;
  }
  iterator->setText(utext, status);
  bounds.reserve(text.size() / 2 + 2);
  // next() gives each boundary after 0 until DONE. For "a中" the bounds are {0, 1, 4}.
  for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
    bounds.push_back(std::size_t(end));
  }
  // The iterator keeps a shallow clone that the next call replaces before any use.
  utext_close(utext);
  return bounds;
}

std::vector<std::string> characters(std::string_view text) {
  const std::vector<std::size_t> bounds = characterBounds(text);
  std::vector<std::string> result;
  // bounds always holds at least 0, so size() - 1 cannot wrap.
  result.reserve(bounds.size() - 1);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
    result.emplace_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));
  return result;
}

std::size_t characterCount(std::string_view text) {
  if (text.empty()) return 0;
  // Plain scalars without marks or joiners are one character each; only text
  // with anything else needs the break rules.
  bool simple = true;
  std::size_t count = 0;
  for (int32_t i = 0; i < int32_t(text.size());) {
    UChar32 c;
    U8_NEXT(text.data(), i, int32_t(text.size()), c);
    ++count;
    // A scalar counts as one cluster on its own only if it is well formed, not CR (CR LF is one
    // cluster), at most 0xFFFF, below 0x0300 or in 0x2E80-0x9FFF, and not a nonspacing mark. Any
    // other scalar sends the whole text to the break iterator.
    if (c < 0 || c == '\r' || c > 0xFFFF || (c >= 0x0300 && (c < 0x2E80 || c >= 0xA000)) ||
        u_charType(c) == U_NON_SPACING_MARK) {
      simple = false;
      break;
    }
  }
  return simple ? count : characterBounds(text).size() - 1;
}

char32_t firstScalar(std::string_view text) {
  if (text.empty()) return 0;
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(text.data(), i, int32_t(text.size()), c);
  // An ill-formed first sequence gives U+FFFD, not 0, so it stays apart from the empty-text
  // result.
  return c < 0 ? 0xFFFD : char32_t(c);
}

std::vector<char32_t> scalars(std::string_view text) {
  std::vector<char32_t> out;
  // Every scalar takes at least one byte, so the byte count is an upper bound.
  out.reserve(text.size());
  for (int32_t i = 0; i < int32_t(text.size());) {
    UChar32 c;
    U8_NEXT(text.data(), i, int32_t(text.size()), c);
    out.push_back(c < 0 ? 0xFFFD : char32_t(c));
  }
  return out;
}

bool isSingleScalar(std::string_view text) {
  if (text.empty()) return false;
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(text.data(), i, int32_t(text.size()), c);
  // True only for one well-formed scalar that uses every byte: "中" passes, while "中文" and a lone
  // lead byte fail.
  return c >= 0 && i == int32_t(text.size());
}

bool isValidUtf8(std::string_view bytes) {
  // ICU's U8_NEXT refuses overlong forms, surrogates and values above U+10FFFF.
  for (int32_t i = 0; i < int32_t(bytes.size());) {
    UChar32 c;
    U8_NEXT(bytes.data(), i, int32_t(bytes.size()), c);
    if (c < 0) return false;
  }
  return true;
}

void appendScalar(std::string& out, char32_t scalar) {
  char buffer[4];
  int32_t length = 0;
  UBool error = false;
  // U8_APPEND flags surrogates and values above U+10FFFF, and those append the three bytes of
  // U+FFFD instead.
  U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, UChar32(scalar), error);
  if (error) {
    out += "\xEF\xBF\xBD";
    return;
  }
  out.append(buffer, std::size_t(length));
}

std::string fromScalar(char32_t scalar) {
  std::string out;
  appendScalar(out, scalar);
  return out;
}

std::string composed(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // On any ICU failure the input comes back unchanged, so callers always get text.
  if (U_FAILURE(status) || nfc == nullptr) return std::string(text);
  const icu::UnicodeString result = nfc->normalize(unicode(text), status);
  return U_FAILURE(status) ? std::string(text) : utf8(result);
}

std::string lowercased(std::string_view text) {
  icu::UnicodeString value = unicode(text);
  // The root locale applies no language-specific casing rules.
  value.toLower(icu::Locale::getRoot());
  return utf8(value);
}

bool isWhiteSpace(char32_t scalar) { return u_hasBinaryProperty(UChar32(scalar), UCHAR_WHITE_SPACE); }

bool isHorizontalWhiteSpace(char32_t scalar) {
  // Tab is a control, not a Zs separator, so it is tested on its own. Line ends are neither, so
  // they are never trimmed.
  return scalar == '\t' || u_charType(UChar32(scalar)) == U_SPACE_SEPARATOR;
}

}  // namespace tessaro::MandarinText
