/*
 * Answers the language questions declared in the header from one fixed table. Each lookup reads a
 * field of the row at the enum's underlying value, the reverse lookup scans the rows for a code,
 * and promptSequence wraps the row's token id in the fixed special tokens.
 */
#include "TessaroAudio/ASR/Cohere/CohereAsrConfig.h"

namespace tessaro::CohereAsrConfig {

namespace {

struct LanguageRow {
  Language language;
  std::string_view code;
  std::string_view englishName;
  int64_t tokenId;
};

// Rows must keep the enum's declaration order, because row() indexes by the enum value:
// Language::german is 2, so it reads the third row, "de" with token 76.
constexpr std::array<LanguageRow, 14> languageRows{{
    {Language::english, "en", "English", 62},
    {Language::french, "fr", "French", 69},
    {Language::german, "de", "German", 76},
    {Language::spanish, "es", "Spanish", 169},
    {Language::italian, "it", "Italian", 97},
    {Language::portuguese, "pt", "Portuguese", 149},
    {Language::dutch, "nl", "Dutch", 60},
    {Language::polish, "pl", "Polish", 148},
    {Language::greek, "el", "Greek", 77},
    {Language::arabic, "ar", "Arabic", 28},
    {Language::japanese, "ja", "Japanese", 98},
    {Language::chinese, "zh", "Chinese", 50},
    {Language::vietnamese, "vi", "Vietnamese", 194},
    {Language::korean, "ko", "Korean", 110},
}};

const LanguageRow& row(Language language) { return languageRows[static_cast<std::size_t>(language)]; }

}  // namespace

const std::array<Language, 14>& allLanguages() {
  // Built once, on the first call, by copying the languages in table order.
  static const std::array<Language, 14> languages = [] {
    std::array<Language, 14> all{};
    for (std::size_t i = 0; i < languageRows.size(); ++i) all[i] = languageRows[i].language;
    return all;
  }();
  return languages;
}

std::string_view rawValue(Language language) { return row(language).code; }

std::optional<Language> languageFromRawValue(std::string_view raw) {
  // A linear scan with exact comparison: "de" gives german, while "DE" or "de " give nullopt.
  for (const auto& entry : languageRows)
    if (entry.code == raw) return entry.language;
  return std::nullopt;
}

std::string_view englishName(Language language) { return row(language).englishName; }

int64_t tokenId(Language language) { return row(language).tokenId; }

std::vector<int64_t> promptSequence(Language language) {
  using namespace SpecialTokens;
  const int64_t id = tokenId(language);
  // The language id appears twice among the special tokens; english gives 13764, 7, 4, 16, 62, 62,
  // 5, 9, 11, 13.
  return {wordBoundary, startOfContext, startToken, emoUndefined, id, id, pnc, noitn, notimestamp, nodiarize};
}

}  // namespace tessaro::CohereAsrConfig
