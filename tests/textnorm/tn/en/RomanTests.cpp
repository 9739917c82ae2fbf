#include "textnorm/src/tn/en/SentenceContext.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace en = textnorm::tn::en;

TEST(RomanTagger, ReadsNumeralsAfterTitlesAndNames) {
  const std::vector<TaggerCase> cases{
      {"Chapter IV", "Chapter four"},
      {"chapter iv", "chapter four"},
      {"Part I", "Part one"},
      {"Section XLII", "Section forty two"},
      {"Louis XIV", "Louis the fourteenth"},
      {"Louis xiv", "Louis the fourteenth"},
      {"Henry VIII", "Henry the eighth"},
      {"War II", "War two"},
      {"Type II", "Type two"},
      {"Part IIII", "Part four"},
      {"Part IC", "Part ninety nine"},
      {"Chapter MIX", "Chapter one thousand nine"},
      {"Louis XIVa", std::nullopt},
      // Several letters after a word that names no person: a number.
      {"Apple II", "Apple two"},
      {"Appendix II", "Appendix two"},
      // A lone V or X after a name rulers were numbered under that far.
      {"Henry V", "Henry the fifth"},
      {"Charles X", "Charles the tenth"},
      {"Louis X", "Louis the tenth"},
      {"WORLD II", std::nullopt},
      {"World War II", std::nullopt},
      {"Chapter", std::nullopt},
      {"Chapter ", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::roman::parse(c.input), c.spoken) << c.input;
}

TEST(RomanTagger, LeavesWordsThatOnlyLookLikeNumerals) {
  const std::vector<TaggerCase> cases{
      // Ill-formed numerals after a name are words.
      {"He did", std::nullopt},
      {"They did", std::nullopt},
      {"Ask Mimi", std::nullopt},
      {"Read civil", std::nullopt},
      {"Henry Mix", std::nullopt},
      // Well-formed, but words in small letters, or after a small-letter
      // title the pronoun, or letters a successor is never numbered with.
      {"class did", std::nullopt},
      {"chapter mix", std::nullopt},
      {"part I", std::nullopt},
      {"Henry mix", std::nullopt},
      {"Washington DC", std::nullopt},
      {"Ask MC", std::nullopt},
      // One letter: after a word that is no given name (also an ordinary
      // word, or said at a sentence's start), in small letters, or a letter
      // that is a middle initial.
      {"May I", std::nullopt},
      {"Will I", std::nullopt},
      {"Had I", std::nullopt},
      {"Can I", std::nullopt},
      {"Then I", std::nullopt},
      {"Wait I", std::nullopt},
      {"Glad I", std::nullopt},
      {"Paris I", std::nullopt},
      {"Henry v", std::nullopt},
      {"Samuel L", std::nullopt},
      {"Franklin D", std::nullopt},
      {"Pius M", std::nullopt},
      // A lone letter after any other name, or a number no ruler of that
      // name reached, or a lone I, which on the name alone is the pronoun.
      {"Malcolm X", std::nullopt},
      {"Rocky V", std::nullopt},
      {"Henry X", std::nullopt},
      {"Elizabeth I", std::nullopt},
      {"Sarah I", std::nullopt},
      {"Joseph I", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::roman::parse(c.input), c.spoken) << c.input;
}

// Tokens around a span, as the sentence driver gives them: nearest last
// before, nearest first after.
struct ContextCase {
  std::vector<std::string_view> preceding;
  std::string span;
  std::vector<std::string_view> following;
  std::optional<std::string> spoken;
};

TEST(RomanTagger, LoneLetterAfterANameIsASuccessorOnlyWhereTheWordsAroundShowOne) {
  const std::vector<ContextCase> cases{
      // A regnal title before the name, whatever the name.
      {{"King"}, "Olaf V", {"died"}, "Olaf the fifth"},
      {{"under", "Pope"}, "Pius X", {"."}, "Pius the tenth"},
      {{"Pharaoh"}, "Ramesses I", {}, "Ramesses the first"},
      {{"Queen"}, "Elizabeth I", {"ruled"}, "Elizabeth the first"},
      // The realm or the epithet after the numeral.
      {{}, "John I", {"of", "Portugal"}, "John the first"},
      {{}, "Peter I", {"the", "Great"}, "Peter the first"},
      // A reign before the name.
      {{"the", "reign", "of"}, "Elizabeth I", {"."}, "Elizabeth the first"},
      {{"the", "court", "of"}, "Louis X", {}, "Louis the tenth"},
      // V or X after a name rulers took that far.
      {{}, "Henry V", {"won"}, "Henry the fifth"},
      {{"Tell"}, "Henry V", {"."}, "Henry the fifth"},
      {{}, "Charles X", {}, "Charles the tenth"},
      // No evidence: the pronoun.
      {{}, "Sarah I", {"sent", "it"}, std::nullopt},
      {{}, "Joseph I", {"was", "told"}, std::nullopt},
      {{}, "Elizabeth I", {"ruled"}, std::nullopt},
      {{"under"}, "Henry I", {"the", "law"}, std::nullopt},
      {{"Thanks"}, "Peter I", {"got", "it"}, std::nullopt},
      {{"of"}, "Peter I", {"founded"}, std::nullopt},
      {{"the", "son", "of"}, "Henry I", {"."}, std::nullopt},
      // The pronoun before its own verbs, even after a title.
      {{"King"}, "Olaf I", {"think", "so"}, std::nullopt},
      {{}, "John I", {"'", "m"}, std::nullopt},
      {{}, "John I", {"of", "course"}, std::nullopt},
      // The letter: a name rulers did not take that far, or a middle initial.
      {{}, "Malcolm X", {"spoke"}, std::nullopt},
      {{}, "Rocky V", {"."}, std::nullopt},
      {{}, "Henry V", {"Smith"}, std::nullopt},
      {{"King"}, "Olaf L", {}, std::nullopt},
      {{"King"}, "olaf V", {}, std::nullopt},
      {{"King"}, "Olaf v", {}, std::nullopt},
  };
  for (const ContextCase& c : cases) {
    EXPECT_EQ(en::roman::successor_in_context(c.span, c.preceding, c.following), c.spoken)
        << (c.preceding.empty() ? "" : c.preceding.back()) << " | " << c.span << " | "
        << (c.following.empty() ? "" : c.following.front());
  }
  EXPECT_TRUE(en::roman::is_lone_letter_after_name("Sarah I"));
  for (const char* span : {"Henry VIII", "Chapter", "Olaf L", "olaf V", "War I", "Part V"}) {
    EXPECT_FALSE(en::roman::is_lone_letter_after_name(span)) << span;
  }
}

TEST(RomanTagger, RegnalTitlesAreKnownInAnyCase) {
  for (const char* title : {"King", "queen", "Pope", "Tsar", "Emperor", "St"}) EXPECT_TRUE(en::roman::is_regnal_title(title)) << title;
  for (const char* word : {"", "Mr", "Chapter", "Kingdom", "."}) EXPECT_FALSE(en::roman::is_regnal_title(word)) << word;
}
