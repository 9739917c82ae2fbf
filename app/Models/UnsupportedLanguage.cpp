/*
 * Matches the user's preferred language identifiers against a fixed list of five codes. Each
 * identifier is lower-cased once with ICU, then compared by exact code or by a code-and-hyphen
 * prefix.
 */
#include "app/Models/UnsupportedLanguage.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace tolvane {

namespace {

// The root locale gives language-neutral case mapping, so the result does not depend on the user's
// locale.
std::string lowerCased(const std::string& text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  unicode.toLower(icu::Locale::getRoot());
  std::string lowered;
  unicode.toUTF8String(lowered);
  return lowered;
}

bool names(const std::string& identifier, const std::string& code) {
  // rfind at position 0 is a prefix test. The hyphen keeps "zhx" from naming zh, while
  // "zh-hant-tw" does.
  return identifier == code || identifier.rfind(code + "-", 0) == 0;
}

}  // namespace

const std::vector<UnsupportedLanguage>& UnsupportedLanguage::all() {
  static const std::vector<UnsupportedLanguage> languages{
      {"zh", "Chinese"}, {"ja", "Japanese"}, {"ko", "Korean"}, {"ar", "Arabic"}, {"hi", "Hindi"}};
  return languages;
}

std::vector<UnsupportedLanguage> UnsupportedLanguage::matching(const std::vector<std::string>& preferredLanguages) {
  std::vector<std::string> identifiers;
  identifiers.reserve(preferredLanguages.size());
  for (const std::string& identifier : preferredLanguages) identifiers.push_back(lowerCased(identifier));
  std::vector<UnsupportedLanguage> result;
  // The outer loop runs over all(), so the result keeps its order and holds each entry once,
  // however many identifiers name it.
  for (const UnsupportedLanguage& language : all()) {
    const bool named = std::any_of(identifiers.begin(), identifiers.end(),
                                   [&](const std::string& identifier) { return names(identifier, language.code); });
    if (named) result.push_back(language);
  }
  return result;
}

}  // namespace tolvane
