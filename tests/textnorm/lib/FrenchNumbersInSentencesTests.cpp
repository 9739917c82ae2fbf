// French numbers in everyday sentences, with words on both sides of them,
// through both routes: prices, percentages, grouped and decimal numbers,
// versions, clock times, scores, dates, years, ordinals and measures. A
// space or a point groups thousands only before groups of three digits, a
// colon is a time only with two-digit minutes or a time word, and a reading
// that adds a meaning takes it only on evidence in the text.

#include "tests/textnorm/lib/BothLanguageRoutes.h"

#include <gtest/gtest.h>

#include <string>

// Named: the tests of this folder are compiled as one unit.
namespace french_numbers_in_sentences {

using both_language_routes::expectReadings;
using both_language_routes::Reading;
using both_language_routes::taken;

TEST(FrenchNumbersInSentences, PricesAreSaidWithTheirCurrency) {
  const Reading rows[] = {
      {"Il coûte 5 €.", "Il coûte cinq euros."},
      {"Il coûte 5 € chez nous.", "Il coûte cinq euros chez nous."},
      {"Le menu coûte 12,50 € le midi.", "Le menu coûte douze euros et cinquante centimes le midi."},
      {"Il reste 1 234,56 € sur le compte.",
       "Il reste mille deux cent trente-quatre euros et cinquante-six centimes sur le compte."},
      {"Ça coûte 0,99 € seulement.", "Ça coûte quatre-vingt-dix-neuf centimes seulement."},
      {"Le loyer passe à 1.200 € par mois.", "Le loyer passe à mille deux cents euros par mois."},
      {"Un billet de 20 $ suffit.", "Un billet de vingt dollars suffit."},
      {"Il coûte $5.50 ici.", "Il coûte cinq dollars et cinquante cents ici."},
      // More decimals than cents are said as a decimal: none is dropped.
      {"Le litre coûte 1,555 € ici.", "Le litre coûte un virgule cinq cinq cinq euros ici."},
      // Cents after the sign are said after the currency, never before it.
      {"Il coûte 2 € 50 ici.", "Il coûte deux euros cinquante ici."},
  };
  expectReadings("fr", rows);
}

TEST(FrenchNumbersInSentences, PercentagesAndMeasuresAreSaidWithTheirUnit) {
  const Reading rows[] = {
      {"Les prix montent de 2,5 % par an.", "Les prix montent de deux virgule cinq pour cent par an."},
      {"Il y a 50 % de remise.", "Il y a cinquante pour cent de remise."},
      {"Il pèse 72,5 kg depuis l'été.", "Il pèse soixante-douze virgule cinq kilogrammes depuis l'été."},
      {"Il court 10 km par jour.", "Il court dix kilometres par jour.", "Il court dix kilomètres par jour."},
      {"Il court 1.5 km par jour.", "Il court un point cinq kilometres par jour.",
       "Il court un point cinq kilomètres par jour."},
      {"Il fait -5 °C ce matin.", "Il fait moins cinq degres celsius ce matin.",
       "Il fait moins cinq degrés Celsius ce matin."},
      {"Il fait 3 °F ce matin.", "Il fait trois degres fahrenheit ce matin.",
       "Il fait trois degrés Fahrenheit ce matin."},
      {"La bouteille contient 75 cl de vin.", "La bouteille contient soixante-quinze centilitres de vin."},
      // A letter that begins an elided word is no unit.
      {"En 2010 s'est tenu le sommet.", "En deux mille dix s'est tenu le sommet."},
      {"L'article 14.3 l'interdit.", "L'article quatorze point trois l'interdit."},
  };
  expectReadings("fr", rows);
}

TEST(FrenchNumbersInSentences, GroupsOfThreeDigitsAreThousands) {
  const Reading rows[] = {
      {"Il y a 12 500 habitants au village.", "Il y a douze mille cinq cents habitants au village."},
      {"Il y a 12.500 habitants au village.", "Il y a douze mille cinq cents habitants au village."},
      {"La France compte 68 000 000 d'habitants.", "La France compte soixante-huit millions d'habitants."},
      // Two commas or more can only group thousands; one is a decimal mark.
      {"Le score, 6,746,895 points.",
       "Le score, six millions sept cent quarante-six mille huit cent quatre-vingt-quinze points."},
  };
  expectReadings("fr", rows);
}

TEST(FrenchNumbersInSentences, OtherPointsAndCommasAreDecimalsOrVersions) {
  const Reading rows[] = {
      {"Il a 2,5 enfants en moyenne.", "Il a deux virgule cinq enfants en moyenne."},
      {"La valeur est 1.5 environ.", "La valeur est un point cinq environ."},
      {"La version 2.35 est sortie hier.", "La version deux point trois cinq est sortie hier."},
      {"Installez Ubuntu 22.04 sur le portable.", "Installez Ubuntu vingt-deux point zero quatre sur le portable.",
       "Installez Ubuntu vingt-deux point zéro quatre sur le portable."},
      {"Passez à Python 3.11.4 demain.", "Passez à Python trois point onze point quatre demain."},
      {"Lisez la section 1.2.3 d'abord.", "Lisez la section un point deux point trois d'abord."},
  };
  expectReadings("fr", rows);
}

TEST(FrenchNumbersInSentences, AColonIsAClockTimeOnlyWithTwoDigitMinutesOrATimeWord) {
  const Reading rows[] = {
      {"Rendez-vous à 8:15.", "Rendez-vous à huit heures quinze."},
      {"Rendez-vous à 8:15 devant la gare.", "Rendez-vous à huit heures quinze devant la gare."},
      {"Il est 12:30 maintenant.", "Il est midi trente maintenant.", "Il est douze heures trente maintenant."},
      {"Le train part à 14 h 05 de Lyon.", "Le train part à quatorze heures cinq de Lyon."},
      {"On dîne à 20h30 ce soir.", "On dîne à vingt heures trente ce soir."},
      {"Le film dure 2 h 30 environ.", "Le film dure deux heures trente environ."},
      {"Ouvert jusqu'à 24:00 ce soir.", "Ouvert jusqu'à vingt-quatre heures ce soir."},
  };
  expectReadings("fr", rows);
}

TEST(FrenchNumbersInSentences, OtherColonsJoinAScoreOrARatio) {
  const Reading rows[] = {
      {"Ils ont gagné 2:1.", "Ils ont gagné deux a un.", "Ils ont gagné deux à un."},
      {"Ils ont gagné 2:1 hier soir.", "Ils ont gagné deux a un hier soir.", "Ils ont gagné deux à un hier soir."},
      {"L'écran est au format 16:9 désormais.", "L'écran est au format seize a neuf désormais.",
       "L'écran est au format seize à neuf désormais."},
      {"Le score était de 3:2 à la mi-temps.", "Le score était de trois a deux à la mi-temps.",
       "Le score était de trois à deux à la mi-temps."},
      {"La carte est au 1:25000 environ.", "La carte est au un a vingt-cinq mille environ.",
       "La carte est au un à vingt-cinq mille environ."},
  };
  expectReadings("fr", rows);
}

TEST(FrenchNumbersInSentences, DatesYearsAndOrdinalsOnlyOnEvidence) {
  const Reading rows[] = {
      {"Le 1er mai est férié.", "Le premier mai est férié."},
      {"C'est la 3e fois qu'il gagne.", "C'est la troisieme fois qu'il gagne.",
       "C'est la troisième fois qu'il gagne."},
      {"Elle est arrivée 1re au marathon.", "Elle est arrivée premiere au marathon.",
       "Elle est arrivée première au marathon."},
      {"Je suis né en 1989 à Lille.", "Je suis né en mille neuf cent quatre-vingt-neuf à Lille."},
      {"Victor Hugo (1802-1885) écrivait.",
       "Victor Hugo (mille huit cent deux a mille huit cent quatre-vingt-cinq) écrivait.",
       "Victor Hugo (mille huit cent deux à mille huit cent quatre-vingt-cinq) écrivait."},
      {"Nous sommes le 14/07/2024 aujourd'hui.",
       "Nous sommes le quatorze juillet deux mille vingt-quatre aujourd'hui."},
      {"Il est né le 12.05.1990 à Nantes.", "Il est né le douze mai mille neuf cent quatre-vingt-dix à Nantes."},
      {"Appelez le +33 1 23 45 67 89 demain.",
       "Appelez le plus trois trois, un, deux trois, quatre cinq, six sept, huit neuf demain.",
       "Appelez le plus trois trois un deux trois quatre cinq six sept huit neuf demain."},
      // A number before the closing full stop is a count, and the stop
      // stays.
      {"J'ai 30.", "J'ai trente."},
      {"Voir la page 5.", "Voir la page cinq."},
      {"Il a 30 ans.", "Il a trente ans."},
  };
  expectReadings("fr", rows);
}

TEST(FrenchNumbersInSentences, ATokenNoClassReadsWholeStaysAsWritten) {
  const Reading rows[] = {
      {"Le chrono affiche 10:30:15 à la fin.", "Le chrono affiche 10:30:15 à la fin."},
      {"Le score 2/1 ne compte pas.", "Le score 2/1 ne compte pas."},
  };
  expectReadings("fr", rows);
}

// Any two numbers joined by a point, a comma, a colon or a slash, between
// words: either the token is read whole, so that no mark and no digit is
// left, or it stays as written.
TEST(FrenchNumbersInSentences, NoMarkIsLeftBetweenNumberWords) {
  for (const char* mark : {".", ",", ":", "/"}) {
    for (int first : {0, 2, 9, 12, 16, 24, 99, 250}) {
      for (const char* second : {"0", "1", "05", "9", "15", "30", "60", "500", "2020"}) {
        const std::string joined = std::to_string(first) + mark + second;
        const std::string written = "Dit " + joined + " hier.";
        for (const std::string& spoken : {taken(dive_tn_normalize_sentence_lang(written.c_str(), "fr")),
                                          taken(dive_tn_fst(written.c_str(), "fr"))}) {
          const std::string middle = spoken.substr(4, spoken.size() - 10);
          EXPECT_TRUE(middle == joined || middle.find_first_of("0123456789.:/") == std::string::npos)
              << written << " -> " << spoken;
        }
      }
    }
  }
}

}  // namespace french_numbers_in_sentences
