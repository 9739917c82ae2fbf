#pragma once

// Numbers joined by a point or a colon into one written token, for the
// languages that group thousands with a full stop or a space: what does not
// group thousands is a decimal or a version ("1.5", "2.0", "10.15.7"), and a
// colon that is no clock time joins a score or a ratio ("2:1", "16:9"). Each
// reads the whole token, so no mark is left between number words.

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::grammars {

// One name token: digits, a point and digits that are no thousands group
// ("1.5" "uno punto cinco", the digits after the point one by one), or three
// or more runs of digits joined by points that group no thousands ("10.15.7"
// "diez punto quince punto siete"; a run with a leading zero digit by digit).
// `number` reads plain digits (no leading zero but "0") to their words;
// `digits` are the words of 0 to 9.
Fst pointedNumbers(const Fst& number, const std::vector<std::string>& digits, std::string_view pointWord);

// One name token: thousands grouped by two commas or more ("6,746,895"; one
// comma is a decimal mark), said as `number` says the digits.
Fst commaThousands(const Fst& number);

// The decimals of pointedNumbers without their token, to be read before a
// unit ("1.5 km").
Fst pointDecimal(const Fst& number, const std::vector<std::string>& digits, std::string_view pointWord);

// One name token: one to six digits, a colon and one to six digits that are
// no clock time (an hour up to 24 and two-digit minutes up to 59), said
// with `between` ("2:1" "dos a uno", "16:9" "dieciséis a nueve").
Fst colonScore(const Fst& number, std::string_view between);

// The clock times colonScore leaves out: an hour of one or two digits up to
// 24, a colon and two-digit minutes up to 59.
Fst clockShape();

}  // namespace textnorm::grammars
