#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/itn/es/Taggers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace de = textnorm::itn::de;
namespace es = textnorm::itn::es;

using Tagger = std::optional<std::string> (*)(std::string_view);

struct Named {
  const char* name;
  Tagger parse;
};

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

// Spoken expressions of each class that the other language's taggers must
// leave alone. Words the languages share ("doctor" is English and Spanish)
// are left out: claiming them is right.
const std::vector<std::string> kEnglish{
    "twenty one",         "three hundred forty five",   "twenty first",        "three point one four",
    "five dollars",       "twenty dollars and fifty cents", "five kilometers", "january fifth twenty twenty",
    "half past three",    "three thirty p m",           "three quarters",      "for example",
    "question mark",      "five five five one two three four", "minus seven",  "one million",
};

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

void expectRefused(const std::vector<Named>& taggers, const std::vector<std::string>& fixtures) {
  for (const Named& tagger : taggers) {
    for (const std::string& text : fixtures) {
      EXPECT_EQ(tagger.parse(text), std::nullopt) << tagger.name << ": " << text;
    }
  }
}

}  // namespace

TEST(LanguageSweep, GermanTaggersRefuseSpanishAndEnglish) {
  expectRefused(kGermanTaggers, kSpanish);
  expectRefused(kGermanTaggers, kEnglish);
}

TEST(LanguageSweep, SpanishTaggersRefuseGermanAndEnglish) {
  expectRefused(kSpanishTaggers, kGerman);
  expectRefused(kSpanishTaggers, kEnglish);
}
