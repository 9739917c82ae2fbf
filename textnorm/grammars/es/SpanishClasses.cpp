// The Spanish classes: each reads one written expression and writes one
// tagged token whose values are already Spanish words.

#include "textnorm/grammars/common/ElectronicGrammar.h"
#include "textnorm/grammars/common/JoinedNumbers.h"
#include "textnorm/grammars/common/NumericDate.h"
#include "textnorm/grammars/common/RangeGrammar.h"
#include "textnorm/grammars/common/SignGrammar.h"
#include "textnorm/grammars/common/TelephoneGrammar.h"
#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/TaggedText.h"
#include "textnorm/grammars/es/SpanishGrammars.h"
#include "textnorm/grammars/es/SpanishNumbers.h"

#include <fst/difference.h>

#include <array>
#include <string>

namespace textnorm::grammars::es {

namespace {

using en::classToken;
using en::field;
using en::preserveOrder;

std::string twoDigits(std::uint64_t n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

const std::vector<std::string> kGroupMarks{".", "\u00A0", "\u202F", " "};

// Whole numbers below a thousand million, plain or grouped.
const Fst& number() {
  static const Fst words = numberWords(spanishNumbers(), kGroupMarks, 3, "cero");
  return words;
}

// A count before a noun of either gender: "un euro", "veintiún euros",
// "una libra", "veintiuna libras".
const Fst& count(bool feminine) {
  static const std::array<Fst, 2> counts = [] {
    std::array<Fst, 2> result;
    for (bool female : {false, true}) {
      NumberSystem system = spanishNumbers();
      const auto plain = system.group;
      system.group = [plain, female](std::uint64_t value, std::size_t scale) {
        return scale == 0 ? countWords(plain(value, scale), female) : plain(value, scale);
      };
      result[female ? 1 : 0] = numberWords(system, kGroupMarks, 3, "cero");
    }
    return result;
  }();
  return counts[feminine ? 1 : 0];
}

Fst one() { return accept("1"); }

Fst notOne() { return unite({oneOf("023456789"), sequence({byteRange(1, 255), plus(byteRange(1, 255))})}); }

// More than one, without leading zero.
Fst several() { return unite({oneOf("23456789"), sequence({byteRange('1', '9'), plus(byteRange(1, 255))})}); }

// Whole millions ("1.000.000", "25 000 000"): the currency follows them with
// "de" ("un millón de euros").
Fst exactMillions() {
  Fst mark = optional(unite({accept("."), accept("\u00A0"), accept("\u202F"), accept(" ")}));
  Fst thousand = sequence({mark, accept("000")});
  Fst head = sequence({byteRange('1', '9'), optional(byteRange('0', '9')), optional(byteRange('0', '9'))});
  return optimize(sequence({head, thousand, thousand}));
}

// More than one and no whole millions.
Fst severalUnits() {
  Fst units;
  ::fst::Difference(optimize(notOne()), exactMillions(), &units);
  return units;
}

Fst negative() { return field("negative", cross("-", "menos")); }

Fst fractionDigits() { return digitByDigit(digitWords(), " "); }

Fst spaceOrNone() { return optional(someSpaces()); }

Fst cardinal() { return classToken("cardinal", {optional(negative()), field("integer", number())}); }

// "§ 5", "Nº 5": "No." is "número" only before a number.
Fst numberSign() {
  return numberAfterSign({{"§", "párrafo"}, {"No.", "número"}, {"Nº", "número"}, {"nº", "número"},
                          {"N.º", "número"}, {"n.º", "número"}, {"N°", "número"}},
                         number());
}

Fst ordinal() {
  StringPairs masculine;
  StringPairs feminine;
  for (std::uint64_t n = 1; n <= 100; ++n) {
    const std::string word = ordinalWord(n);
    std::string female = word;
    for (std::size_t at = 0; (at = female.find('o', at)) != std::string::npos; ++at) {
      if (at + 1 == female.size() || female[at + 1] == ' ') female[at] = 'a';
    }
    for (std::string_view mark : {".º", "º", ".°", "°"}) masculine.emplace_back(std::to_string(n) + std::string(mark), word);
    for (std::string_view mark : {".ª", "ª"}) feminine.emplace_back(std::to_string(n) + std::string(mark), female);
  }
  // "1.er" and "3.er" before a noun: "primer", "tercer".
  for (std::string_view written : {"1.er", "1er"}) masculine.emplace_back(std::string(written), "primer");
  for (std::string_view written : {"3.er", "3er"}) masculine.emplace_back(std::string(written), "tercer");
  return classToken("ordinal", {field("integer", unite({table(masculine), table(feminine)}))});
}

Fst decimal() {
  return classToken("decimal", {optional(negative()), field("integer_part", number()), erase(","),
                                field("fractional_part", fractionDigits()), preserveOrder()});
}

struct Currency {
  std::string_view sign;
  std::string_view major, majorPlural, minor, minorPlural;
  bool feminine;
};

constexpr std::array<Currency, 3> kCurrencies{{
    {"€", "euro", "euros", "céntimo", "céntimos", false},
    {"$", "dólar", "dólares", "centavo", "centavos", false},
    {"£", "libra", "libras", "penique", "peniques", true},
}};

// Hundredths, two digits or one (",5" is fifty), with the minor unit's word;
// after whole units they are joined by "con".
Fst cents(const Currency& currency, bool afterUnits) {
  StringPairs pairs;
  for (std::uint64_t c = 1; c <= 99; ++c) {
    const std::string words = (afterUnits ? "con " : "") + countWords(belowThousand(c), false) + " " +
                              std::string(c == 1 ? currency.minor : currency.minorPlural);
    pairs.emplace_back(twoDigits(c), words);
    if (c % 10 == 0) pairs.emplace_back(std::string(1, static_cast<char>('0' + c / 10)), words);
  }
  return table(pairs);
}

// The mark before the cents: a comma, or a point ("$5.50"), which before
// one or two digits groups no thousands.
Fst centsMark() { return unite({erase(","), erase(".")}); }

// A scale word after a written amount: "millón" after one, the plural after
// more.
Fst scale(bool single) {
  const std::vector<std::pair<std::string_view, std::string_view>> scales =
      single ? std::vector<std::pair<std::string_view, std::string_view>>{{"millón", "millón"}, {"millon", "millón"},
                                                                          {"billón", "billón"}, {"billon", "billón"}}
             : std::vector<std::pair<std::string_view, std::string_view>>{
                   {"millones", "millones"}, {"mil millones", "mil millones"}, {"billones", "billones"}};
  std::vector<Fst> forms;
  for (auto [written, spoken] : scales) forms.push_back(sequence({erase(written), field("quantity", insert(spoken))}));
  return sequence({someSpaces(), unite(std::move(forms))});
}

// The amount is read once per gender; the currency is written where it is
// known (before the amount when the sign leads; the verbalizer then speaks it
// after the amount).
Fst money() {
  std::vector<Fst> forms;
  for (bool feminine : {false, true}) {
    std::vector<Fst> endings;
    std::vector<Fst> leading;
    // Amounts of one and of more, said before the noun; before cents there
    // are no whole units (the cents alone are said).
    const std::array<Fst, 2> amounts{compose(one(), count(feminine)), compose(severalUnits(), count(feminine))};
    const std::array<Fst, 2> units{amounts[0], compose(several(), count(feminine))};
    const Fst millions = field("integer_part", compose(exactMillions(), count(false)));
    // A scale word after the amount ("€5 millones", "2,5 millones €"): the
    // amount is said before a masculine noun, then "de" and the currency.
    const Fst scaled = unite({sequence({field("integer_part", compose(one(), count(false))), scale(true)}),
                              sequence({field("integer_part", compose(severalUnits(), count(false))), scale(false)}),
                              sequence({field("integer_part", number()), erase(","),
                                        field("fractional_part", sequence({insert("coma "), fractionDigits()})), scale(false)})});
    for (const Currency& currency : kCurrencies) {
      if (currency.feminine != feminine) continue;
      const std::string sign(currency.sign);
      auto major = [&](bool single) {
        return field("currency_maj", insert(std::string(single ? currency.major : currency.majorPlural)));
      };
      Fst signAfter = sequence({spaceOrNone(), erase(sign)});
      Fst noCents = optional(erase(",00"));
      Fst centsPart = sequence({centsMark(), field("fractional_part", cents(currency, true))});
      Fst centsAlone = sequence({erase("0"), centsMark(), field("fractional_part", cents(currency, false))});
      for (bool single : {true, false}) {
        const Fst& amount = amounts[single ? 0 : 1];
        const Fst& whole = units[single ? 0 : 1];
        endings.push_back(sequence({field("integer_part", amount), noCents, major(single), signAfter}));
        endings.push_back(sequence({field("integer_part", whole), major(single), centsPart, signAfter, preserveOrder()}));
        leading.push_back(sequence({erase(sign), spaceOrNone(), major(single), field("integer_part", amount), noCents}));
        leading.push_back(sequence({erase(sign), spaceOrNone(), major(single), field("integer_part", whole), centsPart,
                                    preserveOrder()}));
        // "5 euros": the currency's own word after the amount.
        const std::string word(single ? currency.major : currency.majorPlural);
        endings.push_back(sequence({field("integer_part", amount), someSpaces(), erase(word), major(single)}));
      }
      Fst ofCurrency = field("currency_maj", insert("de " + std::string(currency.majorPlural)));
      endings.push_back(sequence({millions, noCents, ofCurrency, signAfter}));
      endings.push_back(sequence({millions, someSpaces(), erase(std::string(currency.majorPlural)), ofCurrency}));
      leading.push_back(sequence({erase(sign), spaceOrNone(), ofCurrency, millions, noCents}));
      endings.push_back(sequence({scaled, ofCurrency, signAfter, preserveOrder()}));
      leading.push_back(sequence({erase(sign), spaceOrNone(), ofCurrency, scaled, preserveOrder()}));
      forms.push_back(classToken("money", {centsAlone, signAfter}));
      forms.push_back(classToken("money", {erase(sign), spaceOrNone(), centsAlone}));
    }
    forms.push_back(classToken("money", {unite(std::move(endings))}));
    forms.push_back(classToken("money", {unite(std::move(leading))}));
  }
  return unite(std::move(forms));
}

// "5 EUR": the code after the amount.
Fst euroCode() {
  const auto word = [](std::string_view name) { return insert(" " + std::string(name)); };
  Fst units = unite({sequence({compose(one(), count(false)), word("euro")}),
                     sequence({compose(notOne(), count(false)), word("euros")})});
  return en::nameToken(sequence({units, someSpaces(), erase("EUR")}));
}

// An amount with more decimals than cents before a sign ("1,555 €"): the
// decimal, then the currency.
Fst decimalBeforeSign() {
  std::vector<Fst> forms;
  for (const Currency& currency : kCurrencies) {
    forms.push_back(sequence({number(), cross(",", " coma "), fractionDigits(), spaceOrNone(), erase(currency.sign),
                              insert(" " + std::string(currency.majorPlural))}));
  }
  return en::nameToken(unite(std::move(forms)));
}

// "2 € 50": the cents after the sign are said after the currency, as
// written ("dos euros cincuenta").
Fst centsAfterSign() {
  StringPairs cents;
  for (std::uint64_t c = 1; c <= 99; ++c) cents.emplace_back(twoDigits(c), " " + belowThousand(c));
  std::vector<Fst> forms;
  for (const Currency& currency : kCurrencies) {
    const auto word = [](std::string_view name) { return insert(" " + std::string(name)); };
    Fst units = unite({sequence({compose(one(), count(currency.feminine)), word(currency.major)}),
                       sequence({compose(severalUnits(), count(currency.feminine)), word(currency.majorPlural)})});
    forms.push_back(sequence({units, spaceOrNone(), erase(currency.sign), spaceOrNone(), table(cents)}));
  }
  return en::nameToken(unite(std::move(forms)));
}

const std::vector<std::string> kMonths{"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                       "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};

Fst month() {
  StringPairs pairs;
  for (const std::string& name : kMonths) {
    std::string capital = name;
    capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    pairs.emplace_back(name, name);
    pairs.emplace_back(capital, name);
  }
  return table(pairs);
}

Fst date() {
  StringPairs days;
  for (std::uint64_t d = 1; d <= 31; ++d) {
    days.emplace_back(std::to_string(d), belowThousand(d));
    if (d < 10) days.emplace_back(twoDigits(d), belowThousand(d));
  }
  StringPairs years;
  for (std::uint64_t y = 1000; y <= 2199; ++y) years.emplace_back(std::to_string(y), spokenValue(spanishNumbers(), y));
  Fst de = sequence({someSpaces(), erase("de"), someSpaces()});
  Fst dayMonth = sequence({field("day", table(days)), de, field("month", month())});
  // "13/12/2026", "13-12-26": said as "13 de diciembre de 2026".
  StringPairs shortYears;
  for (std::uint64_t y = 0; y <= 99; ++y) shortYears.emplace_back(twoDigits(y), y == 0 ? "cero" : belowThousand(y));
  // After full stops only a year of four digits makes a date: "1.2.3" is a
  // version.
  const Fst anyYear = unite({table(years), table(shortYears)});
  Fst numeric = unite({numericDate(table(days), monthByNumber(kMonths), anyYear, {"/", "-"}),
                       numericDate(table(days), monthByNumber(kMonths), table(years), {"."})});
  return unite({classToken("date", {dayMonth}),
                classToken("date", {dayMonth, de, field("year", table(years)), preserveOrder()}),
                classToken("date", {numeric})});
}

// "1914-1918", "5-10 km", "1,5-2 horas", "9:00-17:00": the first end of a
// range, a clock time said with its article as the time reads it.
Fst rangeFrom() {
  StringPairs clock;
  for (std::uint64_t h = 0; h <= 24; ++h) {
    const std::string hour = h == 1 ? "la una" : h == 0 ? "las cero" : "las " + belowThousand(h);
    for (const std::string& written : {std::to_string(h), twoDigits(h)}) {
      clock.emplace_back(written + ":00", hour);
      for (std::uint64_t m = 1; m <= 59; ++m) clock.emplace_back(written + ":" + twoDigits(m), hour + " y " + belowThousand(m));
      if (h >= 10) break;
    }
  }
  Fst decimal = sequence({number(), cross(",", " coma "), fractionDigits()});
  return rangeStart(unite({number(), decimal, table(clock)}), "menos", "a");
}

Fst time() {
  StringPairs hours;
  StringPairs minutes;
  for (std::uint64_t h = 0; h <= 24; ++h) {
    const std::string words = h == 1 ? "la una" : h == 0 ? "las cero" : "las " + belowThousand(h);
    hours.emplace_back(std::to_string(h), words);
    if (h < 10) hours.emplace_back(twoDigits(h), words);
  }
  for (std::uint64_t m = 1; m <= 59; ++m) minutes.emplace_back(twoDigits(m), belowThousand(m));
  // The article is part of the spoken hour; a written one is read with it.
  Fst written = sequence({unite({erase("las"), erase("Las"), erase("la"), erase("La")}), someSpaces()});
  Fst article = optional(written);
  Fst h = optional(sequence({spaceOrNone(), erase("h")}));
  return unite({classToken("time", {article, field("hours", table(hours)), erase(":"), field("minutes", table(minutes)), h}),
                // "a las 8.30": a point makes a time only after the article.
                classToken("time", {written, field("hours", table(hours)), erase("."), field("minutes", table(minutes)), h}),
                classToken("time", {written, field("hours", table(hours)), erase(".00"), h}),
                classToken("time", {article, field("hours", table(hours)), erase(":00"), h})});
}

std::string withoutAccents(std::string text) {
  for (auto [accented, plain] : {std::pair{"é", "e"}, std::pair{"á", "a"}, std::pair{"ó", "o"}, std::pair{"í", "i"}}) {
    for (std::size_t at; (at = text.find(accented)) != std::string::npos;) text.replace(at, 2, plain);
  }
  return text;
}

// "tercio", "quinceavo", "veinteavo", "treintavo".
std::string denominatorWord(std::uint64_t d) {
  static constexpr std::array<std::string_view, 11> kNamed{"", "", "medio", "tercio", "cuarto", "quinto",
                                                           "sexto", "séptimo", "octavo", "noveno", "décimo"};
  if (d <= 10) return std::string(kNamed[d]);
  if (d == 100) return "centésimo";
  std::string word = withoutAccents(belowThousand(d));
  if (word.back() == 'a') word.pop_back();
  return word + "avo";
}

Fst fraction() {
  StringPairs single;
  StringPairs many;
  for (std::uint64_t d = 2; d <= 100; ++d) {
    if (d > 20 && d % 10 != 0) continue;
    single.emplace_back("1/" + std::to_string(d), "un\x1F" + denominatorWord(d));
    for (std::uint64_t n = 2; n <= 99; ++n) {
      many.emplace_back(std::to_string(n) + "/" + std::to_string(d), belowThousand(n) + "\x1F" + denominatorWord(d) + "s");
    }
  }
  // The table writes numerator and denominator apart by 0x1F; split them
  // into their fields.
  Fst written = unite({table(single), table(many)});
  Fst splitter = sequence({insert("numerator: \""), star(unite({byteRange(1, 0x1E), byteRange(0x20, 255)})),
                           cross("\x1F", "\" denominator: \""), star(unite({byteRange(1, 0x1E), byteRange(0x20, 255)})),
                           insert("\" ")});
  Fst simple = optimize(compose(written, splitter));
  Fst whole = sequence({field("integer_part", number()), someSpaces()});
  return unite({classToken("fraction", {simple}), classToken("fraction", {whole, simple, preserveOrder()})});
}

Fst measure() {
  struct Unit {
    std::string_view symbol, single, plural;
    bool feminine;
  };
  static constexpr std::array<Unit, 19> kUnits{{
      {"°", "grado", "grados", false},
      {"km", "kilómetro", "kilómetros", false}, {"m", "metro", "metros", false},
      {"cm", "centímetro", "centímetros", false}, {"mm", "milímetro", "milímetros", false},
      {"kg", "kilogramo", "kilogramos", false},  {"g", "gramo", "gramos", false},
      {"l", "litro", "litros", false},           {"ml", "mililitro", "mililitros", false},
      {"h", "hora", "horas", true},              {"min", "minuto", "minutos", false},
      {"s", "segundo", "segundos", false},       {"km/h", "kilómetro por hora", "kilómetros por hora", false},
      {"%", "por ciento", "por ciento", false},  {"mi", "milla", "millas", true},
      {"°C", "grado Celsius", "grados Celsius", false}, {"°F", "grado Fahrenheit", "grados Fahrenheit", false},
      {"mg", "miligramo", "miligramos", false}, {"L", "litro", "litros", false},
  }};
  std::vector<Fst> forms;
  for (bool feminine : {false, true}) {
    StringPairs singular;
    StringPairs plural;
    for (const Unit& unit : kUnits) {
      if (unit.feminine != feminine) continue;
      singular.emplace_back(std::string(unit.symbol), std::string(unit.single));
      plural.emplace_back(std::string(unit.symbol), std::string(unit.plural));
    }
    Fst counted = unite({sequence({field("integer", compose(one(), count(feminine))), spaceOrNone(),
                                   field("units", table(singular))}),
                         sequence({field("integer", compose(notOne(), count(feminine))), spaceOrNone(),
                                   field("units", table(plural))})});
    forms.push_back(classToken("measure", {optional(negative()), counted}));
    forms.push_back(classToken("measure", {optional(negative()), field("integer_part", number()), erase(","),
                                           field("fractional_part", fractionDigits()), spaceOrNone(),
                                           field("units", table(plural)), preserveOrder()}));
    // "1.5 km": the point is said, with the digits after it.
    forms.push_back(classToken("measure", {optional(negative()),
                                           field("integer_part", pointDecimal(number(), digitWords(), "punto")),
                                           spaceOrNone(), field("units", table(plural))}));
  }
  return unite(std::move(forms));
}

const TelephoneWords& telephoneWords() {
  static const TelephoneWords words = [] {
    TelephoneWords w;
    w.digits = digitWords();
    w.plus = "más";
    w.extension = "extensión";
    w.extensionNumber = number();
    return w;
  }();
  return words;
}

const ElectronicWords& electronicWords() {
  static const ElectronicWords words = [] {
    ElectronicWords w;
    w.digits = digitWords();
    w.at = "arroba";
    w.dot = "punto";
    w.colon = "dos puntos";
    w.slash = "barra";
    w.dash = "guion";
    w.underscore = "guion bajo";
    w.tilde = "tilde";
    w.question = "signo de interrogación";
    w.equals = "signo igual";
    return w;
  }();
  return words;
}

// "$5,50": the currency the classifier wrote first is spoken after the
// amount.
Fst leadingCurrency() {
  std::vector<Fst> forms;
  for (const Currency& currency : kCurrencies) {
    const std::string ofCurrency = "de " + std::string(currency.majorPlural);
    for (std::string_view word : {currency.major, currency.majorPlural, std::string_view(ofCurrency)}) {
      Fst amount = spokenField({"integer_part", "", std::string(word)}, Spacing::Spaced);
      Fst cents = optional(spokenField({"fractional_part", "", ""}, Spacing::Spaced));
      forms.push_back(en::readClassToken("money", sequence({en::readField("currency_maj", erase(word)), amount, cents,
                                                            optional(en::readPreserveOrder())})));
    }
    // "€5 millones": the currency after the scale word.
    forms.push_back(en::readClassToken(
        "money", sequence({en::readField("currency_maj", erase(ofCurrency)), spokenField({"integer_part", "", ""}, Spacing::Spaced),
                           optional(spokenField({"fractional_part", "", ""}, Spacing::Spaced)),
                           spokenField({"quantity", "", ofCurrency}, Spacing::Spaced), en::readPreserveOrder()})));
  }
  return unite(std::move(forms));
}

// Points, commas, colons and slashes join the numbers and letters around
// them into one written token ("2.0", "2:1", "4.3BSD"): it reads whole or
// stays as written, never with the mark left between number words.
constexpr std::string_view kJoiningMarks = ".,/:";

// "12.05.1990" is a date before it is numbers joined by points, and "1,50 €"
// cents before they are a decimal.
constexpr float kPointedExtra = 0.1F;

}  // namespace

Fst classifier() {
  // One machine for all classes: their common beginnings (a number starts
  // most of them) are followed once while a text is read.
  return grammars::classifier({unite({cardinal(), ordinal(), decimal(), money(), centsAfterSign(), euroCode(),
                                      weighted(decimalBeforeSign(), kPointedExtra), date(), time(),
                                      fraction(), measure(),
                                      weighted(pointedNumbers(number(), digitWords(), "punto"), kPointedExtra),
                                      commaThousands(number()),
                                      colonScore(number(), "a"), telephoneClass(telephoneWords()),
                                      electronicClass(electronicWords()), numberSign(), numberList(number())})},
                              Spacing::Spaced, {}, {}, kJoiningMarks, {rangeFrom()});
}

Fst verbalizer() {
  return grammars::verbalizer(
      {
          {"cardinal", {{"negative", "", ""}, {"integer", "", ""}}},
          {"ordinal", {{"integer", "", ""}}},
          {"decimal", {{"negative", "", ""}, {"integer_part", "", ""}, {"fractional_part", "coma", ""}}},
          {"money", {{"integer_part", "", ""}, {"currency_maj", "", ""}, {"fractional_part", "", ""}}},
          {"money", {{"integer_part", "", ""}, {"fractional_part", "", ""}, {"quantity", "", ""}, {"currency_maj", "", ""}}},
          {"date", {{"day", "", ""}, {"month", "de", ""}, {"year", "de", ""}}},
          {"time", {{"hours", "", ""}, {"minutes", "y", ""}}},
          {"fraction", {{"integer_part", "", "y"}, {"numerator", "", ""}, {"denominator", "", ""}}},
          {"measure", {{"negative", "", ""}, {"integer", "", ""}, {"integer_part", "", ""},
                       {"fractional_part", "coma", ""}, {"units", "", ""}}},
      },
      Spacing::Spaced, {leadingCurrency(), telephoneReading(telephoneWords()), electronicReading(electronicWords())});
}

}  // namespace textnorm::grammars::es
