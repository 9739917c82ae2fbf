#pragma once
// The 28 European languages of the multilingual transducer models, by their
// two-letter ISO 639-1 codes, each written in one script. An absent language
// (std::optional<Language>) means "no hint" to every recognizer.

#include <array>
#include <optional>
#include <string_view>

namespace tessaro {

enum class Script { latin, cyrillic, greek };

// Declaration order is the order of allLanguages().
enum class Language {
  english,
  spanish,
  french,
  german,
  italian,
  portuguese,
  romanian,
  dutch,
  danish,
  swedish,
  finnish,
  hungarian,
  estonian,
  latvian,
  lithuanian,
  maltese,
  polish,
  czech,
  slovak,
  slovenian,
  croatian,
  bosnian,
  russian,
  ukrainian,
  belarusian,
  bulgarian,
  serbian,
  greek,
};

inline constexpr std::size_t languageCount = 28;

// Every language, in declaration order.
const std::array<Language, languageCount>& allLanguages();

// The two-letter code ("en", …, "el" for Greek).
std::string_view rawValue(Language language);

// The language whose code equals `code` exactly (case-sensitive); nullopt for
// any other text, upper-case codes and region suffixes ("en-GB") included.
std::optional<Language> languageFromRawValue(std::string_view code);

Script script(Language language);

std::string_view scriptName(Script script);  // "latin", "cyrillic", "greek"

}  // namespace tessaro
