/*
 * Holds the fixed table of the English, German and Spanish quotation collections and finds one by
 * its language code. Each entry pairs a pin file, an install folder and the files to skip with the
 * word lists that tell sentence cutting where a full stop does not end a sentence. The sentence
 * tests reach those lists through quotationCollection, and the read-back tests take the whole
 * table through quotationCollections.
 */
#include "tests/textnorm/corpus/QuotationCollections.h"

#include <stdexcept>

namespace textnorm::corpus {

// The stop words are string literals, which last for the whole program, so the string_view lists
// of FullStopWords built from them never dangle. They must be written lower-case: listed lowers
// only the ASCII letters of the text's word, so "Mär." becomes "mär" and matches. English and
// Spanish list no ordinal words, so for them isOrdinalStop holds only after a colon or a
// semicolon.
const std::vector<QuotationCollection>& quotationCollections() {
  // Abbreviations that end sentences as often as not ("etc.", "Inc.",
  // "usw.") are left out: a sentence then ends after them.
  static const std::vector<QuotationCollection> collections{
      {"en",
       "English",
       "fortunes.pin",
       "/usr/share/games/fortunes",
       {"ascii-art", "translate-me"},
       {{"mr",  "mrs", "ms", "dr",  "st", "jr", "sr",  "prof", "rev",    "gen", "col", "capt", "lt",
         "sgt", "mt",  "no", "vol", "vs", "cf", "fig", "ft",   "approx", "ca",  "p",   "pp",   "messrs"},
        {},
        {}},
       "reviewed_readings.en.tsv"},
      {"de",
       "German",
       "fortunes-de.pin",
       "/usr/share/games/fortunes/de",
       {"asciiart"},
       {{"dr",   "prof",   "nr",   "st",   "str",  "hr",  "fr",   "frl",   "ca",   "vgl",   "bzw",  "evtl",
         "ggf",  "inkl",   "zzgl", "max",  "min",  "mio", "mrd",  "tel",   "abb",  "bd",    "jh",   "jhd",
         "geb",  "gest",   "sog",  "ehem", "allg", "bsp", "hl",   "kap",   "abs",  "ff",    "mind", "verh",
         "gr",   "kl",     "tsd",  "std",  "sek",  "ev",  "kath", "nachf", "gebr", "eigtl", "dt",   "engl",
         "lat",  "griech", "frz",  "ital", "span", "jan", "feb",  "mär",   "apr",  "jun",   "jul",  "aug",
         "sept", "sep",    "okt",  "nov",  "dez",  "vs",  "tl",   "el",    "msp",  "pfd",   "ltr",  "stk"},
        // An article, a preposition joined with one, or a possessive before
        // "N." makes it an ordinal; so does a month or a noun that is
        // counted off after it ("3. Mai", "2. Mal", "19. Jahrhundert").
        {"am",    "im",     "vom",    "zum",  "zur",   "beim",   "ins",    "ans",   "der",   "die",
         "das",   "den",    "dem",    "des",  "jeder", "jede",   "jedes",  "jeden", "jedem", "mein",
         "meine", "meinem", "meinen", "sein", "seine", "seinem", "seinen", "ihr",   "ihre",  "ihrem",
         "ihren", "unser",  "unsere", "dein", "deine", "diesem", "dieser", "diesen"},
        {"januar",      "jänner",    "februar",    "märz",    "april",     "mai",      "juni",
         "juli",        "august",    "september",  "oktober", "november",  "dezember", "jahrhundert",
         "jahrtausend", "jahrestag", "geburtstag", "mal",     "platz",     "stock",    "etage",
         "klasse",      "liga",      "runde",      "tag",     "woche",     "monat",    "jahr",
         "lebensjahr",  "kapitel",   "auflage",    "satz",    "strophe",   "akt",      "teil",
         "band",        "symphonie", "sinfonie",   "gebot",   "korinther", "mose",     "buch"}},
       "reviewed_readings.de.tsv"},
      {"es",
       "Spanish",
       "fortunes-es.pin",
       "/usr/share/games/fortunes/es",
       {},
       {{"sr",   "sra", "srta", "sres", "dr",   "dra", "dres", "dña", "ud",  "uds", "vd",  "vds",   "lic", "ing",
         "prof", "sto", "sta",  "pág",  "págs", "pag", "núm",  "nº",  "vol", "cap", "art", "aprox", "tel", "avda",
         "av",   "fig", "ej",   "vs",   "cía",  "cia", "gral", "mr",  "mrs", "st",  "ca",  "ss",    "pp"},
        {},
        {}},
       "reviewed_readings.es.tsv"},
  };
  // Built on the first call only; later calls return the same object, and C++ makes that first
  // construction thread-safe.
  return collections;
}

const QuotationCollection& quotationCollection(std::string_view language) {
  for (const QuotationCollection& collection : quotationCollections()) {
    if (collection.language == language) return collection;
  }
  // Codes are matched exactly, so "EN" or "fr" end here; the message then reads "no quotation
  // collection for fr".
  throw std::out_of_range("no quotation collection for " + std::string(language));
}

}  // namespace textnorm::corpus
