/*
 * Checks how LuxTtsG2p::phonemizeClause picks each word's pronunciation from its neighbours in a
 * clause, using the small fixture lexicon and auxiliary file. clauseOf turns a blank-separated
 * string into word items plus a parallel list of break flags. The fixture's clause helper passes
 * both, with true as the middle argument, and gets back one string per output item. Expectations
 * compare whole result lists, so a phrase matched as one item makes the list shorter than the word
 * count. One test edits flag_set in the auxiliary JSON to show that the all-capitals list is what
 * keeps an acronym from being spelled.
 */
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"

#include "tests/TessaroAudio/TTS/LuxTts/G2p/LuxTtsFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace tessaro {
namespace {

using Item = LuxTtsG2p::Item;
using Results = std::vector<std::string>;

// A clause of plain words, blank-separated; a word written "|word" has a
// quotation mark or bracket before it.
std::pair<std::vector<Item>, std::vector<bool>> clauseOf(const std::string& words) {
  std::vector<Item> items;
  std::vector<bool> breaks;
  std::istringstream in(words);
  for (std::string word; in >> word;) {
    // The leading '|' is stripped from the word and recorded as a break before it; words read with
    // >> hold at least one character, so front() always has one to read.
    const bool broken = word.front() == '|';
    items.push_back(Item::word(broken ? word.substr(1) : word));
    breaks.push_back(broken);
  }
  return {items, breaks};
}

class LuxTtsClausePhonemizerTest : public ::testing::Test {
protected:
  // The member overload uses the fixture's front end; the static one lets a test run the same
  // clause against a front end built from an edited fixture.
  Results clause(const std::string& words) const { return clause(g2p_, words); }
  static Results clause(const LuxTtsG2p& g2p, const std::string& words) {
    const auto [items, breaks] = clauseOf(words);
    return g2p.phonemizeClause(items, true, breaks);
  }

  test::LuxTtsFixture fixture_;
  // Declared after fixture_, so the fixture is constructed before its files are written and read
  // here; swapping the two declarations would call g2p() on an unconstructed fixture.
  const LuxTtsG2p g2p_ = fixture_.g2p();
};

TEST_F(LuxTtsClausePhonemizerTest, FunctionWordsTakeTheFormTheirNeighboursCallFor) {
  const std::vector<std::pair<std::string, Results>> cases = {
      // "the" before a vowel phone and before a consonant.
      {"the apple", {"\u00F0i", "\u02C8\u00E6p\u0259l"}},
      {"the pear", {"\u00F0\u0259", "p\u02C8\u025B\u0279"}},
      // Reduced and flapped before a vowel with nothing stressed after it.
      {"at are", {"\u0259\u027E", "\u0251\u02D0\u0279"}},
      {"there are", {"\u00F0\u0259\u0279", "\u0251\u02D0\u0279"}},
      {"there the", {"\u00F0\u0259", "\u00F0\u0259"}},
      // At the clause end: the final form, or mid without one.
      {"look at", {"l\u02C8\u028Ak", "\u02C8\u00E6t"}},
      {"a", {"\u02C8e\u026A"}},
      // Stress after keeps the full form, up to the nearest reduced word.
      {"at the apple", {"\u02C8\u00E6t", "\u00F0i", "\u02C8\u00E6p\u0259l"}},
      {"at there are", {"\u0259t", "\u00F0\u0259\u0279", "\u0251\u02D0\u0279"}},
      {"at a", {"\u02C8\u00E6\u027E", "\u02C8e\u026A"}},
      {"at there apple", {"\u02C8\u00E6t", "\u00F0\u025B\u0259\u0279", "\u02C8\u00E6p\u0259l"}},
      // Before "ɹ" a word takes its r form; at the clause start its start form.
      {"for read", {"f\u025A\u0279", "\u0279\u02C8i\u02D0d"}},
      {"so big", {"s\u02CCo\u028A", "b\u02C8\u026A\u0261"}},
      {"big so big", {"b\u02C8\u026A\u0261", "s\u02C8o\u028A", "b\u02C8\u026A\u0261"}},
  };
  // Each case compares the full list of per-word forms, so a wrong form on a neighbour fails too.
  for (const auto& [words, results] : cases) EXPECT_EQ(clause(words), results) << words;
}

TEST_F(LuxTtsClausePhonemizerTest, ContextChoosesHomographReadings) {
  // Three readings of "read" and two of "live"; liveLexicon is the reading given where no context
  // in these cases calls for the verb.
  const std::string readVerb = "\u0279\u02C8i\u02D0d";
  const std::string readPast = "\u0279\u02C8\u025Bd";
  const std::string readNoun = "\u0279\u02C8i\u02D0d\u026A\u014B";
  const std::string liveVerb = "l\u02C8\u026Av";
  const std::string liveLexicon = "l\u02C8a\u026Av";
  // "had big read" gives the past form but "had big old read" gives the verb form, so one word may
  // stand between "had" and "read" but two may not. "not" may repeat between "to" and "live" while
  // "big" stops the rule, and only the capital "I" brings in the verb form.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"to read", readVerb},
      {"have read", readPast},
      {"had big read", readPast},
      {"had big old read", readVerb},
      {"had to read", readVerb},
      {"the read", readNoun},
      {"have the read", readNoun},
      {"to live", liveVerb},
      {"to not live", liveVerb},
      {"to big live", liveLexicon},
      {"to not not not live", liveVerb},
      {"I live", liveVerb},
      {"i live", liveLexicon},
      {"he lives", "l\u02C8\u026Avz"},
      {"big lives", "l\u02C8a\u026Avz"},
      {"she live", liveLexicon},
  };
  // Only the last word's form is checked.
  for (const auto& [words, last] : cases) EXPECT_EQ(clause(words).back(), last) << words;
}

TEST_F(LuxTtsClausePhonemizerTest, PauseWordsAfterTwoWordsMakeTheWordBeforeThemPause) {
  // dogPausing is dog's form with one more scalar after it.
  const std::string dog = "d\u02C8\u0254\u0261";
  const std::string dogPausing = "d\u02C8\u0254\u0261\u0294";
  // "the dog" makes two words since the clause began, and "and" is a pause word with more words
  // after it, so "dog" takes its pause form.
  EXPECT_EQ(clause("the dog and you")[1], dogPausing);
  EXPECT_EQ(clause("the dog and you")[2], "\u0259nd") << "the pause adds no text";
  EXPECT_EQ(clause("dog and you")[0], dog) << "only one word since the clause began";
  EXPECT_EQ(clause("the dog and")[1], dog) << "the pause word ends the clause";
  EXPECT_EQ(clause("the dog but you")[1], dogPausing);
  EXPECT_EQ(clause("the dog |and you")[1], dogPausing) << "a quotation mark breaks as a pause does";
  EXPECT_EQ(clause("the |dog and you")[1], dog) << "the count restarts at a break";
  // After the first pause, "big dog" again makes two words before the second "and", so the word at
  // index 4 pauses as well.
  EXPECT_EQ(clause("the dog and big dog and you")[4], dogPausing) << "the count restarts after a pause";
}

TEST_F(LuxTtsClausePhonemizerTest, PhrasesAreMatchedWhereTheirFormsMayStand) {
  // The start form joins both words into one string; the final form keeps a blank between them.
  const std::string thankYouStart = "\u03B8\u02C8\u00E6\u014Bkju\u02D0";
  const std::string thankYouFinal = "\u03B8\u02C8\u00E6\u014Bk j\u02C8u\u02D0";
  // Alone, the phrase is both clause start and clause end, and the start form is chosen, giving a
  // single item.
  EXPECT_EQ(clause("thank you"), Results{thankYouStart});
  // After "dog" the phrase ends the clause and takes its final form.
  EXPECT_EQ(clause("dog thank you"), (Results{"d\u02C8\u0254\u0261", thankYouFinal}));
  EXPECT_EQ(clause("thank you dog"), (Results{"\u03B8\u02C8\u00E6\u014Bk", "ju\u02D0", "d\u02C8\u0254\u0261"}))
      << "a phrase for the clause's end only is not matched at its start alone";
  // Capitalised at the clause start, "Of course" yields the same string that G2pTests reads as the
  // phrase's midcap form.
  EXPECT_EQ(clause("Of course dog"), (Results{"\u02C8\u028Cv k\u02C8\u0254\u02D0\u0279s", "d\u02C8\u0254\u0261"}));
  // In mid-clause the phrase takes another form, different from both the midcap and the start
  // forms.
  EXPECT_EQ(clause("dog of course apple"),
            (Results{"d\u02C8\u0254\u0261", "\u0259v k\u02C8\u0254\u02D0\u0279s\u026A", "\u02C8\u00E6p\u0259l"}));
  EXPECT_EQ(clause("dog of |course")[1], "\u02C8\u028Cv") << "a quotation mark inside a phrase breaks the match";
  // Matching ignores case, and this five-word phrase fits the fixture's maximum phrase length.
  EXPECT_EQ(clause("dog AS a matter OF fact dog")[1], "\u00E6z \u0250 m\u02C8\u00E6\u027E\u025A\u0279 \u0259v f\u02C8\u00E6kt");
  // Without a form for the middle of a clause, the words are said one by one.
  EXPECT_EQ(clause("so long dog")[0], "s\u02CCo\u028A");
  // At the clause end "so long" is matched as one item, even though it has no mid form.
  EXPECT_EQ(clause("dog so long"), (Results{"d\u02C8\u0254\u0261", "s\u02CCo\u028A l\u02C8\u0254\u014B"}));
}

TEST_F(LuxTtsClausePhonemizerTest, AllCapitalWordsAreSpelledUnlessListed) {
  // "nasa" is both in the all-capitals list and in the lexicon, so the word is read from the
  // lexicon, not spelled.
  EXPECT_EQ(clause("NASA"), Results{"n\u02C8\u00E6s\u0259"});
  EXPECT_EQ(clause("NATO"), Results{"\u02CC\u025Bn\u02CCe\u026At\u02CCi\u02D0\u02C8o\u028A"})
      << "listed but not in the lexicon: spelled by the out-of-lexicon rule";
  // FBI is not in the list, so it is spelled from the letter names.
  EXPECT_EQ(clause("FBI"), Results{"\u02CC\u025Bfb\u02CCi\u02D0\u02C8a\u026A"});

  test::LuxTtsFixture withoutAllcaps;
  nlohmann::json aux = nlohmann::json::parse(withoutAllcaps.aux);
  // Dropping the "allcaps" key empties that list, and NASA is then spelled as FBI is.
  aux["flag_set"].erase("allcaps");
  withoutAllcaps.aux = aux.dump();
  EXPECT_EQ(clause(withoutAllcaps.g2p(), "NASA"), Results{"\u02CC\u025Bn\u02CCe\u026A\u02CC\u025Bs\u02C8e\u026A"});
}

TEST_F(LuxTtsClausePhonemizerTest, CompoundsLiteralsAndUnknownWords) {
  // A literal item passes through as given, and an empty clause gives an empty list.
  EXPECT_EQ(g2p_.phonemizeClause({Item::literal("x\u02C8y")}, true, {false}), Results{"x\u02C8y"});
  EXPECT_TRUE(g2p_.phonemizeClause({}, true, {}).empty());
  // Lower-case words missing from the lexicon are spelled as well, each word's letter names joined
  // into one string.
  EXPECT_EQ(clause("blorf zzyx"),
            (Results{"b\u02CCi\u02D0\u02CC\u025Bl\u02CCo\u028A\u02CC\u0251\u02D0\u0279\u02C8\u025Bf",
                     "z\u02CCi\u02D0z\u02CCi\u02D0w\u02CCa\u026A\u02C8\u025Bks"}));
  // Builds a clause of one hyphenated item followed by plain words, with no breaks anywhere.
  const auto compound = [&](std::vector<std::string> parts, std::vector<std::string> after) {
    std::vector<Item> items{Item::hyph(std::move(parts))};
    for (auto& word : after) items.push_back(Item::word(std::move(word)));
    return g2p_.phonemizeClause(items, true, std::vector<bool>(items.size(), false));
  };
  // With no row for the whole compound, the parts' forms are joined with no separator into a
  // single item.
  EXPECT_EQ(compound({"well", "known"}, {}), Results{"w\u02C8\u025Bln\u02C8o\u028An"});
  // A part in capitals is spelled inside a compound just as it would be alone.
  EXPECT_EQ(compound({"big", "FBI"}, {}), Results{"b\u02C8\u026A\u0261\u02CC\u025Bfb\u02CCi\u02D0\u02C8a\u026A"});
  // The last part reduces like a word; nothing stressed follows it.
  EXPECT_EQ(compound({"big", "at"}, {"are"}), (Results{"b\u02C8\u026A\u0261\u0259\u027E", "\u0251\u02D0\u0279"}));
  // Before a stressed word the last part keeps its full form, as "at" does on its own.
  EXPECT_EQ(compound({"big", "at"}, {"apple"}), (Results{"b\u02C8\u026A\u0261\u02C8\u00E6\u027E", "\u02C8\u00E6p\u0259l"}));

  test::LuxTtsFixture withCompound;
  // A row for the hyphen-joined word, whose mid and final fields differ only by a trailing period.
  withCompound.lexicon += "well-known\tw\u02CC\u025Bln\u02C8o\u028An\tw\u02CC\u025Bln\u02C8o\u028An.\n";
  const LuxTtsG2p g2p = withCompound.g2p();
  // The compound's own row replaces the joined parts: its final field is used at the clause end,
  // and its mid field when another word follows.
  EXPECT_EQ(g2p.phonemizeClause({Item::hyph({"well", "known"})}, true, {false}),
            Results{"w\u02CC\u025Bln\u02C8o\u028An."});
  EXPECT_EQ(g2p.phonemizeClause({Item::hyph({"well", "known"}), Item::word("dog")}, true, {false, false})[0],
            "w\u02CC\u025Bln\u02C8o\u028An");
}

}  // namespace
}  // namespace tessaro
