/*
 * UTF-8 text helpers built on ICU. Most of them step through scalars in place with U8_NEXT and
 * U8_PREV, and ill-formed bytes read as U+FFFD. Grapheme splitting, character properties and
 * root-locale case mapping go through ICU. Where the helpers need UTF-16, text is converted to
 * icu::UnicodeString and back.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

namespace tessaro::PocketTtsText {
namespace {

// The scalar at `index` and the index after it; U+FFFD for ill-formed bytes.
UChar32 nextScalar(std::string_view text, int32_t& index) {
  UChar32 scalar;
  // U8_NEXT moves index past the scalar and sets a negative value for ill-formed bytes.
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, int32_t(text.size()), scalar);
  return scalar < 0 ? 0xFFFD : scalar;
}

UChar32 previousScalar(std::string_view text, int32_t& index) {
  UChar32 scalar;
  // U8_PREV moves index back to the start of the scalar that ends at index.
  U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, index, scalar);
  return scalar < 0 ? 0xFFFD : scalar;
}

// The space separators category (Zs) covers U+0020 and the no-break spaces. Tab is a control
// character, so it is added by hand.
bool isSpaceOrTab(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

bool isLineBreak(UChar32 c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

template <typename Predicate>
std::string trimmed(std::string_view text, Predicate drop) {
  int32_t begin = 0;
  while (begin < int32_t(text.size())) {
    int32_t next = begin;
    if (!drop(nextScalar(text, next))) break;
    begin = next;
  }
  int32_t end = int32_t(text.size());
  while (end > begin) {
    int32_t previous = end;
    if (!drop(previousScalar(text, previous))) break;
    end = previous;
  }
  return std::string(text.substr(std::size_t(begin), std::size_t(end - begin)));
}

UChar32 firstScalar(std::string_view character) {
  int32_t index = 0;
  // Empty text gives scalar 0, which has no letter, numeric or uppercase property, so the
  // predicates built on this return false for it.
  return character.empty() ? 0 : nextScalar(character, index);
}

icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

void appendScalar(std::string& out, UChar32 scalar) {
  char buffer[4];
  int32_t length = 0;
  U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buffer), length, scalar);  // a scalar takes at most 4 bytes
  out.append(buffer, std::size_t(length));
}

}  // namespace

// Splits text into grapheme clusters with the root-locale character break iterator; e, followed by
// a combining acute accent, stays one element. Empty text gives an empty vector. If the iterator
// cannot be made, each code point becomes its own element.
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> result;
  if (text.empty()) return result;
  const icu::UnicodeString source = unicode(text);
  UErrorCode status = U_ZERO_ERROR;
  // One iterator per thread: making one is far dearer than using it.
  thread_local std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (!iterator) {
    for (int32_t i = 0; i < source.length();) {
      const int32_t start = i;
      // moveIndex32 steps over a surrogate pair as one code point.
      i = source.moveIndex32(i, 1);
      result.push_back(utf8(source.tempSubStringBetween(start, i)));
    }
    return result;
  }
  iterator->setText(source);
  // Each adjacent pair of boundaries, from first() to DONE, bounds one cluster.
  for (int32_t start = iterator->first(), end = iterator->next(); end != icu::BreakIterator::DONE;
       start = end, end = iterator->next()) {
    result.push_back(utf8(source.tempSubStringBetween(start, end)));
  }
  return result;
}

std::string trimSpaces(std::string_view text) { return trimmed(text, isSpaceOrTab); }

std::string trimAllWhitespace(std::string_view text) {
  return trimmed(text, [](UChar32 c) { return isSpaceOrTab(c) || isLineBreak(c); });
}

// Every scalar is re-encoded, so ill-formed bytes come out as the bytes of U+FFFD even where
// nothing is straightened.
std::string straightenQuotes(std::string_view text, PocketTtsLanguage language) {
  const bool french = language == PocketTtsLanguage::french24L;
  std::string out;
  out.reserve(text.size());
  for (int32_t index = 0; index < int32_t(text.size());) {
    const UChar32 c = nextScalar(text, index);
    if (c == 0x2018 || c == 0x2019) {
      out += '\'';
    } else if (c == 0x201C || c == 0x201D || (french && (c == 0xAB || c == 0xBB))) {
      out += '"';
    } else if (french && (c == 0xA0 || c == 0x202F)) {
      out += ' ';
    } else {
      appendScalar(out, c);
    }
  }
  return out;
}

// Line breaks count as white space here. Runs at either end become one space and are not removed;
// for example, "a \n\t b" becomes "a b".
std::string collapseWhitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inRun = false;
  for (int32_t index = 0; index < int32_t(text.size());) {
    const UChar32 c = nextScalar(text, index);
    if (u_isUWhiteSpace(c)) {
      if (!inRun) out += ' ';
      inRun = true;
    } else {
      appendScalar(out, c);
      inRun = false;
    }
  }
  return out;
}

// Only U+0020 splits, so "  a  b " gives ["a", "b"]. When start reaches the end, find fails, end
// equals start, nothing is added, and the loop breaks.
std::vector<std::string> splitAtSpaces(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t space = text.find(' ', start);
    const std::size_t end = space == std::string_view::npos ? text.size() : space;
    if (end > start) words.emplace_back(text.substr(start, end - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return words;
}

// Joins the half-open range [begin, end). The caller keeps end within words.size().
std::string joinWithSpaces(const std::vector<std::string>& words, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) out += ' ';
    out += words[i];
  }
  return out;
}

bool isNumeric(std::string_view character) {
  // Any numeric type counts: decimal digits and also characters such as ½.
  return u_getIntPropertyValue(firstScalar(character), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The mask covers every letter category: Lu, Ll, Lt, Lm and Lo.
bool isLetter(std::string_view character) { return (U_GET_GC_MASK(firstScalar(character)) & U_GC_L_MASK) != 0; }

bool isUppercase(std::string_view character) { return u_isUUppercase(firstScalar(character)); }

// The root locale applies no language-specific rules.
std::string lowercased(std::string_view text) { return utf8(unicode(text).toLower(icu::Locale::getRoot())); }

std::string uppercased(std::string_view text) { return utf8(unicode(text).toUpper(icu::Locale::getRoot())); }

}  // namespace tessaro::PocketTtsText
