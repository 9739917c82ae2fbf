/*
 * Splits UTF-8 text into grapheme clusters with ICU's root-locale character break iterator and
 * normalizes each cluster to NFC. It then compares the resulting strings with the generic
 * Levenshtein table, so each cluster counts as one edit unit.
 */
#include "TessaroAudio/Shared/StringUtils.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>

namespace tessaro::StringUtils {

std::vector<std::string> userPerceivedCharacters(std::string_view text) {
  std::vector<std::string> characters;
  if (text.empty()) return characters;
  const icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> clusters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // In this path, e followed by U+0301 gives two entries and nothing is normalized, so it no
  // longer equals the precomposed é.
  if (U_FAILURE(status) || !clusters || !nfc) {
    // Without ICU's data, fall back to one entry per code point.
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
      std::string character;
      icu::UnicodeString(unicode, i, unicode.moveIndex32(i, 1) - i).toUTF8String(character);
      characters.push_back(std::move(character));
    }
    return characters;
  }
  clusters->setText(unicode);
  int32_t start = clusters->first();
  // Each boundary pair [start, end) is one cluster; DONE after the last boundary ends the loop.
  for (int32_t end = clusters->next(); end != icu::BreakIterator::DONE; start = end, end = clusters->next()) {
    UErrorCode normalizeStatus = U_ZERO_ERROR;
    icu::UnicodeString cluster = nfc->normalize(icu::UnicodeString(unicode, start, end - start), normalizeStatus);
    // If normalization fails, the cluster is kept as written rather than dropped, so there is
    // still one entry per cluster.
    if (U_FAILURE(normalizeStatus)) cluster = icu::UnicodeString(unicode, start, end - start);
    std::string character;
    cluster.toUTF8String(character);
    characters.push_back(std::move(character));
  }
  return characters;
}

std::size_t levenshteinDistance(std::string_view a, std::string_view b) {
  return levenshteinDistance(userPerceivedCharacters(a), userPerceivedCharacters(b));
}

}  // namespace tessaro::StringUtils
