// German numbers inside everyday sentences through both routes of the C
// interface: the code route (lower-case ASCII) and the grammar route
// (German script). Each number is read as what it is, or stays plain: a
// point groups thousands only before groups of three digits, a colon is a
// clock time only with clock minutes or "Uhr", and "N." is an ordinal only
// where the sentence goes on after it.

#include "textnorm/dive.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <regex>
#include <string>
#include <vector>

// Named: the tests of this folder are compiled as one unit.
namespace german_numbers_in_sentences {

// The text an export returned, released once copied.
std::string taken(char* returned) {
  std::string copy = returned != nullptr ? returned : "(null)";
  dive_free_string(returned);
  return copy;
}

struct Reading {
  const char* written;
  const char* code;     // dive_tn_normalize_sentence_lang(written, "de")
  const char* grammar;  // dive_tn_fst(written, "de")
};

void expectReadings(const std::vector<Reading>& readings) {
  for (const Reading& r : readings) {
    EXPECT_EQ(taken(dive_tn_normalize_sentence_lang(r.written, "de")), r.code) << "code route: " << r.written;
    EXPECT_EQ(taken(dive_tn_fst(r.written, "de")), r.grammar) << "grammar route: " << r.written;
  }
}

// "1.234.567" and "12 500" are grouped; "3.500,00 €" a grouped amount.
TEST(GermanNumbersInSentences, APointOrASpaceGroupsThousandsBeforeGroupsOfThreeDigits) {
  expectReadings({
      {"Es waren 1.234.567 Leute da.",
       "Es waren eine million zweihundertvierunddreissigtausend fuenfhundertsiebenundsechzig Leute da.",
       "Es waren eine Million zweihundertvierunddreißigtausendfünfhundertsiebenundsechzig Leute da."},
      {"Es waren 12 500 Leute da.",
       "Es waren zwoelftausend fuenfhundert Leute da.",
       "Es waren zwölftausendfünfhundert Leute da."},
      {"Die Miete beträgt 1.250 € im Monat.",
       "Die Miete beträgt eintausend zweihundertfuenfzig euro im Monat.",
       "Die Miete beträgt eintausendzweihundertfünfzig Euro im Monat."},
      {"Das Auto kostet 25.000 Euro.",
       "Das Auto kostet fuenfundzwanzigtausend Euro.",
       "Das Auto kostet fünfundzwanzigtausend Euro."},
      {"Der Berg ist 2.962 m hoch.",
       "Der Berg ist zweitausend neunhundertzweiundsechzig meter hoch.",
       "Der Berg ist zweitausendneunhundertzweiundsechzig Meter hoch."},
      {"Er verdient 3.500,00 € brutto.",
       "Er verdient dreitausend fuenfhundert euro brutto.",
       "Er verdient dreitausendfünfhundert Euro brutto."},
      {"Es kostet 1.234,50 € netto.",
       "Es kostet eintausend zweihundertvierunddreissig euro und fuenfzig cent netto.",
       "Es kostet eintausendzweihundertvierunddreißig Euro fünfzig netto."},
  });
}

// Grouped in thousands by a point or a space, a number reads as its plain
// digits; a point before any other count of digits never joins them into
// one integer.
TEST(GermanNumbersInSentences, GroupedNumbersReadAsTheirDigitsAndOtherPointsNeverJoinThem) {
  std::mt19937_64 random(98);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  auto grouped = [](std::uint64_t n, const std::string& mark) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), mark);
    return digits;
  };
  auto inFrame = [](const std::string& number) { return "Es waren " + number + " Leute da."; };
  for (int i = 0; i < 60; ++i) {
    const std::uint64_t n = between(1000, 999999999);
    const std::string plain = std::to_string(n);
    for (const std::string mark : {".", " "}) {
      const std::string written = inFrame(grouped(n, mark));
      EXPECT_EQ(taken(dive_tn_normalize_sentence_lang(written.c_str(), "de")),
                taken(dive_tn_normalize_sentence_lang(inFrame(plain).c_str(), "de")))
          << written;
      EXPECT_EQ(taken(dive_tn_fst(written.c_str(), "de")), taken(dive_tn_fst(inFrame(plain).c_str(), "de"))) << written;
    }
    // One, two or four digits after the point: no thousands.
    const std::uint64_t whole = between(1, 999);
    const std::uint64_t width = std::array<std::uint64_t, 3>{1, 2, 4}[between(0, 2)];
    std::string fraction = std::to_string(between(0, 9999));
    fraction = std::string(width > fraction.size() ? width - fraction.size() : 0, '0') + fraction.substr(0, width);
    const std::string joined = std::to_string(whole) + fraction;
    const std::string pointed = inFrame(std::to_string(whole) + "." + fraction);
    EXPECT_NE(taken(dive_tn_normalize_sentence_lang(pointed.c_str(), "de")),
              taken(dive_tn_normalize_sentence_lang(inFrame(joined).c_str(), "de")))
        << pointed;
    EXPECT_NE(taken(dive_tn_fst(pointed.c_str(), "de")), taken(dive_tn_fst(inFrame(joined).c_str(), "de"))) << pointed;
  }
}

// A point that groups nothing is said "Punkt" between the numbers it joins;
// in an amount or a measure it is the decimal mark. Never one integer of all
// the digits ("1.5 Millionen" was fifteen million).
TEST(GermanNumbersInSentences, APointThatGroupsNoThousandsIsADecimal) {
  expectReadings({
      {"Es gibt 1.5 Millionen Einwohner.",
       "Es gibt eins punkt fuenf Millionen Einwohner.",
       "Es gibt eins Punkt fünf Millionen Einwohner."},
      {"Die Inflation liegt bei 2.5 Prozent.",
       "Die Inflation liegt bei zwei punkt fuenf Prozent.",
       "Die Inflation liegt bei zwei Punkt fünf Prozent."},
      {"Nimm 0.5 dl Rahm dazu.",
       "Nimm null punkt fuenf dl Rahm dazu.",
       "Nimm null Punkt fünf dl Rahm dazu."},
      {"Die Stadt hat 3,7 Millionen Einwohner.",
       "Die Stadt hat drei komma sieben Millionen Einwohner.",
       "Die Stadt hat drei Komma sieben Millionen Einwohner."},
      {"Nimm 0,5 l Milch dazu.",
       "Nimm null komma fuenf liter Milch dazu.",
       "Nimm null Komma fünf Liter Milch dazu."},
      {"Er wiegt 75.5 kg heute.",
       "Er wiegt fuenfundsiebzig komma fuenf kilogramm heute.",
       "Er wiegt fünfundsiebzig Komma fünf Kilogramm heute."},
      {"Das kostet 5.99 € im Laden.",
       "Das kostet fuenf euro und neunundneunzig cent im Laden.",
       "Das kostet fünf Euro neunundneunzig im Laden."},
      {"Die Punktzahl war 9.5 von 10.",
       "Die Punktzahl war neun punkt fuenf von zehn.",
       "Die Punktzahl war neun Punkt fünf von zehn."},
      {"Der Kurs fiel um 2.5% gestern.",
       "Der Kurs fiel um zwei komma fuenf prozent gestern.",
       "Der Kurs fiel um zwei Komma fünf Prozent gestern."},
      {"Pi ist ungefähr 3.14159 lang.",
       "Pi ist ungefähr drei punkt eins vier eins fuenf neun lang.",
       "Pi ist ungefähr drei Punkt eins vier eins fünf neun lang."},
  });
}

TEST(GermanNumbersInSentences, SeveralPointsAreAVersionReadPartByPart) {
  expectReadings({
      {"Version 3.2.1 ist da.",
       "Version drei punkt zwei punkt eins ist da.",
       "Version drei Punkt zwei Punkt eins ist da."},
      {"Glibc 2.19 ist alt.",
       "Glibc zwei punkt neunzehn ist alt.",
       "Glibc zwei Punkt neunzehn ist alt."},
      {"Ich nutze Python 3.11.4 seit gestern.",
       "Ich nutze Python drei punkt elf punkt vier seit gestern.",
       "Ich nutze Python drei Punkt elf Punkt vier seit gestern."},
      {"Es gibt jetzt Version 3.2.",
       "Es gibt jetzt Version drei punkt zwei.",
       "Es gibt jetzt Version drei Punkt zwei."},
      {"Das Update 2.10 kommt bald.",
       "Das Update zwei punkt zehn kommt bald.",
       "Das Update zwei Punkt zehn kommt bald."},
  });
}

// An hour and two-digit minutes after a colon, or a point before "Uhr" or
// after "um" (where no noun follows), are a clock time.
TEST(GermanNumbersInSentences, ClockTimesNeedClockMinutesUhrOrUm) {
  expectReadings({
      {"Wir treffen uns um 8.30 Uhr am Bahnhof.",
       "Wir treffen uns um acht uhr dreissig am Bahnhof.",
       "Wir treffen uns um acht Uhr dreißig am Bahnhof."},
      {"Wir treffen uns um 8:30 Uhr.",
       "Wir treffen uns um acht uhr dreissig.",
       "Wir treffen uns um acht Uhr dreißig."},
      {"Wir treffen uns um 8:15 am Bahnhof.",
       "Wir treffen uns um acht uhr fuenfzehn am Bahnhof.",
       "Wir treffen uns um acht Uhr fünfzehn am Bahnhof."},
      {"Wir sehen uns gegen 18.30.",
       "Wir sehen uns gegen achtzehn uhr dreissig.",
       "Wir sehen uns gegen achtzehn Uhr dreißig."},
      {"Der Zug fährt um 7.05 Uhr ab.",
       "Der Zug fährt um sieben uhr fuenf ab.",
       "Der Zug fährt um sieben Uhr fünf ab."},
      {"Der Laden öffnet um 9 Uhr morgens.",
       "Der Laden öffnet um neun uhr morgens.",
       "Der Laden öffnet um neun Uhr morgens."},
      {"Er wuchs um 1.20 Meter.",
       "Er wuchs um eins punkt zwanzig Meter.",
       "Er wuchs um eins Punkt zwanzig Meter."},
      {"Es kostet um 2.50 Euro mehr.",
       "Es kostet um zwei euro und fuenfzig cent mehr.",
       "Es kostet um zwei Euro fünfzig mehr."},
      {"Die Zinsen stiegen um 0.25 Prozentpunkte.",
       "Die Zinsen stiegen um null punkt fuenfundzwanzig Prozentpunkte.",
       "Die Zinsen stiegen um null Punkt fünfundzwanzig Prozentpunkte."},
  });
}

TEST(GermanNumbersInSentences, AColonWithoutClockMinutesIsAScoreOrARatio) {
  expectReadings({
      {"Das Spiel endete 3:2.",
       "Das Spiel endete drei zu zwei.",
       "Das Spiel endete drei zu zwei."},
      {"Das Verhältnis ist 16:9.",
       "Das Verhältnis ist sechzehn zu neun.",
       "Das Verhältnis ist sechzehn zu neun."},
      {"Es steht 2:1.",
       "Es steht zwei zu eins.",
       "Es steht zwei zu eins."},
      {"Bayern gewann 4:1 gegen Dortmund.",
       "Bayern gewann vier zu eins gegen Dortmund.",
       "Bayern gewann vier zu eins gegen Dortmund."},
      {"Das Hinspiel endete 0:0 gestern.",
       "Das Hinspiel endete null zu null gestern.",
       "Das Hinspiel endete null zu null gestern."},
  });
}

// "24.12." is a date whose last point is also the sentence's stop where the
// sentence ends there; a numeric date is never a telephone number.
TEST(GermanNumbersInSentences, DayAndMonthWithTheirPointsAreADate) {
  expectReadings({
      {"Am 24.12. ist Heiligabend.",
       "Am vierundzwanzigster dezember ist Heiligabend.",
       "Am vierundzwanzigster Dezember ist Heiligabend."},
      {"Heiligabend ist am 24.12.",
       "Heiligabend ist am vierundzwanzigster dezember.",
       "Heiligabend ist am vierundzwanzigster Dezember."},
      {"Am 24.12. Wir feiern.",
       "Am vierundzwanzigster dezember. Wir feiern.",
       "Am vierundzwanzigster Dezember. Wir feiern."},
      {"Ich bin am 12.05.1990 geboren.",
       "Ich bin am zwoelfter mai eintausend neunhundertneunzig geboren.",
       "Ich bin am zwölfter Mai neunzehnhundertneunzig geboren."},
      {"Die Frist endet am 31.12.2025.",
       "Die Frist endet am einunddreissigster dezember zweitausendfuenfundzwanzig.",
       "Die Frist endet am einunddreißigster Dezember zweitausendfünfundzwanzig."},
      {"Am 3.10. ist Feiertag.",
       "Am dritter oktober ist Feiertag.",
       "Am dritter Oktober ist Feiertag."},
      {"Am 1. Januar ist Neujahr.",
       "Am erster januar ist Neujahr.",
       "Am erster Januar ist Neujahr."},
  });
}

TEST(GermanNumbersInSentences, ANumberAndItsPointAreAnOrdinalWhereTheSentenceGoesOn) {
  expectReadings({
      {"Am 3. Mai fahren wir.",
       "Am dritter mai fahren wir.",
       "Am dritter Mai fahren wir."},
      {"Der 3. Platz ging an Anna.",
       "Der dritte Platz ging an Anna.",
       "Der dritte Platz ging an Anna."},
      {"Zum 2. Mal gewinnt sie.",
       "Zum zweite Mal gewinnt sie.",
       "Zum zweite Mal gewinnt sie."},
      {"Die 3. Auflage ist da.",
       "Die dritte Auflage ist da.",
       "Die dritte Auflage ist da."},
      {"Der 3., 4. und 5. Platz.",
       "Der dritte, vierte und fuenfte Platz.",
       "Der dritte, vierte und fünfte Platz."},
      {"Der Preis (5. Platz) ging an Anna.",
       "Der Preis (fuenfte Platz) ging an Anna.",
       "Der Preis (fünfte Platz) ging an Anna."},
      {"Sie kam als 2. ins Ziel.",
       "Sie kam als zweite ins Ziel.",
       "Sie kam als zweite ins Ziel."},
  });
}

// Before the closing stop, before a word that begins a sentence, and at the
// end of the text, the number is a count and the stop stays.
TEST(GermanNumbersInSentences, ANumberBeforeTheSentencesStopIsACount) {
  expectReadings({
      {"Ich bin 30.",
       "Ich bin dreissig.",
       "Ich bin dreißig."},
      {"Siehe Seite 5.",
       "Siehe Seite fuenf.",
       "Siehe Seite fünf."},
      {"Das war im Jahr 1989.",
       "Das war im Jahr eintausend neunhundertneunundachtzig.",
       "Das war im Jahr neunzehnhundertneunundachtzig."},
      {"Ich bin 30. Morgen werde ich 31.",
       "Ich bin dreissig. Morgen werde ich einunddreissig.",
       "Ich bin dreißig. Morgen werde ich einunddreißig."},
      {"Er ist 80. Wir feiern.",
       "Er ist achtzig. Wir feiern.",
       "Er ist achtzig. Wir feiern."},
      {"Die 2. Die Sonne scheint.",
       "Die zwei. Die Sonne scheint.",
       "Die zwei. Die Sonne scheint."},
      {"Er sagte: \"Ich bin 30. Und du?\"",
       "Er sagte: \"Ich bin dreissig. Und du?\"",
       "Er sagte: \"Ich bin dreißig. Und du?\""},
      {"1989 fiel die Mauer.",
       "eintausend neunhundertneunundachtzig fiel die Mauer.",
       "neunzehnhundertneunundachtzig fiel die Mauer."},
  });
}

// An amount is said with its currency: cents after the currency's sign or
// word, other digits after the mark as a decimal, a debt with "minus".
TEST(GermanNumbersInSentences, AnAmountIsSaidWithItsCurrencyAndLeavesNoSign) {
  expectReadings({
      {"Es kostet 2,99 Euro im Laden.",
       "Es kostet zwei euro und neunundneunzig cent im Laden.",
       "Es kostet zwei Euro neunundneunzig im Laden."},
      {"Das Brot kostet 5,5 € heute.",
       "Das Brot kostet fuenf euro und fuenfzig cent heute.",
       "Das Brot kostet fünf Komma fünf Euro heute."},
      {"Der Kontostand ist -5 € heute.",
       "Der Kontostand ist minus fuenf euro heute.",
       "Der Kontostand ist minus fünf Euro heute."},
      {"Das Buch kostet 3 $ dort.",
       "Das Buch kostet drei dollar dort.",
       "Das Buch kostet drei Dollar dort."},
      {"Es kostet 12,999 € pro Liter.",
       "Es kostet zwoelf komma neun neun neun euro pro Liter.",
       "Es kostet zwölf Komma neun neun neun Euro pro Liter."},
      {"Der Etat beträgt 1,5 Mio. € im Jahr.",
       "Der Etat beträgt eins komma fuenf millionen euro im Jahr.",
       "Der Etat beträgt eins Komma fünf Millionen Euro im Jahr."},
      {"Der Stuhl kostet 5,- € nur.",
       "Der Stuhl kostet fuenf euro nur.",
       "Der Stuhl kostet fünf Euro nur."},
      {"Ein Brief kostet 0,85 € jetzt.",
       "Ein Brief kostet fuenfundachtzig cent jetzt.",
       "Ein Brief kostet fünfundachtzig Cent jetzt."},
  });
}

// Whatever the number, before the closing stop or a sentence's first word it
// is read as it is read alone, and the stop stays.
TEST(GermanNumbersInSentences, ANumberBeforeTheStopReadsAsItReadsAlone) {
  const char* const numbers[] = {"1", "3", "8", "12", "19", "20", "31", "100", "1989", "2024", "1.000"};
  const char* const frames[] = {"Ich bin {}.", "Siehe Seite {}.", "Das war {}. Dann kam er.",
                                "Er wurde {}. Wir feiern.", "Es waren {}. Im Mai mehr."};
  for (const char* number : numbers) {
    const std::string code = taken(dive_tn_normalize_lang(number, "de"));
    const std::string grammar = taken(dive_tn_fst(number, "de"));
    for (const char* frame : frames) {
      std::string written = frame;
      std::string spokenCode = frame;
      std::string spokenGrammar = frame;
      written.replace(written.find("{}"), 2, number);
      spokenCode.replace(spokenCode.find("{}"), 2, code);
      spokenGrammar.replace(spokenGrammar.find("{}"), 2, grammar);
      EXPECT_EQ(taken(dive_tn_normalize_sentence_lang(written.c_str(), "de")), spokenCode) << written;
      EXPECT_EQ(taken(dive_tn_fst(written.c_str(), "de")), spokenGrammar) << written;
    }
  }
}

// A token that joins digits with marks in a way no reading takes whole.
TEST(GermanNumbersInSentences, DigitsJoinedInNoReadableWayStayAsWritten) {
  expectReadings({
      {"Er kam um 14:30:15 an.",
       "Er kam um 14:30:15 an.",
       "Er kam um 14:30:15 an."},
      {"Die Chance ist 1:1000 heute.",
       "Die Chance ist 1:1000 heute.",
       "Die Chance ist 1:1000 heute."},
  });
}

// Numbers of every kind in frames with words on both sides and at the end of
// a sentence: no point, colon or slash is left between two words of a
// reading (every number word begins and ends with an ASCII letter), and no
// currency, percent or degree sign after a number word.
TEST(GermanNumbersInSentences, NoMarkIsLeftBetweenNumberWordsAndNoSignAfterThem) {
  const char* const numbers[] = {"1.5",    "2,5",    "3.2.1", "1.234", "12 500", "8.30 Uhr",  "8:30",
                                 "3:2",    "16:9",   "24.12.", "12.05.1990", "3.", "5,99 €", "5.99 €",
                                 "€5",     "2.5 %",  "0,5 l", "180 °C", "1989",  "0.25",      "2.19",
                                 "1.000.000", "$3",  "20°",   "1.5 km", "2,5 Mio. €", "5,5 €",
                                 "-5 €",   "3 $",    "12,999 €", "5,- €", "2,50 Euro", "100%ige"};
  const char* const frames[] = {"Es sind {} heute.", "Heute sind es {}.", "{} sagte er.", "Er sagte: {}, und ging."};
  const std::regex markBetweenWords(R"([A-Za-z][.:/][A-Za-z])");
  const std::regex signAfterWord(R"([a-z] ?(€|\$|£|%|°))");
  for (const char* number : numbers) {
    for (const char* frame : frames) {
      std::string written = frame;
      written.replace(written.find("{}"), 2, number);
      for (const std::string& spoken : {taken(dive_tn_normalize_sentence_lang(written.c_str(), "de")),
                                        taken(dive_tn_fst(written.c_str(), "de"))}) {
        EXPECT_FALSE(std::regex_search(spoken, markBetweenWords)) << written << " -> " << spoken;
        EXPECT_FALSE(std::regex_search(spoken, signAfterWord)) << written << " -> " << spoken;
      }
    }
  }
}

}  // namespace german_numbers_in_sentences
