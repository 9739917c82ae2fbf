#pragma once

// The English classifier's classes, each reading one written expression and
// writing one tagged token whose values are already spoken words, read as
// the code route's tagger of the same class reads them.

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <string_view>
#include <vector>

namespace textnorm::grammars::en {

Fst cardinalClass();
// A range of counts ("5-10", "100-1000", "5-10 km"): the two numbers joined
// by "to" rather than glued by the dash into what sounds like one number.
// The end may be a measure of `measures`. A four-digit start is a year's,
// left to the date class.
Fst countRangeClass(const Fst& measures);
Fst ordinalClass();
Fst decimalClass();
// Numbers joined by several points, each read whole ("3.2.1" "three point
// two point one"), and a decimal over a count, a score ("4.5/5" "four
// point five out of five"), as name tokens.
Fst dottedNumbersClass();
Fst moneyClass();
Fst dateClass();
Fst timeClass();
Fst fractionClass();
// A count over fifths or smaller parts that is no sure share of a whole
// ("9/11", "24/7", "50/50"; not "1/5" or "5/8"): two numbers said one after the other,
// each as the cardinal class says it, in one name token ("twenty four
// seven"), with "over" between them where their words would be heard as one
// other number ("20/7": "twenty over seven"). fractionClass leaves these
// texts to it.
Fst countOverCountClass();
Fst measureClass();
Fst telephoneClass();
Fst electronicClass();
// Abbreviations and initials: name tokens holding their spoken words.
Fst whitelistWord();
// Street addresses: one name token holding the spoken address.
Fst addressWord();
// Roman numerals after a title word or a name ("Chapter IV", "Henry V"):
// name tokens holding the spoken words.
Fst romanWord();

// Helpers shared by the classes.
// Reads ASCII letters of `word` in any case and writes nothing.
Fst anyCase(std::string_view word);
// Reads each of `words` (lower case) in small letters, with a capital or in
// capitals, and copies it.
Fst inCommonCases(const std::vector<std::string_view>& words);
// One or more ASCII white-space bytes, erased.
Fst spaces();
// Zero or more ASCII white-space bytes, erased.
Fst optionalSpaces();
// A leading "-" as the field `negative: "minus"`.
Fst negativeField();
// The scale words read after a number ("thousand" to "quintillion"), kept.
Fst scaleWord();
// The digits of a cardinal token to its words, as the cardinal class reads
// them: "24" to "twenty four", "105" to "one hundred and five", codes of a
// leading zero or of five digits and more digit by digit.
Fst cardinalWords();

}  // namespace textnorm::grammars::en
