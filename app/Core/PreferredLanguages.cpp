/*
 * Reads locale variables through Environment. It takes the first non-empty of LC_ALL, LC_MESSAGES
 * and LANG, and when that names a real locale it uses LANGUAGE's colon list instead. Each name is
 * normalised by identifier, and repeats are dropped, keeping first position.
 */
#include "app/Core/PreferredLanguages.h"

#include "platform/core/Environment.h"

#include <algorithm>

namespace tolvane {
namespace {

// "de_DE.UTF-8@euro" → "de-DE"; nothing for "C", "POSIX" and empty names.
std::string identifier(std::string locale) {
  // With no "." or "@", npos keeps the whole name. For example, "en_US.UTF-8" gives "en-US".
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::replace(locale.begin(), locale.end(), '_', '-');
  return locale;
}

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The `<=` yields a part after a final colon too. For example, "de:en" gives "de", "en", and
  // "de:" gives "de", "". Empty parts are later dropped by identifier.
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::vector<std::string> preferredLanguages(const platform::Environment& environment) {
  std::vector<std::string> names;
  // LANGUAGE is honoured only alongside a real locale, as gettext does.
  std::optional<std::string> locale;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = environment.get(variable);
    if (locale && !locale->empty()) break;
    locale.reset();
  }
  // For example, LANG=C with LANGUAGE=de ignores LANGUAGE, so the only name is "C" and the result
  // is empty.
  const bool realLocale = locale && !identifier(*locale).empty();
  if (const auto list = environment.get("LANGUAGE"); list && realLocale) names = split(*list);
  // The locale itself is the fallback when LANGUAGE is unset or not honoured.
  if (names.empty() && locale) names.push_back(*locale);

  std::vector<std::string> languages;
  for (const std::string& name : names) {
    std::string language = identifier(name);
    // For example, "de_DE:de_DE.UTF-8" yields a single "de-DE".
    if (!language.empty() && std::find(languages.begin(), languages.end(), language) == languages.end())
      languages.push_back(std::move(language));
  }
  return languages;
}

}  // namespace tolvane
