// Spoken-to-written in German, Spanish, French, Japanese and Chinese writes
// no value nobody said: numbers said one after another stay apart (or stay
// words), and a number is written whole in digits or left whole as words.

#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/lib/LanguageItn.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/fr/NumberWords.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using textnorm::lib::normalize_with_lang;

struct Case {
  const char* lang;
  const char* spoken;
  const char* written;
};

// Numbers said one after another, with the neighbours that must still be
// read as one number.
TEST(NumbersReadBack, AdjacentNumbersAreNeverSummed) {
  const Case cases[] = {
      {"es", "veinte treinta", "veinte treinta"},
      {"es", "veinticuatro siete", "veinticuatro siete"},
      {"es", "mil dos mil", "mil dos mil"},
      {"es", "veinte y cuatro", "24"},
      {"es", "veinticuatro", "24"},
      {"es", "treinta y uno", "31"},
      {"es", "dos mil veinte", "2020"},
      {"es", "doscientas", "200"},
      {"fr", "vingt trente", "vingt trente"},
      {"fr", "vingt-deux pommes", "22 pommes"},
      {"fr", "soixante-dix", "70"},
      {"fr", "soixante dix", "70"},
      {"fr", "quatre-vingt-dix-neuf", "99"},
      {"fr", "septante-deux", "72"},
      {"de", "zwanzig dreißig", "zwanzig dreißig"},
      {"de", "zweiundzwanzig", "22"},
      {"de", "zwei und zwanzig", "22"},
      {"de", "einhunderteins", "101"},
      {"de", "halb drei", "02:30 Uhr"},
      {"ja", "一一点五", "一一点五"},
      {"ja", "一点五", "1.5"},
      {"zh", "二十 三十", "20 30"},
      {"zh", "一点钟", "1点钟"},
      {"zh", "三点五十", "03:50"},
      {"zh", "我有二十 三十个苹果", "我有20 30个苹果"},
      {"zh", "一百五十万人", "150万人"},
      {"zh", "一万一", "11,000"},
      {"ja", "一一点五キロ", "一一点五キロ"},
      {"ja", "三時半です", "3時半です"},
      {"es", "las siete menos cuarto", "las 6:45"},
      {"es", "cinco euros con veinte", "€5,20"},
      {"fr", "huit heures moins le quart", "7 h 45"},
      {"fr", "mille euros", "1 000 €"},
      {"fr", "seize quatorzièmes", "16/14"},
      {"de", "einundsechzig hundertstel", "61/100"},
      {"de", "viertel nach drei", "03:15 Uhr"},
      {"hi", "बीस तीस", "बीस तीस"},
      {"hi", "साढ़े तीन सौ ग्राम", "३५० g"},
      {"hi", "ढाई बजे आना", "२:३० आना"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_with_lang(c.spoken, c.lang), c.written) << c.lang << ": " << c.spoken;
}

// A numeral word that is no number stays as said.
TEST(NumbersReadBack, WordsThatHoldANumeralStay) {
  const Case cases[] = {
      {"zh", "有一点累", "有一点累"},
      {"zh", "等一下", "等一下"},
      {"zh", "十分感谢", "十分感谢"},
      {"zh", "千万不要", "千万不要"},
      {"zh", "我们一起去", "我们一起去"},
      {"zh", "一样的东西", "一样的东西"},
      {"ja", "一緒に行こう", "一緒に行こう"},
      {"es", "de un momento a otro", "de un momento a otro"},
      {"fr", "un jour", "un jour"},
      {"de", "ein paar", "ein paar"},
      {"de", "einmal", "einmal"},
      {"hi", "हम एक साथ चलेंगे", "हम एक साथ चलेंगे"},
      {"hi", "एक बार फिर से", "एक बार फिर से"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_with_lang(c.spoken, c.lang), c.written) << c.lang << ": " << c.spoken;
}

// A number said with several scales is written whole; a scale word stays
// after the digits only of a count below a million, so that no scale is
// written after digits that hold one of their own ("3000000004 millionen").
// What cannot be written whole stays as said, also where the reader does not
// take the spelling (German without umlauts).
TEST(NumbersReadBack, ANumberOfSeveralScalesIsWrittenWholeOrStaysWords) {
  const Case cases[] = {
      {"de",
       "drei billiarden fünfhundertzweiundfünfzig billionen sechshundertvierundsechzig milliarden "
       "neunhundertachtundfünfzig millionen sechshundertvierundsiebzigtausend neunhundertachtundzwanzig",
       "3552664958674928"},
      {"de",
       "drei billiarden fuenfhundertzweiundfuenfzig billionen sechshundertvierundsechzig milliarden",
       "drei billiarden fuenfhundertzweiundfuenfzig billionen sechshundertvierundsechzig milliarden"},
      {"de", "drei billiarden fünfhundertzweiundfünfzig billionen", "3552000000000000"},
      {"de", "zwei billiarden drei billionen", "2003000000000000"},
      {"de", "drei billionen vier milliarden", "3004000000000"},
      {"de", "drei milliarden vier millionen", "3004000000"},
      {"de", "eine billiarde drei", "1000000000000003"},
      {"de", "zwei billiarden", "2 billiarden"},
      {"de", "fünf trillionen", "5 trillionen"},
      {"de", "zehn trillionen", "10 trillionen"},
      {"de", "dreitausend billionen", "3000 billionen"},
      {"de", "zwei komma fünf billiarden", "2,5 billiarden"},
      {"de", "drei billionen komma fünf milliarden", "drei billionen komma fünf milliarden"},
      {"de", "drei billionen vier milliarden euro", "€3004000000000"},
      {"de", "drei milliarden vier millionen kilometer", "3004000000 km"},
      {"de", "fünf millionen kilometer", "5 millionen km"},
      {"de", "drei millionen vier milliarden", "drei millionen vier milliarden"},
      {"es", "tres billones cuatro mil millones", "3004000000000"},
      {"es", "tres billones cuatro millones", "3000004000000"},
      {"es", "mil billones", "1000 billones"},
      {"es", "tres mil millones", "3000 millones"},
      {"es", "tres billones coma cinco millones", "tres billones coma cinco millones"},
      {"fr", "trois billiards cinq cent cinquante-deux billions", "3552000000000000"},
      {"fr", "trois milliards quatre millions", "3004000000"},
      {"fr", "un billiard", "1 billiard"},
      {"fr", "mille milliards", "1000 milliards"},
      {"fr", "trois milliards quatre millions d'euros", "trois milliards quatre millions d'euros"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_with_lang(c.spoken, c.lang), c.written) << c.lang << ": " << c.spoken;
}

// The read-back itself refuses a scale word after digits that hold one,
// whichever tagger wrote them, and keeps it after a smaller count.
TEST(NumbersReadBack, NoScaleWordFollowsDigitsThatHoldOne) {
  struct Written {
    const textnorm::itn::SpokenForms& forms;
    const char* spoken;
    const char* written;
    bool readsBack;
  };
  const Written cases[] = {
      {textnorm::itn::de::spoken_forms(), "drei milliarden vier millionen", "3000000004 millionen", false},
      {textnorm::itn::de::spoken_forms(), "drei milliarden vier millionen euro", "€3000000004 millionen", false},
      {textnorm::itn::de::spoken_forms(), "drei billionen komma fünf milliarden", "3000000000000,5 milliarden", false},
      {textnorm::itn::de::spoken_forms(), "neunhundertneunundneunzigtausend millionen", "999000 millionen", true},
      {textnorm::itn::de::spoken_forms(), "zwei komma fünf millionen", "2,5 millionen", true},
      {textnorm::itn::es::spoken_forms(), "tres billones cuatro mil millones", "3000000004000 millones", false},
      {textnorm::itn::es::spoken_forms(), "tres mil millones", "3000 millones", true},
      {textnorm::itn::fr::spoken_forms(), "trois milliards quatre millions", "3 000 000 004 millions", false},
      {textnorm::itn::fr::spoken_forms(), "deux millions", "2 millions", true},
  };
  for (const Written& c : cases) {
    EXPECT_EQ(textnorm::itn::readsBack(c.spoken, c.written, c.forms), c.readsBack) << c.spoken << " -> " << c.written;
  }
}

// The value of each digit run of a written text (grouping commas dropped).
std::vector<std::int64_t> writtenValues(const std::string& text, bool spaceGroups) {
  std::vector<std::int64_t> values;
  for (std::string_view run : textnorm::itn::digitRuns(text, spaceGroups)) {
    if (const auto v = textnorm::itn::plainValue(run)) values.push_back(*v);
  }
  return values;
}

// The words the grammars say a number with in the characters it is dictated in.
std::string sayJa(std::int64_t value) { return textnorm::fst::ja::normalize(std::to_string(value)); }
std::string sayHi(std::int64_t value) { return textnorm::fst::hi::normalize(std::to_string(value)); }
std::string sayZh(std::int64_t value) { return textnorm::fst::zh::normalize(std::to_string(value)); }

using Entry = std::string (*)(std::string_view);

template <std::optional<std::string> (*chain)(std::string_view)>
std::string chainOrSaid(std::string_view text) {
  return chain(text).value_or(std::string(text));
}

std::string deEntry(std::string_view text) { return normalize_with_lang(text, "de"); }
std::string esEntry(std::string_view text) { return normalize_with_lang(text, "es"); }
std::string frEntry(std::string_view text) { return normalize_with_lang(text, "fr"); }
std::string jaEntry(std::string_view text) { return normalize_with_lang(text, "ja"); }
std::string zhEntry(std::string_view text) { return normalize_with_lang(text, "zh"); }
std::string hiEntry(std::string_view text) { return normalize_with_lang(text, "hi"); }

struct Language {
  const char* code;
  std::string (*say)(std::int64_t);
  const textnorm::itn::SpokenForms& (*forms)();
  std::vector<Entry> entries;       // the language's entry and its chain or passes
  std::vector<std::string> frames;  // everyday words around the numbers ("{}" where they go)
};

std::int64_t draw(std::mt19937& random) {
  switch (std::uniform_int_distribution<int>(0, 4)(random)) {
    case 0:
      return std::uniform_int_distribution<std::int64_t>(0, 9)(random);
    case 1:
      return std::uniform_int_distribution<std::int64_t>(10, 99)(random);
    case 2:
      return std::uniform_int_distribution<std::int64_t>(100, 999)(random);
    case 3:
      return std::uniform_int_distribution<std::int64_t>(1000, 99999)(random);
    default:
      return std::uniform_int_distribution<std::int64_t>(1900, 2099)(random);
  }
}

std::string framed(const std::string& frame, const std::string& numbers) {
  std::string out = frame;
  out.replace(out.find("{}"), 2, numbers);
  return out;
}

// Every number said, alone or next to another, in a frame of everyday words
// or alone, comes back with its own value in digits or whole as its words:
// never a value nobody said, never a number written in part.
TEST(NumbersReadBack, EveryWrittenValueWasSaid) {
  using namespace textnorm::lib;
  const Language languages[] = {
      {"de",
       textnorm::tn::de::number_to_words,
       textnorm::itn::de::spoken_forms,
       {deEntry, chainOrSaid<try_de_taggers>},
       {"{}", "{} euro", "{} kilometer", "{} prozent", "am {}", "ich habe {} bücher"}},
      {"es",
       textnorm::tn::es::number_to_words,
       textnorm::itn::es::spoken_forms,
       {esEntry, chainOrSaid<try_es_taggers>},
       {"{}", "{} euros", "{} kilómetros", "{} por ciento", "tengo {} años", "son {} personas"}},
      {"fr",
       textnorm::tn::fr::number_to_words,
       textnorm::itn::fr::spoken_forms,
       {frEntry, chainOrSaid<try_fr_taggers>},
       {"{}", "{} euros", "{} kilomètres", "{} pour cent", "{} pommes", "j'ai {} ans"}},
      {"ja",
       sayJa,
       textnorm::itn::ja::spoken_forms,
       {jaEntry, normalize_lang_ja},
       {"{}", "{}円です", "{}人来ました", "私は{}歳です", "{}キロメートル", "それは{}です"}},
      {"zh",
       sayZh,
       textnorm::itn::zh::spoken_forms,
       {zhEntry, normalize_lang_zh},
       {"{}", "我有{}个苹果", "这个{}块", "{}公里", "我今年{}岁", "一共{}"}},
      {"hi",
       sayHi,
       textnorm::itn::hi::spoken_forms,
       {hiEntry},
       {"{}", "{} रुपये", "मेरे पास {} किताबें हैं", "{} लोग आए", "कुल {}"}},
  };
  std::mt19937 random(20261214);
  for (const Language& language : languages) {
    for (int i = 0; i < 400; ++i) {
      const std::int64_t a = draw(random);
      const std::int64_t b = draw(random);
      const bool two = i % 2 == 1;
      const std::string& frame =
          language.frames[std::uniform_int_distribution<std::size_t>(0, language.frames.size() - 1)(random)];
      const std::string numbers = language.say(a) + (two ? " " + language.say(b) : "");
      const std::string spoken = framed(frame, numbers);
      for (Entry entry : language.entries) {
        const std::string written = entry(spoken);
        const std::vector<std::int64_t> values = writtenValues(written, language.forms().spaceGroups);
        // Two numbers said one after another can be the words of one
        // ("sechshundert drei"). Digits said one by one are one string of
        // digits ("tres dos" 32).
        const auto readsAsOne = [&](std::int64_t value) {
          if (!two) return false;
          if (a < 10 && b < 10 && value == a * 10 + b) return true;
          return language.forms().units(language.say(value)) == language.forms().units(numbers);
        };
        if (std::any_of(values.begin(), values.end(), readsAsOne)) continue;
        for (std::int64_t said : two ? std::vector{a, b} : std::vector{a}) {
          const bool inDigits = std::find(values.begin(), values.end(), said) != values.end();
          EXPECT_TRUE(inDigits || written.find(language.say(said)) != std::string::npos)
              << language.code << ": " << spoken << " -> " << written << ": " << said << " neither written nor kept";
        }
        for (std::int64_t value : values) {
          EXPECT_TRUE(value == a || (two && value == b)) << language.code << ": " << spoken << " -> " << written << " ("
                                                         << a << (two ? " " + std::to_string(b) : "") << ")";
        }
      }
    }
  }
}

}  // namespace
