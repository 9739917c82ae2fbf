/*
 * Maps each Language to its two-letter code and script through one constexpr table whose rows
 * follow the enumeration's declaration order, so a Language's integer value is its row index. A
 * static_assert enforces that order at compile time. allLanguages copies the table's language
 * column once, and languageFromRawValue searches the table row by row.
 */
#include "TessaroAudio/Shared/Language.h"

namespace tessaro {

namespace {

// One row per language: its enumerator, code and script.
struct LanguageRow {
  Language language;
  std::string_view code;
  Script script;
};

// Serbian is Cyrillic here; Bosnian and Croatian are Latin.
constexpr std::array<LanguageRow, languageCount> languageTable{{
    {Language::english, "en", Script::latin},     {Language::spanish, "es", Script::latin},
    {Language::french, "fr", Script::latin},      {Language::german, "de", Script::latin},
    {Language::italian, "it", Script::latin},     {Language::portuguese, "pt", Script::latin},
    {Language::romanian, "ro", Script::latin},    {Language::dutch, "nl", Script::latin},
    {Language::danish, "da", Script::latin},      {Language::swedish, "sv", Script::latin},
    {Language::finnish, "fi", Script::latin},     {Language::hungarian, "hu", Script::latin},
    {Language::estonian, "et", Script::latin},    {Language::latvian, "lv", Script::latin},
    {Language::lithuanian, "lt", Script::latin},  {Language::maltese, "mt", Script::latin},
    {Language::polish, "pl", Script::latin},      {Language::czech, "cs", Script::latin},
    {Language::slovak, "sk", Script::latin},      {Language::slovenian, "sl", Script::latin},
    {Language::croatian, "hr", Script::latin},    {Language::bosnian, "bs", Script::latin},
    {Language::russian, "ru", Script::cyrillic},  {Language::ukrainian, "uk", Script::cyrillic},
    {Language::belarusian, "be", Script::cyrillic}, {Language::bulgarian, "bg", Script::cyrillic},
    {Language::serbian, "sr", Script::cyrillic},  {Language::greek, "el", Script::greek},
}};

// Example: swapping the romanian and dutch rows would put dutch (value 7) at index 6, and the
// static_assert below would stop compilation.
constexpr bool tableFollowsDeclarationOrder() {
  for (std::size_t i = 0; i < languageTable.size(); ++i)
    if (static_cast<std::size_t>(languageTable[i].language) != i) return false;
  return true;
}
static_assert(tableFollowsDeclarationOrder(), "the language table is indexed by the enumeration");

// Precondition: language must be a declared enumerator, since the index is not bounds-checked.
const LanguageRow& row(Language language) { return languageTable[static_cast<std::size_t>(language)]; }

}  // namespace

const std::array<Language, languageCount>& allLanguages() {
  // Built on the first call; C++ guarantees the static is initialised once, even with concurrent
  // callers.
  static const std::array<Language, languageCount> languages = [] {
    std::array<Language, languageCount> result{};
    for (std::size_t i = 0; i < languageCount; ++i) result[i] = languageTable[i].language;
    return result;
  }();
  return languages;
}

std::string_view rawValue(Language language) { return row(language).code; }

// An exact, case-sensitive comparison over all 28 rows, so "EN" and "en-GB" give nullopt.
std::optional<Language> languageFromRawValue(std::string_view code) {
  for (const auto& entry : languageTable)
    if (entry.code == code) return entry.language;
  return std::nullopt;
}

Script script(Language language) { return row(language).script; }

std::string_view scriptName(Script script) {
  switch (script) {
    case Script::latin: return "latin";
    case Script::cyrillic: return "cyrillic";
    case Script::greek: return "greek";
  }
  // Reached only with a Script value outside the three enumerators, such as one cast from an
  // integer.
  return "latin";
}

}  // namespace tessaro
