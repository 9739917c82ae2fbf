/*
 * Checks the language table. allLanguages gives 28 languages in a fixed order, and each has a
 * two-letter lower-case code and a script. Codes round-trip through rawValue and
 * languageFromRawValue. The parser accepts only exact lower-case codes and rejects case variants,
 * regional suffixes, padding, empty text and full names.
 */
#include "TessaroAudio/Shared/Language.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessaro {
namespace {

TEST(LanguageTest, TableHoldsTwentyEightCodesWithTheirScripts) {
  struct Row {
    Language language;
    const char* code;
    Script script;
  };
  const Row rows[] = {
      {Language::english, "en", Script::latin},        {Language::spanish, "es", Script::latin},
      {Language::french, "fr", Script::latin},         {Language::german, "de", Script::latin},
      {Language::italian, "it", Script::latin},        {Language::portuguese, "pt", Script::latin},
      {Language::romanian, "ro", Script::latin},       {Language::dutch, "nl", Script::latin},
      {Language::danish, "da", Script::latin},         {Language::swedish, "sv", Script::latin},
      {Language::finnish, "fi", Script::latin},        {Language::hungarian, "hu", Script::latin},
      {Language::estonian, "et", Script::latin},       {Language::latvian, "lv", Script::latin},
      {Language::lithuanian, "lt", Script::latin},     {Language::maltese, "mt", Script::latin},
      {Language::polish, "pl", Script::latin},         {Language::czech, "cs", Script::latin},
      {Language::slovak, "sk", Script::latin},         {Language::slovenian, "sl", Script::latin},
      {Language::croatian, "hr", Script::latin},       {Language::bosnian, "bs", Script::latin},
      {Language::russian, "ru", Script::cyrillic},     {Language::ukrainian, "uk", Script::cyrillic},
      {Language::belarusian, "be", Script::cyrillic},  {Language::bulgarian, "bg", Script::cyrillic},
      {Language::serbian, "sr", Script::cyrillic},     {Language::greek, "el", Script::greek},
  };
  const auto& all = allLanguages();
  // The sizes are checked first, so all[i] below stays in range.
  ASSERT_EQ(all.size(), std::size(rows));
  std::set<std::string> codes;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    // The order itself is part of the contract, so each position is compared, not just membership.
    EXPECT_EQ(all[i], row.language) << "position " << i;
    EXPECT_EQ(rawValue(row.language), row.code);
    EXPECT_EQ(script(row.language), row.script) << row.code;
    EXPECT_EQ(languageFromRawValue(row.code), row.language) << row.code;
    codes.insert(row.code);
  }
  // 28 distinct codes across 28 rows shows that no code is shared.
  EXPECT_EQ(codes.size(), 28u);
}

TEST(LanguageTest, OnlyExactLowerCaseCodesAreLanguages) {
  // "gr" fails because Greek's code is "el". "sr-Latn" fails even though "sr" alone parses.
  for (const char* text : {"EL", "El", "en-GB", "en_US", "", " en", "gr", "sr-Latn", "english"})
    EXPECT_EQ(languageFromRawValue(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace tessaro
