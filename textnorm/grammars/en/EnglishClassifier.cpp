// The English classifier: a text becomes a sequence of tokens, a class token
// for every expression that is spoken otherwise than written, a `name` token
// for every other word and for every ASCII punctuation mark. White space
// between tokens is dropped. A text without any class token has no path at
// all, so the driver hands it back unchanged.

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/EnglishGrammars.h"
#include "textnorm/grammars/en/TaggedText.h"

namespace textnorm::grammars::en {

namespace {

// A bare number of four digits is a year before it is a cardinal, and 1990s
// or 20s a decade before it is seconds; numbers joined by points are an
// address or a date before they are numbers one after another.
constexpr float kCardinalExtra = 0.1F;
constexpr float kMeasureExtra = 0.1F;

// Points, slashes, colons and carets join the numbers and letters around them into
// one written token ("4.3BSD", "v1.53", "9/1990", "19:2"): it reads whole or
// stays as written, never with the mark left between number words.
constexpr std::string_view kJoiningMarks = "./:^";

// "#" or "No." before a count is said "number": "#1" is "number one", "No.
// 4" "number four". Elsewhere "No." is the word and a full stop ("He said
// No."), so it is read so only with the count after it.
Fst numberSign(const Fst& cardinal) {
  const Fst abbreviation = sequence({en::nameToken(table({{"No.", "number"}, {"no.", "number"}})), someSpaces()});
  return sequence({unite({en::nameToken(cross("#", "number")), abbreviation}), cardinal});
}

// A run of dashes ("--", "---") is one mark, as a reader sees it: read mark
// by mark, it would come back spaced ("- -") wherever the sentence holds
// another dash that a reading took away ("pp. 160-161").
Fst dashRun() { return en::nameToken(sequence({accept("-"), plus(accept("-"))})); }

// "2.1 4": the digits after a point are said one by one, so a count right
// after them would be heard as more of them ("two point one four"); a comma
// keeps it apart. Read as one piece, the decimal and its count cost one
// class, less than the two read apart.
Fst decimalBeforeCount(const Fst& decimal, const Fst& cardinal) {
  return sequence({decimal, en::nameToken(insert(",")), someSpaces(), cardinal});
}

}  // namespace

Fst classifier() {
  // The classes are read by one machine: their common beginnings (a number
  // starts a cardinal, a date, an amount and a measure alike) are then
  // followed once while a text is read.
  const Fst measure = measureClass();
  const Fst cardinal = cardinalClass();
  const Fst decimal = decimalClass();
  return grammars::classifier({unite({weighted(cardinal, kCardinalExtra), numberSign(cardinal), ordinalClass(),
                                      decimal, decimalBeforeCount(decimal, cardinal), moneyClass(), dateClass(),
                                      timeClass(), fractionClass(),
                                      countOverCountClass(), weighted(dottedNumbersClass(), kCardinalExtra),
                                      weighted(measure, kMeasureExtra), telephoneClass(), electronicClass(),
                                      whitelistWord(), addressWord(), romanWord(), dashRun(),
                                      weighted(countRangeClass(measure), kCardinalExtra)})},
                              Spacing::Spaced, {}, {}, kJoiningMarks);
}

}  // namespace textnorm::grammars::en
