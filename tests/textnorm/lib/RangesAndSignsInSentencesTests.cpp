// Ranges, telephone numbers and signs inside everyday sentences of German,
// Spanish, French and Hindi, read through both routes of the C interface:
// the code route (lower-case ASCII or transliteration) and the grammar route
// (the language's own script). No dash stays between number words, no mark
// around a number is lost or glued to a word, no sign a route reads stays a
// sign.

#include "tests/textnorm/lib/BothEnglishRoutes.h"

#include "textnorm/dive.h"

#include <gtest/gtest.h>

namespace {

using both_english_routes::taken;

struct Reading {
  const char* lang;
  const char* written;
  const char* code;  // nullptr where only the grammar route reads the form
  const char* grammar;
};

void expectReadings(std::initializer_list<Reading> readings) {
  for (const Reading& r : readings) {
    if (r.code != nullptr) {
      EXPECT_EQ(taken(dive_tn_normalize_sentence_lang(r.written, r.lang)), r.code)
          << r.lang << " code route: " << r.written;
    }
    EXPECT_EQ(taken(dive_tn_fst(r.written, r.lang)), r.grammar) << r.lang << " grammar route: " << r.written;
  }
}

// A span of years in brackets is a range, never a telephone number: the
// brackets stay, the word before keeps its mark and its space.
TEST(RangesAndSignsInSentences, SpansOfYearsAreRangesWithTheirBrackets) {
  expectReadings({
      {"es", "Gibran. (1883-1931)", "Gibran. (mil ochocientos ochenta y tres a mil novecientos treinta y uno)",
       "Gibran. (mil ochocientos ochenta y tres a mil novecientos treinta y uno)"},
      {"es", "Kant (1724-1804) escribió mucho.",
       "Kant (mil setecientos veinticuatro a mil ochocientos cuatro) escribió mucho.",
       "Kant (mil setecientos veinticuatro a mil ochocientos cuatro) escribió mucho."},
      {"de", "Kant (1724-1804) schrieb viel.",
       "Kant (eintausend siebenhundertvierundzwanzig bis eintausend achthundertvier) schrieb viel.",
       "Kant (siebzehnhundertvierundzwanzig bis achtzehnhundertvier) schrieb viel."},
      {"de", "Der Krieg dauerte 1914-1918.",
       "Der Krieg dauerte eintausend neunhundertvierzehn bis eintausend neunhundertachtzehn.",
       "Der Krieg dauerte neunzehnhundertvierzehn bis neunzehnhundertachtzehn."},
      {"de", "Der Krieg (1939 \u2013 1945) war furchtbar.",
       "Der Krieg (eintausend neunhundertneununddreissig bis eintausend neunhundertfuenfundvierzig) war furchtbar.",
       "Der Krieg (neunzehnhundertneununddreißig bis neunzehnhundertfünfundvierzig) war furchtbar."},
      {"fr", "Victor Hugo (1802-1885) a beaucoup écrit.",
       "Victor Hugo (mille huit cent deux a mille huit cent quatre-vingt-cinq) a beaucoup écrit.",
       "Victor Hugo (mille huit cent deux à mille huit cent quatre-vingt-cinq) a beaucoup écrit."},
      {"hi", "गांधी (1869-1948) महान थे।",
       "गांधी (ek hazaar aath sau unhattar se ek hazaar nau sau adtaalees) महान थे।",
       "गांधी (अठारह सौ उनहत्तर से उन्नीस सौ अड़तालीस) महान थे।"},
  });
}

// Counts, measures and amounts joined by a dash are ranges with the unit
// after the last end; a hyphen with a space on each side joins them too.
TEST(RangesAndSignsInSentences, CountsMeasuresAndAmountsJoinedByADashAreRanges) {
  expectReadings({
      {"de", "Man nehme 3-4 Eier.", "Man nehme drei bis vier Eier.", "Man nehme drei bis vier Eier."},
      {"de", "Wir laufen 5-10 km am Tag.", "Wir laufen fuenf bis zehn kilometer am Tag.",
       "Wir laufen fünf bis zehn Kilometer am Tag."},
      {"de", "Es war 10-20% billiger.", "Es war zehn bis zwanzig prozent billiger.",
       "Es war zehn bis zwanzig Prozent billiger."},
      {"de", "Es kostet 10-20 €.", "Es kostet zehn bis zwanzig euro.", "Es kostet zehn bis zwanzig Euro."},
      // Falling ends are a range too: years before the common era.
      {"de", "-- Vergil (70-19 v. Chr.)", "-- Vergil (siebzig bis neunzehn v. Chr.)",
       "-- Vergil (siebzig bis neunzehn v. Chr.)"},
      {"de", "Backen: 30 - 35 Minuten.", "Backen: dreissig bis fuenfunddreissig Minuten.",
       "Backen: dreißig bis fünfunddreißig Minuten."},
      {"de", "Geöffnet 9:00-17:00 Uhr.", "Geöffnet neun uhr bis siebzehn uhr.", "Geöffnet neun Uhr bis siebzehn Uhr."},
      {"de", "Geöffnet 9:00 - 17:30 Uhr täglich.", "Geöffnet neun uhr bis siebzehn uhr dreissig täglich.",
       "Geöffnet neun Uhr bis siebzehn Uhr dreißig täglich."},
      {"es", "Se necesitan 3-4 huevos.", "Se necesitan tres a cuatro huevos.", "Se necesitan tres a cuatro huevos."},
      {"es", "Caminamos 5-10 km cada día.", "Caminamos cinco a diez kilometros cada día.",
       "Caminamos cinco a diez kilómetros cada día."},
      {"es", "El partido terminó 3-1.", "El partido terminó tres a uno.", "El partido terminó tres a uno."},
      {"es", "Está abierto de 9:00-17:00.", "Está abierto de nueve en punto a diecisiete en punto.",
       "Está abierto de las nueve a las diecisiete."},
      {"fr", "Il faut 3-4 œufs.", "Il faut trois a quatre œufs.", "Il faut trois à quatre œufs."},
      {"fr", "Il court 5-10 km par jour.", "Il court cinq a dix kilometres par jour.",
       "Il court cinq à dix kilomètres par jour."},
      {"hi", "बच्चे 3-5 साल के हैं।", "बच्चे teen se paanch साल के हैं।", "बच्चे तीन से पाँच साल के हैं।"},
  });
}

// A hyphen inside a word is no range and no minus; three numbers joined by
// hyphens are a list.
TEST(RangesAndSignsInSentences, AHyphenInsideAWordIsNoRange) {
  expectReadings({
      {"de", "Die A-1 ist voll.", "Die A-1 ist voll.", "Die A-eins ist voll."},
      {"de", "Es waren -5-10 Grad.", "Es waren -5-10 Grad.", "Es waren minus fünf bis zehn Grad."},
      {"de", "Die Maße 90-60-90 stimmen.", "Die Maße neunzig, sechzig, neunzig stimmen.",
       "Die Maße neunzig, sechzig, neunzig stimmen."},
      {"es", "Medidas: 90-60-90, y ya.", "Medidas: noventa, sesenta, noventa, y ya.",
       "Medidas: noventa, sesenta, noventa, y ya."},
  });
}

// Digits are a telephone number only when they show it: a calling code, an
// area code in brackets, a trunk zero or the language's own grouping.
TEST(RangesAndSignsInSentences, TelephoneNumbersNeedTheirShape) {
  expectReadings({
      {"de", "Telefon: +49 30 1234567.", "Telefon: plus vier neun, drei null, eins zwei drei vier fuenf sechs sieben.",
       "Telefon: plus vier neun drei null eins zwei drei vier fünf sechs sieben."},
      {"de", "Meine Nummer ist (089) 123456.", "Meine Nummer ist null acht neun, eins zwei drei vier fuenf sechs.",
       "Meine Nummer ist null acht neun eins zwei drei vier fünf sechs."},
      {"es", "Llámame al 612-345-678.", "Llámame al seis uno dos, tres cuatro cinco, seis siete ocho.",
       "Llámame al seis uno dos tres cuatro cinco seis siete ocho."},
      {"es", "Tengo 12.345.678 pesos.",
       "Tengo doce millones trescientos cuarenta y cinco mil seiscientos setenta y ocho pesos.",
       "Tengo doce millones trescientos cuarenta y cinco mil seiscientos setenta y ocho pesos."},
      {"de", "Das Treffen ist am 2024-05-03 in Berlin.", "Das Treffen ist am 2024-05-03 in Berlin.",
       "Das Treffen ist am 2024-05-03 in Berlin."},
      {"de", "\"Hallo, 222-22-22?\"", "\"Hallo, zwei zwei zwei, zwei zwei, zwei zwei?\"",
       "\"Hallo, zweihundertzweiundzwanzig, zweiundzwanzig, zweiundzwanzig?\""},
      {"hi", "मेरा नंबर 98765 43210 है।", "मेरा नंबर nau aath saat chhah paanch, chaar teen do ek shunya है।",
       "मेरा नंबर नौ आठ सात छह पाँच चार तीन दो एक शून्य है।"},
  });
}

// Degrees, percent, currencies after the amount, section and number signs
// are read; a quantity joined to a word keeps the word.
TEST(RangesAndSignsInSentences, SignsAreReadAndNeverGlued) {
  expectReadings({
      {"de", "Es sind 20° im Schatten.", "Es sind zwanzig grad im Schatten.", "Es sind zwanzig Grad im Schatten."},
      {"de", "Es sind 20 °C draußen.", "Es sind zwanzig grad celsius draußen.",
       "Es sind zwanzig Grad Celsius draußen."},
      {"de", "Er hat eine 20$-Note.", "Er hat eine zwanzig dollar-Note.", "Er hat eine zwanzig Dollar-Note."},
      {"de", "Es kostet 20 $.", "Es kostet zwanzig dollar.", "Es kostet zwanzig Dollar."},
      {"de", "Siehe §15 des Gesetzes.", "Siehe paragraf fuenfzehn des Gesetzes.",
       "Siehe Paragraf fünfzehn des Gesetzes."},
      {"de", "Siehe § 15 und §§ 17.", "Siehe paragraf fuenfzehn und paragrafen siebzehn.",
       "Siehe Paragraf fünfzehn und Paragrafen siebzehn."},
      {"es", "Hace 20 °C fuera.", "Hace veinte grados celsius fuera.", "Hace veinte grados Celsius fuera."},
      {"es", "Ver el § 3 del contrato.", "Ver el parrafo tres del contrato.", "Ver el párrafo tres del contrato."},
      {"fr", "Il fait 20 °C dehors.", "Il fait vingt degres celsius dehors.", "Il fait vingt degrés Celsius dehors."},
      {"fr", "C'est 15 % de plus.", "C'est quinze pour cent de plus.", "C'est quinze pour cent de plus."},
      {"fr", "Il habite au n° 5 de la rue.", "Il habite au numero cinq de la rue.",
       "Il habite au numéro cinq de la rue."},
      {"hi", "आज 30° है।", "आज tees digri है।", "आज तीस डिग्री है।"},
  });
}

// "No." is "número" only before a number; the word "No" stays.
TEST(RangesAndSignsInSentences, SpanishNoIsANumberSignOnlyBeforeANumber) {
  expectReadings({
      {"es", "No creáis que es fácil.", "No creáis que es fácil.", "No creáis que es fácil."},
      {"es", "No, no quiero.", "No, no quiero.", "No, no quiero."},
      {"es", "Vivo en el No. 5 de la calle.", "Vivo en el numero cinco de la calle.",
       "Vivo en el número cinco de la calle."},
      {"es", "La casa Nº 12 es azul.", "La casa numero doce es azul.", "La casa número doce es azul."},
  });
}

// A half is said with its whole as one word (the code route reads no
// fractions).
TEST(RangesAndSignsInSentences, GermanHalvesAreOneWord) {
  expectReadings({
      {"de", "Nimm 1/2 Liter Milch.", nullptr, "Nimm einhalb Liter Milch."},
      {"de", "Nimm 1 1/2 Liter Milch.", nullptr, "Nimm eineinhalb Liter Milch."},
      {"de", "Nimm 2 1/2 Tassen Mehl.", nullptr, "Nimm zweieinhalb Tassen Mehl."},
      {"de", "Nimm 3/4 Liter Milch.", nullptr, "Nimm drei Viertel Liter Milch."},
  });
}

}  // namespace
