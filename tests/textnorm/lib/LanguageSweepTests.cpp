/*
 * Checks that each language's inverse-normalization taggers and passes leave other languages'
 * spoken expressions alone. German, Spanish and French taggers sit in named tables of function
 * pointers that answer with an optional, where nullopt means the text is refused. Hindi passes
 * instead return a string, so leaving text alone means returning it unchanged. The fixture lists
 * of English, German and Spanish expressions are run through every tagger or pass in a table, and
 * each failure message names both the tagger and the text.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace de = textnorm::itn::de;
namespace es = textnorm::itn::es;
namespace fr = textnorm::itn::fr;
namespace hi = textnorm::itn::hi;

using Tagger = std::optional<std::string> (*)(std::string_view);

// The name is used only in failure messages; the tagger answers nullopt when it does not claim the
// text.
struct Named {
  const char* name;
  Tagger parse;
};

// Each tagger is tried alone on each fixture, so this order does not affect the sweep; it only
// sets the order in which failures are reported.
const std::vector<Named> kGermanTaggers{
    {"whitelist", de::whitelist::parse}, {"punctuation", de::punctuation::parse}, {"time", de::time::parse},
    {"date", de::date::parse},           {"money", de::money::parse},             {"measure", de::measure::parse},
    {"electronic", de::electronic::parse}, {"ordinal", de::ordinal::parse},       {"fraction", de::fraction::parse},
    {"decimal", de::decimal::parse},     {"cardinal", de::cardinal::parse},       {"telephone", de::telephone::parse},
};

const std::vector<Named> kSpanishTaggers{
    {"whitelist", es::whitelist::parse}, {"punctuation", es::punctuation::parse}, {"time", es::time::parse},
    {"date", es::date::parse},           {"money", es::money::parse},             {"measure", es::measure::parse},
    {"electronic", es::electronic::parse}, {"ordinal", es::ordinal::parse},       {"fraction", es::fraction::parse},
    {"decimal", es::decimal::parse},     {"cardinal", es::cardinal::parse},       {"telephone", es::telephone::parse},
};

// The French table also holds a word tagger, which the German and Spanish tables lack; it must
// refuse every fixture too.
const std::vector<Named> kFrenchTaggers{
    {"whitelist", fr::whitelist::parse},   {"punctuation", fr::punctuation::parse}, {"word", fr::word::parse},
    {"time", fr::time::parse},             {"date", fr::date::parse},               {"money", fr::money::parse},
    {"measure", fr::measure::parse},       {"electronic", fr::electronic::parse},   {"fraction", fr::fraction::parse},
    {"ordinal", fr::ordinal::parse},       {"decimal", fr::decimal::parse},         {"cardinal", fr::cardinal::parse},
    {"telephone", fr::telephone::parse},
};

using Pass = std::string (*)(std::string_view);

// A Hindi pass rewrites its input and returns the whole text, so refusing means returning the
// input unchanged rather than nullopt.
struct NamedPass {
  const char* name;
  Pass process;
};

// These are the eleven Hindi passes, each checked alone, so a claim by one pass cannot be hidden
// by a later one.
const std::vector<NamedPass> kHindiPasses{
    {"whitelist", hi::whitelist::process}, {"money", hi::money::process},       {"date", hi::date::process},
    {"time", hi::time::process},           {"measure", hi::measure::process},   {"fraction", hi::fraction::process},
    {"ordinal", hi::ordinal::process},     {"decimal", hi::decimal::process},   {"cardinal", hi::cardinal::process},
    {"telephone", hi::telephone::process}, {"address", hi::address::process},
};

// Spoken expressions of each class that the other language's taggers must
// leave alone. Words the languages share ("doctor" is English and Spanish)
// are left out: claiming them is right.
const std::vector<std::string> kEnglish{
    "twenty one",         "three hundred forty five",   "twenty first",        "three point one four",
    "five dollars",       "twenty dollars and fifty cents", "five kilometers", "january fifth twenty twenty",
    "half past three",    "three thirty p m",           "three quarters",      "for example",
    "question mark",      "five five five one two three four", "minus seven",  "one million",
};

// Every entry must be a form no other tested language reads; adding a word the languages share
// would make a correct claim fail here.
const std::vector<std::string> kGerman{
    "einundzwanzig",        "dreihundertvierundzwanzig", "einundzwanzigste", "drei komma eins vier",
    "fünf euro",            "fünf euro fünfzig cent",    "fünf kilometer",   "erster januar zweitausend",
    "halb drei",            "drei uhr zehn",             "drei viertel",     "zum beispiel",
    "fragezeichen",         "null drei null eins zwei drei vier", "minus sieben", "zwei millionen",
};

const std::vector<std::string> kSpanish{
    "veintiuno",            "trescientos cuarenta y cinco", "vigésimo primero", "tres coma catorce",
    "cinco euros",          "cinco euros con cincuenta céntimos", "dos kilómetros", "cinco de mayo de dos mil",
    "las tres y cuarto",    "tres cuartos",               "por ejemplo",      "signo de interrogación",
    "seis cinco cuatro tres dos uno cero", "menos siete", "dos millones",     "siglo veintiuno",
};

// This checks every pair of tagger and fixture; EXPECT lets the loop go on, so one run reports
// every claim rather than only the first.
void expectRefused(const std::vector<Named>& taggers, const std::vector<std::string>& fixtures) {
  for (const Named& tagger : taggers) {
    for (const std::string& text : fixtures) {
      EXPECT_EQ(tagger.parse(text), std::nullopt) << tagger.name << ": " << text;
    }
  }
}

// A pass that only trims or re-spaces text still counts as changing it, because the comparison is
// exact.
void expectUnchanged(const std::vector<NamedPass>& passes, const std::vector<std::string>& fixtures) {
  for (const NamedPass& pass : passes) {
    for (const std::string& text : fixtures) EXPECT_EQ(pass.process(text), text) << pass.name << ": " << text;
  }
}

}  // namespace

TEST(LanguageSweep, FrenchTaggersRefuseEnglishGermanAndSpanish) {
  expectRefused(kFrenchTaggers, kEnglish);
  expectRefused(kFrenchTaggers, kGerman);
  expectRefused(kFrenchTaggers, kSpanish);
}

// The telephone pass joins English digit words by design ("five five five
// one two three four" is a Hindi speaker's number too), so that fixture is
// left out.
TEST(LanguageSweep, HindiPassesLeaveEnglishGermanAndSpanishAlone) {
  // The fixture is dropped by exact string match, so an edit to that entry in kEnglish must be
  // made here too, or the telephone pass will claim it.
  std::vector<std::string> english;
  for (const std::string& text : kEnglish) {
    if (text != "five five five one two three four") english.push_back(text);
  }
  expectUnchanged(kHindiPasses, english);
  expectUnchanged(kHindiPasses, kGerman);
  expectUnchanged(kHindiPasses, kSpanish);
  // The dropped fixture is still checked: the telephone pass joins the seven digit words into one
  // Devanagari number.
  EXPECT_EQ(hi::telephone::process("five five five one two three four"), "५५५१२३४");
}

TEST(LanguageSweep, GermanTaggersRefuseSpanishAndEnglish) {
  expectRefused(kGermanTaggers, kSpanish);
  expectRefused(kGermanTaggers, kEnglish);
}

TEST(LanguageSweep, SpanishTaggersRefuseGermanAndEnglish) {
  expectRefused(kSpanishTaggers, kGerman);
  expectRefused(kSpanishTaggers, kEnglish);
}
