// Spanish numbers joined by points, commas and colons inside everyday
// sentences, through both routes: a point or a space groups thousands only
// before groups of three digits, other marks between digits are said with
// their word, a colon is a time only with two-digit minutes, and a reading
// that adds a meaning (date, ordinal, telephone number) takes it only on
// evidence in the text.

#include "tests/textnorm/lib/BothLanguageRoutes.h"

#include <gtest/gtest.h>

#include <string>

// Named: the tests of this folder are compiled as one unit.
namespace spanish_numbers_in_sentences {

using both_language_routes::expectReadings;
using both_language_routes::Reading;
using both_language_routes::taken;

TEST(SpanishNumbersInSentences, GroupsOfThreeDigitsAreThousands) {
  const Reading rows[] = {
      {"Son 12.500 personas en la plaza.", "Son doce mil quinientos personas en la plaza."},
      {"Hay 1 000 000 de votos válidos.", "Hay un millon de votos válidos.", "Hay un millón de votos válidos."},
      {"La ciudad tiene 3.500.000 habitantes hoy.", "La ciudad tiene tres millones quinientos mil habitantes hoy."},
      // Without a plus sign or another mark of a telephone number, digits
      // grouped in threes are a count.
      {"Fueron 912 345 678 euros en total.",
       "Fueron novecientos doce millones trescientos cuarenta y cinco mil seiscientos setenta y ocho euros en total."},
  };
  expectReadings("es", rows);
}

TEST(SpanishNumbersInSentences, OtherPointsAndCommasAreDecimalsOrVersions) {
  const Reading rows[] = {
      {"Crece 1,5 por ciento al año.", "Crece uno coma cinco por ciento al año."},
      {"Tiene 1.5 millones de seguidores ya.", "Tiene uno punto cinco millones de seguidores ya."},
      {"Uso la versión 2.0 del programa.", "Uso la versión dos punto cero del programa."},
      {"Instala Ubuntu 22.04 en el portátil.", "Instala Ubuntu veintidos punto cero cuatro en el portátil.",
       "Instala Ubuntu veintidós punto cero cuatro en el portátil."},
      {"Actualiza a Python 3.11.4 mañana.", "Actualiza a Python tres punto once punto cuatro mañana."},
      {"Lee el apartado 1.2.3 primero.", "Lee el apartado uno punto dos punto tres primero."},
      // A comma groups no thousands in Spanish: the digits after it are
      // said one by one, so none is lost.
      {"Pagué 12,500 de entrada.", "Pagué doce coma cinco cero cero de entrada."},
      // Two commas or more can only group thousands.
      {"Marcó 6,746,895 puntos.",
       "Marcó seis millones setecientos cuarenta y seis mil ochocientos noventa y cinco puntos."},
  };
  expectReadings("es", rows);
}

TEST(SpanishNumbersInSentences, AColonIsAClockTimeOnlyWithTwoDigitMinutes) {
  const Reading rows[] = {
      {"Nos vemos a las 8:15 en la puerta.", "Nos vemos a las ocho quince en la puerta.",
       "Nos vemos a las ocho y quince en la puerta."},
      {"El tren sale a las 23:45 de Atocha.", "El tren sale a las veintitres cuarenta y cinco de Atocha.",
       "El tren sale a las veintitrés y cuarenta y cinco de Atocha."},
      {"Ganaron 2:1 el domingo pasado.", "Ganaron dos a uno el domingo pasado."},
      {"La pantalla es 16:9 y se ve bien.", "La pantalla es dieciseis a nueve y se ve bien.",
       "La pantalla es dieciséis a nueve y se ve bien."},
      {"Perdimos 0:3 en casa.", "Perdimos cero a tres en casa."},
      {"Abre hasta las 24:00 hoy.", "Abre hasta las veinticuatro en punto hoy.", "Abre hasta las veinticuatro hoy."},
      // A point between an hour and its minutes makes a time only after the
      // article that names the hour.
      {"Llegó a las 8.30 de la mañana.", "Llegó a las ocho treinta de la mañana.",
       "Llegó a las ocho y treinta de la mañana."},
      {"Abre a la 1.15 los lunes.", "Abre a la una quince los lunes.", "Abre a la una y quince los lunes."},
      {"El índice bajó 8.30 puntos.", "El índice bajó ocho punto tres cero puntos."},
  };
  expectReadings("es", rows);
}

TEST(SpanishNumbersInSentences, CurrencyAndUnitSignsAreSaid) {
  const Reading rows[] = {
      {"Cuesta 5 € al mes.", "Cuesta cinco euros al mes."},
      {"Cuesta 5,50 € en la tienda.", "Cuesta cinco euros con cincuenta centimos en la tienda.",
       "Cuesta cinco euros con cincuenta céntimos en la tienda."},
      {"Quedan 1.234,56 € en la cuenta.",
       "Quedan mil doscientos treinta y cuatro euros con cincuenta y seis centimos en la cuenta.",
       "Quedan mil doscientos treinta y cuatro euros con cincuenta y seis céntimos en la cuenta."},
      {"Cuesta $5 en total.", "Cuesta cinco dolares en total.", "Cuesta cinco dólares en total."},
      {"Cuesta $5.50 en total.", "Cuesta cinco dolares con cincuenta centavos en total.",
       "Cuesta cinco dólares con cincuenta centavos en total."},
      {"Cuesta 5 EUR al mes.", "Cuesta cinco euros al mes."},
      // More decimals than cents are said as a decimal: none is dropped.
      {"Cuesta 1,555 € el litro.", "Cuesta uno coma cinco cinco cinco euros el litro."},
      // Cents after the sign are said after the currency, never before it.
      {"Cuesta 2 € 50 hoy.", "Cuesta dos euros cincuenta hoy."},
      {"Subió un 3 % este año.", "Subió un tres por ciento este año."},
      {"Hace 25 °C en la calle.", "Hace veinticinco grados celsius en la calle.",
       "Hace veinticinco grados Celsius en la calle."},
      {"Corre 1.5 km cada día.", "Corre uno punto cinco kilometros cada día.",
       "Corre uno punto cinco kilómetros cada día."},
  };
  expectReadings("es", rows);
}

TEST(SpanishNumbersInSentences, DatesOrdinalsAndTelephoneNumbersOnlyOnEvidence) {
  const Reading rows[] = {
      // Two years joined by a dash are a span of years, not a telephone
      // number.
      {"Del 2020-2021 no hay datos.", "Del dos mil veinte a dos mil veintiuno no hay datos."},
      {"-- Abe Kobo (1924-1993), novelista.",
       "-- Abe Kobo (mil novecientos veinticuatro a mil novecientos noventa y tres), novelista."},
      {"Llegó el 12/05/1990 por la tarde.", "Llegó el doce de mayo de mil novecientos noventa por la tarde."},
      {"Nació el 12.05.1990 en Sevilla.", "Nació el doce de mayo de mil novecientos noventa en Sevilla."},
      {"Llámame al +34 912 345 678 mañana.",
       "Llámame al mas tres cuatro, nueve uno dos, tres cuatro cinco, seis siete ocho mañana.",
       "Llámame al más tres cuatro nueve uno dos tres cuatro cinco seis siete ocho mañana."},
      {"Es el 1.º de mayo de nuevo.", "Es el primero de mayo de nuevo."},
      {"Es la 2ª vez que pasa.", "Es la segunda vez que pasa."},
      {"Vive en el 3.er piso desde enero.", "Vive en el tercer piso desde enero."},
      // "No" is "numero" only as "No." before a count.
      {"Es el No. 5 de la lista.", "Es el numero cinco de la lista.", "Es el número cinco de la lista."},
      {"No se encuentra el teclado.", "No se encuentra el teclado."},
      {"Nací en 1989 en Madrid.", "Nací en mil novecientos ochenta y nueve en Madrid."},
      // A number before the closing full stop is a count, and the stop
      // stays.
      {"Tengo 30.", "Tengo treinta."},
      {"Vive en la calle 5.", "Vive en la calle cinco."},
  };
  expectReadings("es", rows);
}

TEST(SpanishNumbersInSentences, ATokenNoClassReadsWholeStaysAsWritten) {
  const Reading rows[] = {
      {"El cronómetro marcó 10:30:15 al final.", "El cronómetro marcó 10:30:15 al final."},
      {"La fecha 1/13/2020 no existe.", "La fecha 1/13/2020 no existe."},
      {"El marcador 2/1 no vale.", "El marcador 2/1 no vale."},
      {"Son 1,2,3 y 4.", "Son 1,2,3 y cuatro."},
      // An address is one written token: the words around it stay.
      {"Escribe a ana@correo.es hoy.", "Escribe a a n a arroba c o r r e o punto e s hoy."},
  };
  expectReadings("es", rows);
}

// Any two numbers joined by a point, a comma, a colon or a slash, between
// words: either the token is read whole, so that no mark and no digit is
// left, or it stays as written.
TEST(SpanishNumbersInSentences, NoMarkIsLeftBetweenNumberWords) {
  for (const char* mark : {".", ",", ":", "/"}) {
    for (int first : {0, 2, 9, 12, 16, 24, 99, 250}) {
      for (const char* second : {"0", "1", "05", "9", "15", "30", "60", "500", "2020"}) {
        const std::string joined = std::to_string(first) + mark + second;
        const std::string written = "Dice " + joined + " hoy.";
        for (const std::string& spoken : {taken(dive_tn_normalize_sentence_lang(written.c_str(), "es")),
                                          taken(dive_tn_fst(written.c_str(), "es"))}) {
          const std::string middle = spoken.substr(5, spoken.size() - 10);
          EXPECT_TRUE(middle == joined || middle.find_first_of("0123456789.:/") == std::string::npos)
              << written << " -> " << spoken;
        }
      }
    }
  }
}

}  // namespace spanish_numbers_in_sentences
