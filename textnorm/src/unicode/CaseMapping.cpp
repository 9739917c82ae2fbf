/*
 * Lower-cases UTF-8 in ICU's root locale and tests for upper-case letters. toLowerFull and
 * LowerCased both return ASCII text lowered directly. Otherwise toLowerFull uses ICU's C case map
 * with a grow-and-retry buffer. LowerCased uses the C++ CaseMap with edits, recording for each
 * byte of the lowered text the original byte it came from. source reads that record to map a
 * position back.
 */
#include "textnorm/src/unicode/CaseMapping.h"

#include "textnorm/src/text/TextEdits.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace textnorm::unicode {

namespace {

// The unique_ptr deleter closes the case map on every exit, including a throw.
struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

std::runtime_error caseMappingError(UErrorCode status) {
  return std::runtime_error(std::string("lower-casing failed: ") + u_errorName(status));
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string toLowerFull(std::string_view text) {
  // The root locale's lower case of an ASCII letter is the ASCII one; most
  // text the taggers see is ASCII, and this spares ICU's case map.
  if (isAscii(text)) return edit::asciiLower(text);
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale name is the root locale: no Turkish or Lithuanian rules.
  std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
  if (U_FAILURE(status)) throw caseMappingError(status);
  // The buffer starts at the input's size; when that is too small, ICU reports the length it
  // needs.
  std::string out(text.size(), '\0');
  for (;;) {
    // ICU functions do nothing when handed a failure status, so the status is reset before each
    // try.
    status = U_ZERO_ERROR;
    int32_t length = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                          static_cast<int32_t>(text.size()), &status);
    // On overflow, length is the full size needed, so the second pass fits.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) throw caseMappingError(status);
    out.resize(static_cast<size_t>(length));
    return out;
  }
}

LowerCased::LowerCased(std::string_view text) {
  if (isAscii(text)) {
    lower_ = edit::asciiLower(text);
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::Edits edits;
  icu::StringByteSink<std::string> sink(&lower_);
  icu::CaseMap::utf8ToLower("", U_FOLD_CASE_DEFAULT,
                            icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, &edits,
                            status);
  if (U_FAILURE(status)) throw caseMappingError(status);
  // One entry per lowered byte plus one for the end. Each starts at text.size(), so the end
  // position maps to the original's end.
  source_.assign(lower_.size() + 1, text.size());
  icu::Edits::Iterator it = edits.getFineIterator();
  while (it.next(status)) {
    const auto from = static_cast<std::size_t>(it.sourceIndex());
    const auto to = static_cast<std::size_t>(it.destinationIndex());
    // "İ" (2 bytes) lowered to "i̇" (3 bytes) is a change, so all three bytes map to the start of
    // "İ". An unchanged span maps byte for byte.
    for (std::size_t i = 0; i < static_cast<std::size_t>(it.newLength()); ++i) {
      // Inside a changed character every byte belongs to its start.
      source_[to + i] = it.hasChange() ? from : from + i;
    }
  }
  // it.next reports its own failure through status, which is checked only after the loop.
  if (U_FAILURE(status)) throw caseMappingError(status);
}

std::size_t LowerCased::source(std::size_t position) const {
  // ASCII lowering keeps every length, so a position is its own source, clamped to the end.
  if (source_.empty()) return std::min(position, lower_.size());
  // Positions past the end clamp to the last entry, the original's end.
  return source_[std::min(position, source_.size() - 1)];
}

bool isUpperCase(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_UPPERCASE_LETTER; }

bool startsWithUpperCase(std::string_view text) {
  if (text.empty()) return false;
  int32_t i = 0;
  UChar32 c;
  // An ill-formed first character decodes as a negative value and counts as not upper case.
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
  return c >= 0 && isUpperCase(static_cast<char32_t>(c));
}

}  // namespace textnorm::unicode
