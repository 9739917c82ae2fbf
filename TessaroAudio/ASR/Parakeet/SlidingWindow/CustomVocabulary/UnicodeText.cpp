/*
 * Implements the custom vocabulary's Unicode helpers on ICU with the root locale. ASCII input
 * takes byte-level shortcuts in lowercasing and segmentation. Other text is converted to ICU's
 * UTF-16 strings, or read in place as UTF-8. Each thread lazily creates its own character break
 * iterator and case map. When ICU cannot create these or cannot normalize, functions fall back to
 * code-point rules, to a second conversion path, or to returning the input unchanged.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/unorm2.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace tessaro::UnicodeText {

namespace {

icu::UnicodeString toUnicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Normalizer instances are owned by ICU and live as long as the process.
std::string normalized(std::string_view text, const icu::Normalizer2* (*instance)(UErrorCode&)) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = instance(status);
  // If ICU cannot supply the normalizer, the input comes back unchanged rather than empty.
  if (U_FAILURE(status)) return std::string(text);
  icu::UnicodeString result = normalizer->normalize(toUnicode(text), status);
  return U_FAILURE(status) ? std::string(text) : toUtf8(result);
}

// A character break iterator for this thread: making one costs far more than
// a short word's segmentation.
icu::BreakIterator* characterIterator() {
  // Built once per thread on first use, because a break iterator holds the text it is scanning. A
  // creation failure leaves it null, and characterBoundaries checks for that.
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return iterator.get();
}

bool isAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string lowercased(std::string_view text) {
  // For ASCII, full default lowercasing changes only A to Z, so a byte loop gives the same result.
  if (isAscii(text)) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  // Straight from UTF-8 to UTF-8 with a case map kept per thread.
  thread_local std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> caseMap = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* made = ucasemap_open("", 0, &status);
    if (U_FAILURE(status)) made = nullptr;
    return std::unique_ptr<UCaseMap, void (*)(UCaseMap*)>(made, &ucasemap_close);
  }();
  const auto length = static_cast<int32_t>(text.size());
  // The case map is used only when it opened and the size fits in int32_t; otherwise the
  // UnicodeString path below runs.
  if (caseMap && static_cast<std::size_t>(length) == text.size()) {
    // Lowercasing can lengthen text (for example, "İ" of two bytes becomes three), hence the spare
    // bytes.
    std::string out(text.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      UErrorCode status = U_ZERO_ERROR;
      const int32_t written = ucasemap_utf8ToLower(caseMap.get(), out.data(), static_cast<int32_t>(out.size()),
                                                   text.data(), length, &status);
      // On overflow, ICU reports the length it needs; the buffer is resized to that and the call
      // is retried once.
      if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(written), '\0');
        continue;
      }
      // Any other failure falls through to the UnicodeString conversion below.
      if (U_FAILURE(status)) break;
      out.resize(static_cast<std::size_t>(written));
      return out;
    }
  }
  icu::UnicodeString unicode = toUnicode(text);
  unicode.toLower(icu::Locale::getRoot());
  return toUtf8(unicode);
}

// Always goes through UTF-16 with the root locale; the result may be longer than the input.
std::string uppercased(std::string_view text) {
  icu::UnicodeString unicode = toUnicode(text);
  unicode.toUpper(icu::Locale::getRoot());
  return toUtf8(unicode);
}

std::string nfc(std::string_view text) { return normalized(text, &icu::Normalizer2::getNFCInstance); }
std::string nfkc(std::string_view text) { return normalized(text, &icu::Normalizer2::getNFKCInstance); }

// For example, "é" decomposes to "e" plus U+0301, the mark is dropped, and "e" remains. Letters
// whose diacritic does not decompose, such as "ø", are kept.
std::string diacriticFolded(std::string_view text) {
  const std::string decomposed = normalized(text, &icu::Normalizer2::getNFDInstance);
  std::string kept;
  kept.reserve(decomposed.size());
  for (char32_t c : codePoints(decomposed))
    if (!isNonspacingMark(c)) appendUtf8(kept, c);
  return nfc(kept);
}

// Byte equality is tried first, so NFC runs only when the bytes differ.
bool canonicallyEqual(std::string_view a, std::string_view b) { return a == b || nfc(a) == nfc(b); }

bool isValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  // A text too long for int32_t is reported as invalid.
  if (static_cast<std::size_t>(length) != text.size()) return false;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::vector<std::size_t> characterBoundaries(std::string_view text) {
  std::vector<std::size_t> boundaries{0};
  if (text.empty()) return boundaries;
  // For example, "a\r\nb" gives {0, 1, 3, 4}.
  if (isAscii(text)) {
    // Every ASCII byte is a character of its own, except CR LF, which is one.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      boundaries.push_back(i + 1);
    }
    return boundaries;
  }
  icu::BreakIterator* iterator = characterIterator();
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  // Without an iterator or a UText, each code point counts as one character. An ill-formed
  // sequence still advances, so the boundaries end at text.size().
  if (iterator == nullptr || U_FAILURE(status)) {
    utext_close(utext);
    // Without ICU's data: one character per code point.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
      UChar32 c;
      U8_NEXT(bytes, i, length, c);
      boundaries.push_back(static_cast<std::size_t>(i));
    }
    return boundaries;
  }
  iterator->setText(utext, status);
  iterator->first();
  // first() is offset 0, which is already stored; each next() yields the end of the next character
  // until DONE.
  for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next())
    boundaries.push_back(static_cast<std::size_t>(end));
  // The iterator keeps no reference to the text once it is given another.
  iterator->setText(icu::UnicodeString());
  utext_close(utext);
  return boundaries;
}

// The views point into `text` and are valid only while its storage lives. Since boundaries always
// holds 0, the reserve count never underflows.
std::vector<std::string_view> characters(std::string_view text) {
  const auto boundaries = characterBoundaries(text);
  std::vector<std::string_view> result;
  result.reserve(boundaries.size() - 1);
  for (std::size_t i = 1; i < boundaries.size(); ++i)
    result.push_back(text.substr(boundaries[i - 1], boundaries[i] - boundaries[i - 1]));
  return result;
}

std::vector<char32_t> codePoints(std::string_view text) {
  std::vector<char32_t> result;
  // Every code point takes at least one byte, so the byte count bounds the result.
  result.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    result.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return result;
}

char32_t firstCodePoint(std::string_view text) {
  if (text.empty()) return U'\uFFFD';
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(bytes, i, static_cast<int32_t>(text.size()), c);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

// Surrogates and values above U+10FFFF cannot be encoded and are appended as U+FFFD instead.
void appendUtf8(std::string& out, char32_t codePoint) {
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(codePoint), error);
  if (error) {
    appendUtf8(out, U'\uFFFD');
    return;
  }
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

namespace {
uint32_t categoryMask(char32_t c) { return U_GET_GC_MASK(static_cast<UChar32>(c)); }
// An ill-formed sequence decodes to a negative value and is never space, so trimming stops at it.
// Zs also covers no-break and ideographic spaces.
bool isSpaceOrTab(UChar32 c) { return c == '\t' || (c >= 0 && (categoryMask(static_cast<char32_t>(c)) & U_GC_ZS_MASK) != 0); }
}  // namespace

// Trims forward from the start, then backward to that start, so the two scans never cross; an
// all-blank text yields an empty view.
std::string_view trimmedSpacesAndTabs(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (!isSpaceOrTab(c)) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, start, previous, c);
    if (!isSpaceOrTab(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

namespace {
}  // namespace

bool isLetter(char32_t c) { return (categoryMask(c) & U_GC_L_MASK) != 0; }
bool isMark(char32_t c) { return (categoryMask(c) & U_GC_M_MASK) != 0; }
bool isNumber(char32_t c) { return (categoryMask(c) & U_GC_N_MASK) != 0; }
bool isDecimalDigit(char32_t c) { return (categoryMask(c) & U_GC_ND_MASK) != 0; }
bool isNonspacingMark(char32_t c) { return (categoryMask(c) & U_GC_MN_MASK) != 0; }
bool isControlOrFormat(char32_t c) { return (categoryMask(c) & (U_GC_CC_MASK | U_GC_CF_MASK)) != 0; }
bool isSpaceSeparator(char32_t c) { return (categoryMask(c) & U_GC_ZS_MASK) != 0; }
bool isMathOrCurrencySymbol(char32_t c) { return (categoryMask(c) & (U_GC_SM_MASK | U_GC_SC_MASK)) != 0; }
bool isWhiteSpace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }
bool isUppercase(char32_t c) { return u_isUUppercase(static_cast<UChar32>(c)); }
bool isLowercase(char32_t c) { return u_isULowercase(static_cast<UChar32>(c)); }

// A character that forms its own cluster has grapheme-break value Other, and NFC leaves it
// unchanged only with quick-check Yes. Both must hold for every code point.
bool eachIsAComposedCharacter(const std::vector<char32_t>& codePoints) {
  for (char32_t c : codePoints) {
    const auto scalar = static_cast<UChar32>(c);
    if (u_getIntPropertyValue(scalar, UCHAR_GRAPHEME_CLUSTER_BREAK) != U_GCB_OTHER ||
        u_getIntPropertyValue(scalar, UCHAR_NFC_QUICK_CHECK) != UNORM_YES)
      return false;
  }
  return true;
}

bool isNewline(char32_t c) {
  // U+000A to U+000D cover line feed, vertical tab, form feed and carriage return.
  return (c >= U'\n' && c <= U'\r') || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

// Works like trimmedSpacesAndTabs but uses the White_Space property, so line breaks are trimmed
// too; an ill-formed sequence stops either scan.
std::string_view trimmedWhiteSpace(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !isWhiteSpace(static_cast<char32_t>(c))) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !isWhiteSpace(static_cast<char32_t>(c))) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace tessaro::UnicodeText
