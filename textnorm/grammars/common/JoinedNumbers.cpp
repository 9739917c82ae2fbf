/*
 * Builds readers for numbers joined inside one written token by points, commas or a colon. Each
 * reader first limits the written shape, often by subtracting a shape other readers handle, such
 * as thousands grouped by full stops or a clock time. It then composes that shape with the spoken
 * form, so `number` only sees digit runs of the allowed shape. The readers that stand alone as
 * tokens wrap the result in a name token; pointDecimal leaves it bare for use before a unit.
 */
#include "textnorm/grammars/common/JoinedNumbers.h"

#include "textnorm/grammars/common/NumberGrammar.h"
#include "textnorm/grammars/en/TaggedText.h"

#include <fst/difference.h>

namespace textnorm::grammars {

namespace {

Fst digitByte() { return byteRange('0', '9'); }

// `texts` without `shape` (both acceptors).
Fst leaving(const Fst& texts, const Fst& shape) {
  Fst rest;
  ::fst::Difference(optimize(texts), optimize(shape), &rest);
  return optimize(rest);
}

// Digits without a leading zero, or "0".
Fst plainDigits() { return unite({accept("0"), sequence({byteRange('1', '9'), star(digitByte())})}); }

// Thousands grouped by full stops: one to three digits, then groups of three.
Fst groupedShape() {
  // The head has no leading zero and each group has exactly three digits, so "1.500" and
  // "12.345.678" match, while "1.50" and "0.500" do not and stay decimals.
  Fst head = sequence({byteRange('1', '9'), optional(digitByte()), optional(digitByte())});
  return sequence({head, plus(sequence({accept("."), digitByte(), digitByte(), digitByte()}))});
}

}  // namespace

Fst clockShape() {
  // Hours are one digit, 00 to 19, or 20 to 24, so "24:59" is a clock time but "25:00" is not.
  Fst hour = unite({digitByte(), sequence({oneOf("01"), digitByte()}), sequence({accept("2"), oneOf("01234")})});
  return sequence({hour, accept(":"), byteRange('0', '5'), digitByte()});
}

Fst commaThousands(const Fst& number) {
  const Fst head = sequence({byteRange('1', '9'), optional(digitByte()), optional(digitByte())});
  const Fst group = sequence({erase(","), digitByte(), digitByte(), digitByte()});
  // A group followed by plus(group) needs two commas or more, so "1,234" is left out. The commas
  // are erased, so `number` sees "6746895" for "6,746,895".
  const Fst digits = sequence({head, group, plus(group)});
  return optimize(en::nameToken(compose(digits, number)));
}

Fst pointDecimal(const Fst& number, const std::vector<std::string>& digits, std::string_view pointWord) {
  const Fst shape = sequence({plus(digitByte()), accept("."), plus(digitByte())});
  const Fst spoken = sequence({compose(plainDigits(), number), cross(".", " " + std::string(pointWord) + " "),
                               digitByDigit(digits, " ")});
  // "1.500" is grouped thousands and is removed here, while "0.500" and "1.50" are read with the
  // digits after the point one by one. The whole part must have no leading zero, so "01.5" fails
  // the composition.
  return optimize(compose(leaving(shape, groupedShape()), spoken));
}

Fst pointedNumbers(const Fst& number, const std::vector<std::string>& digits, std::string_view pointWord) {
  const Fst whole = compose(plainDigits(), number);
  const Fst spelled = digitByDigit(digits, " ");
  const Fst point = cross(".", " " + std::string(pointWord) + " ");
  // A run with a leading zero, such as "07", is spelled digit by digit; any other run is read as a
  // whole number.
  const Fst part = unite({whole, compose(sequence({accept("0"), plus(digitByte())}), spelled)});
  const Fst decimal = sequence({whole, point, spelled});
  // A version needs three runs or more and a decimal exactly two, so no text is read both ways.
  const Fst version = sequence({part, point, part, plus(sequence({point, part}))});
  const Fst shape = sequence({plus(digitByte()), plus(sequence({accept("."), plus(digitByte())}))});
  return optimize(en::nameToken(compose(leaving(shape, groupedShape()), unite({decimal, version}))));
}

Fst colonScore(const Fst& number, std::string_view between) {
  std::vector<Fst> digits{digitByte()};
  // One required digit followed by five optional ones, so one to six digits.
  for (int i = 1; i < 6; ++i) digits.push_back(optional(digitByte()));
  const Fst upToSix = sequence(std::move(digits));
  const Fst shape = sequence({upToSix, accept(":"), upToSix});
  const Fst count = compose(plainDigits(), number);
  const Fst spoken = sequence({count, cross(":", " " + std::string(between) + " "), count});
  // "16:9" has one-digit minutes and "25:10" an hour above 24, so both are scores; "12:30" is
  // removed as a clock time. "02:1" passes the shape, but plainDigits rejects its leading zero.
  return optimize(en::nameToken(compose(leaving(shape, clockShape()), spoken)));
}

}  // namespace textnorm::grammars
