/*
 * UTF-8 text helpers built on ICU: each converts to a UTF-16 UnicodeString, works there, and
 * converts back to UTF-8. When an ICU service cannot be created, the functions fall back to
 * returning the input unchanged, or a count of code points, rather than failing.
 * replacingWholeWords pairs per-code-point case folding with a word break iterator, and removeAll
 * works on raw bytes without ICU.
 */
#include "app/Refinement/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace tolvane::unicode {
namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string trimmedWhitespace(std::string_view text) {
  const icu::UnicodeString u = fromUtf8(text);
  int32_t begin = 0;
  int32_t end = u.length();
  while (begin < end && u_isUWhiteSpace(u.char32At(begin))) begin = u.moveIndex32(begin, 1);
  while (end > begin) {
    const int32_t previous = u.moveIndex32(end, -1);
    if (!u_isUWhiteSpace(u.char32At(previous))) break;
    end = previous;
  }
  // Nothing was trimmed, so the whole string is converted back without building a substring.
  if (begin == 0 && end == u.length()) return toUtf8(u);
  return toUtf8(icu::UnicodeString(u, begin, end - begin));
}

std::size_t characterCount(std::string_view text) {
  const icu::UnicodeString u = fromUtf8(text);
  if (u.isEmpty()) return 0;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Without a break iterator the count is in code points, so an "e" followed by a combining accent
  // counts as 2 instead of 1.
  if (U_FAILURE(status)) return static_cast<std::size_t>(u.countChar32());
  characters->setText(u);
  std::size_t count = 0;
  characters->first();
  while (characters->next() != icu::BreakIterator::DONE) ++count;
  return count;
}

std::string lowercased(std::string_view text) {
  icu::UnicodeString u = fromUtf8(text);
  u.toLower(icu::Locale::getRoot());
  return toUtf8(u);
}

std::string composed(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // On any ICU error the input comes back unchanged and not normalized.
  if (U_FAILURE(status)) return std::string(text);
  const icu::UnicodeString normalized = nfc->normalize(fromUtf8(text), status);
  return U_FAILURE(status) ? std::string(text) : toUtf8(normalized);
}

std::string replacingWholeWords(std::string_view text, std::string_view target, std::string_view replacement) {
  // Empty text or an empty target is returned as is, without passing through ICU.
  if (target.empty() || text.empty()) return std::string(text);
  const icu::UnicodeString source = fromUtf8(text);
  const icu::UnicodeString pattern = fromUtf8(target);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
  // Without word boundaries any match could split a word: replace nothing.
  if (U_FAILURE(status)) return std::string(text);
  words->setText(source);

  // Simple case folding maps one code point to one code point, so positions
  // in the folded strings are positions in the originals.
  std::vector<UChar32> folded;
  std::vector<int32_t> offsets;  // UTF-16 offset of each code point in `source`
  for (int32_t i = 0; i < source.length(); i = source.moveIndex32(i, 1)) {
    folded.push_back(u_foldCase(source.char32At(i), U_FOLD_CASE_DEFAULT));
    offsets.push_back(i);
  }
  // offsets holds one entry more than folded. This end entry lets offsets[i + needle.size()] mark
  // the end of a match that reaches the end of the text.
  offsets.push_back(source.length());
  std::vector<UChar32> needle;
  for (int32_t i = 0; i < pattern.length(); i = pattern.moveIndex32(i, 1))
    needle.push_back(u_foldCase(pattern.char32At(i), U_FOLD_CASE_DEFAULT));

  const icu::UnicodeString insert = fromUtf8(replacement);
  icu::UnicodeString out;
  std::size_t copiedUpTo = 0;  // in code points
  std::size_t i = 0;
  while (i + needle.size() <= folded.size()) {
    bool match = true;
    for (std::size_t k = 0; k < needle.size() && match; ++k) match = folded[i + k] == needle[k];
    // Both ends must fall on word boundaries. In "concatenate", "cat" matches the letters at
    // offset 3, but 3 is inside a word, so it is rejected.
    match = match && words->isBoundary(offsets[i]) && words->isBoundary(offsets[i + needle.size()]);
    if (!match) {
      ++i;
      continue;
    }
    // Copies the untouched source between the previous match and this one, then the replacement.
    out.append(source, offsets[copiedUpTo], offsets[i] - offsets[copiedUpTo]);
    out.append(insert);
    // Jumps past the match, so matches never overlap. The inserted text is not in folded, so it is
    // never scanned.
    i += needle.size();
    copiedUpTo = i;
  }
  out.append(source, offsets[copiedUpTo], source.length() - offsets[copiedUpTo]);
  return toUtf8(out);
}

void removeAll(std::string& text, std::string_view target) {
  if (target.empty()) return;
  std::string out;
  std::size_t from = 0;
  // Each search resumes after the last match, so target "aa" in "aaa" removes one occurrence and
  // leaves "a".
  for (std::size_t at = text.find(target); at != std::string::npos; at = text.find(target, from)) {
    out.append(text, from, at - from);
    from = at + target.size();
  }
  // No occurrence was found, so the text is left untouched.
  if (from == 0) return;
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

}  // namespace tolvane::unicode
