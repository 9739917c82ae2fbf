// Telephone numbers: digit groups read digit by digit and joined by commas,
// and vanity numbers mixing digit groups and capital words.

#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/EnglishNumbers.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/src/tn/en/Taggers.h"

#include <fst/difference.h>

namespace textnorm::grammars::en {

namespace {

// Exactly `count` digits, spelled.
Fst group(int count) {
  std::vector<Fst> digits;
  for (int i = 0; i < count; ++i) digits.push_back(digit());
  return compose(sequence(std::move(digits)), spelledDigits());
}

// `first` to `last` digits, spelled.
Fst groupOf(int first, int last) {
  std::vector<Fst> lengths;
  for (int count = first; count <= last; ++count) lengths.push_back(group(count));
  return unite(std::move(lengths));
}

// The written groups of a number with separators: 555-123-4567,
// 555.123.4567, (555) 123-4567, 1-800-555-1234, and, after a plus sign,
// groups with any of the separators (+44 20 7946 0958). Two groups alone
// (555-1234, 555.1234, 1990 2000) are a number to call only where words
// before them ask for one (askedNumber); else two numbers or a decimal.
Fst digitForm() {
  Fst comma = insert(", ");
  auto joined = [&](std::string_view separator, std::vector<int> counts) {
    std::vector<Fst> parts;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (i != 0) parts.push_back(sequence({erase(separator), comma}));
      parts.push_back(group(counts[i]));
    }
    return sequence(std::move(parts));
  };
  std::vector<Fst> forms{joined("-", {3, 3, 4}), joined("-", {1, 3, 3, 4}),
                         joined(".", {3, 3, 4}), joined(".", {1, 3, 3, 4})};
  // (555) 123-4567, (555) 123 4567, 1 (555) 123-4567.
  Fst areaCode = sequence({erase("("), group(3), erase(")"), optional(erase(" ")), comma});
  Fst local = sequence({group(3), unite({erase("-"), erase("."), erase(" ")}), comma, group(4)});
  forms.push_back(sequence({optional(sequence({group(1), erase(" "), comma})), areaCode, local}));
  // After a plus sign: a country code and three to five more groups.
  Fst between = sequence({unite({erase(" "), erase("-"), erase("."), erase(" ("), erase(") "), erase("("), erase(")")}), comma});
  Fst more = sequence({between, groupOf(2, 4)});
  forms.push_back(sequence({cross("+", "plus "), groupOf(1, 3), more, more, more, optional(more), optional(more)}));
  return unite(std::move(forms));
}

// 1-800-FLOWERS: three parts or more joined by dashes, each all digits
// (read as a number) or all capitals (kept), with parts of both kinds. A
// digit part is followed by a comma in speech, a word by a space.
Fst vanityForm() {
  Fst digits = sequence({star(erase("0")), unite({zeroWord(), unseparatedWords(LastGroup::Plain, 6)})});
  Fst capitals = plus(byteRange('A', 'Z'));
  Fst digitPart = plus(digit());
  Fst anyPart = unite({digitPart, capitals});
  Fst written = sequence({anyPart, accept("-"), anyPart, plus(sequence({accept("-"), anyPart}))});
  Fst oneKind = unite({sequence({digitPart, plus(sequence({accept("-"), digitPart}))}),
                       sequence({capitals, plus(sequence({accept("-"), capitals}))})});
  Fst mixed;
  ::fst::Difference(optimize(written), optimize(oneKind), &mixed);
  Fst part = unite({sequence({digits, cross("-", ", ")}), sequence({capitals, cross("-", " ")})});
  Fst reading = sequence({star(part), unite({digits, capitals})});
  return compose(mixed, reading);
}

// The words that ask for a number to call, as name tokens: a calling word,
// up to a few words and "at" or "on" ("Call", "call us now on", "reach the
// office at").
Fst callingCue() {
  namespace telephone = tn::en::telephone;
  std::vector<Fst> between;
  for (std::size_t i = 0; i < telephone::most_words_between_call_and_number(); ++i) {
    between.push_back(optional(sequence({someSpaces(), nameToken(inCommonCases(telephone::words_between_call_and_number()))})));
  }
  Fst betweenWords = sequence(std::move(between));
  Fst atOrOn = sequence({someSpaces(), nameToken(inCommonCases({"at", "on"}))});
  Fst calling = sequence({nameToken(inCommonCases(telephone::calling_words())), betweenWords, optional(atOrOn)});
  Fst reaching = sequence({nameToken(inCommonCases(telephone::reaching_words())), betweenWords, atOrOn});
  return optimize(unite({calling, reaching}));
}

// A word naming a number before "is", "was", a colon or a comma, as name tokens ("My
// number is", "Phone:"), and the greeting of a line one has called ("You
// have reached", "you've reached").
Fst namingCue() {
  Fst greeting = sequence({nameToken(inCommonCases({"you"})),
                           unite({sequence({someSpaces(), nameToken(inCommonCases({"have"}))}),
                                  sequence({nameToken(accept("'")), nameToken(accept("ve"))})}),
                           someSpaces(), nameToken(inCommonCases({"reached"}))});
  return optimize(unite({sequence({nameToken(inCommonCases(tn::en::telephone::number_nouns())),
                                   unite({sequence({someSpaces(), nameToken(inCommonCases({"is", "was"}))}),
                                          sequence({optionalSpaces(), nameToken(unite({accept(":"), accept(",")}))})})}),
                         std::move(greeting)}));
}

// A number such words ask for: every telephone number, and three digits
// and four whatever their ends ("Call 800-1000").
Fst askedNumber() {
  return optimize(unite({digitForm(), vanityForm(), sequence({group(3), cross("-", ", "), group(4)})}));
}

// Three digits, not round, of a service number, spelled ("Dial 911").
Fst serviceNumber() {
  Fst anyThree = sequence({digit(), digit(), digit()});
  Fst round = unite({sequence({byteRange('1', '9'), digit(), accept("0")}),
                     sequence({byteRange('1', '9'), unite({accept("25"), accept("75")})})});
  Fst service;
  ::fst::Difference(optimize(anyThree), optimize(round), &service);
  return compose(optimize(service), group(3));
}

}  // namespace

Fst telephoneClass() {
  return optimize(unite({classToken("telephone", {field("number_part", digitForm())}),
                         classToken("telephone", {field("number_part", vanityForm())}),
                         sequence({callingCue(), someSpaces(),
                                   classToken("telephone", {field("number_part", unite({askedNumber(), serviceNumber()}))})}),
                         sequence({namingCue(), someSpaces(), classToken("telephone", {field("number_part", askedNumber())})})}));
}

}  // namespace textnorm::grammars::en
