// Roman numerals after a title word or a name, read as the code route's
// roman tagger and its sentence rules read them ("Chapter IV" "Chapter
// four", "Henry VIII" "Henry the eighth", "Henry V" "Henry the fifth",
// "King Olaf V" "King Olaf the fifth"), each as one name token holding the
// spoken words; a lone letter stays where the words around it show the
// pronoun or a middle initial.

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/src/tn/en/GivenNames.h"
#include "textnorm/src/tn/en/Taggers.h"

#include <fst/difference.h>

#include <string>

namespace textnorm::grammars::en {

namespace {

// The largest numeral read after a title word ("Chapter C").
constexpr int kLargestTitleNumeral = 100;
// The largest numeral of a successor, written with I, V and X alone.
constexpr int kLargestRegnalNumeral = 39;

// The code route's reading of `text`, less its first word and the space
// after it.
std::string wordsAfterFirst(const std::string& text) {
  const std::string spoken = tn::en::roman::parse(text).value();
  return spoken.substr(spoken.find(' ') + 1);
}

std::string capitalised(std::string_view word) {
  std::string out(word);
  out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

// A capital and small letters, copied: the shape of a name.
Fst nameShaped() { return sequence({byteRange('A', 'Z'), plus(byteRange('a', 'z'))}); }

// The names of a generated list, one a line, copied: a deterministic
// acceptor.
Fst nameList(std::string_view lines) {
  std::vector<Fst> names;
  for (std::size_t end = lines.find('\n'); end != std::string_view::npos; end = lines.find('\n')) {
    names.push_back(accept(lines.substr(0, end)));
    lines.remove_prefix(end + 1);
  }
  return optimize(unite(std::move(names)));
}

// A lone letter after a name costs more than a name token of its own, so
// that the readings that keep it a letter (each one class token for the
// words they span) win wherever they apply: "Tell Henry I think so" is the
// name "Henry" and the pronoun, "John V Smith" a middle initial.
constexpr float kLoneLetterExtra = 0.6F;

// One or more ASCII letters, but none of `words` in any common case.
Fst lettersBut(const std::vector<std::string_view>& words) {
  Fst letters = plus(unite({byteRange('a', 'z'), byteRange('A', 'Z')}));
  Fst rest;
  ::fst::Difference(optimize(letters), inCommonCases(words), &rest);
  return optimize(rest);
}

// Name tokens that keep a lone letter after a name a letter: a middle
// initial before a capitalised word ("John V Smith"); the pronoun before
// an apostrophe or a word only the pronoun takes ("Henry I'm", "Tell Henry
// I think so"), or after a word a person is spoken to or about with, which
// is neither a regnal title nor a word before a king's name ("Thanks John I
// got it"; not "the reign of Elizabeth I"). `names` are the words of a
// name's shape that are no title word.
Fst keptLetters(const Fst& names, const Fst& given) {
  auto word = [](Fst text) { return sequence({someSpaces(), nameToken(std::move(text))}); };
  std::vector<Fst> forms;
  for (std::string_view letter : {"I", "V", "X"}) {
    forms.push_back(sequence({nameToken(names), word(accept(letter)), word(nameShaped())}));
  }
  std::vector<Fst> pronounWords;
  for (std::string_view taken : tn::en::roman::words_after_pronoun_only()) pronounWords.push_back(accept(taken));
  Fst apostrophe = sequence({nameToken(accept("'")), nameToken(plus(byteRange('a', 'z')))});
  forms.push_back(
      sequence({nameToken(names), word(accept("I")), unite({word(unite(std::move(pronounWords))), apostrophe})}));
  std::vector<std::string_view> namingWords = tn::en::roman::regnal_titles();
  for (std::string_view before : tn::en::roman::words_before_a_kings_name()) namingWords.push_back(before);
  forms.push_back(sequence({nameToken(lettersBut(namingWords)), word(given), word(accept("I"))}));
  return optimize(unite(std::move(forms)));
}

}  // namespace

Fst romanWord() {
  // After a title word, capitals: "Chapter IV", "part II"; "I" only after
  // a capitalised title ("in part I agree" keeps the pronoun).
  StringPairs titleNumerals;
  for (int value = 1; value <= kLargestTitleNumeral; ++value) {
    const std::string letters = tn::en::roman::numeral_letters(value);
    titleNumerals.emplace_back(letters, wordsAfterFirst("Part " + letters));
  }
  StringPairs smallTitleNumerals(titleNumerals.begin() + 1, titleNumerals.end());
  std::vector<Fst> capitalTitles;
  std::vector<Fst> smallTitles;
  std::vector<Fst> titleNames;
  for (std::string_view word : tn::en::roman::title_words()) {
    capitalTitles.push_back(accept(capitalised(word)));
    titleNames.push_back(accept(capitalised(word)));
    std::string upper(word);
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    capitalTitles.push_back(accept(upper));
    smallTitles.push_back(accept(word));
  }
  Fst space = sequence({spaces(), insert(" ")});
  std::vector<Fst> forms{
      nameToken(sequence({unite(std::move(capitalTitles)), space, table(titleNumerals)})),
      nameToken(sequence({unite(std::move(smallTitles)), space, table(smallTitleNumerals)})),
  };
  // After a name, numerals of I, V and X of two letters or more: "Henry
  // VIII", "Louis XIV".
  StringPairs regnal;
  for (int value = 2; value <= kLargestRegnalNumeral; ++value) {
    const std::string letters = tn::en::roman::numeral_letters(value);
    if (letters.size() > 1) regnal.emplace_back(letters, wordsAfterFirst("Henry " + letters));
  }
  Fst names;
  ::fst::Difference(optimize(nameShaped()), optimize(unite(std::move(titleNames))), &names);
  names = optimize(names);
  forms.push_back(nameToken(sequence({names, space, table(regnal)})));
  // A lone I, V or X after a given name, or after any name that follows a
  // regnal title ("Henry V", "King Olaf V"). After a name that is an
  // everyday word as well, "I" is a numeral only after a word before a
  // king's name ("the reign of John I") or before his realm or epithet
  // ("John I of Portugal", "Peter I the Great"); elsewhere it is the
  // pronoun ("Man I was tired").
  const Fst given = nameList(tn::en::kGivenNames);
  const Fst namesAndWords = nameList(tn::en::kGivenNamesThatAreWords);
  Fst namesOnly;
  ::fst::Difference(given, namesAndWords, &namesOnly);
  namesOnly = optimize(namesOnly);
  auto letterRead = [](std::string_view letter) {
    return cross(letter, wordsAfterFirst("Henry " + std::string(letter)));
  };
  const Fst first = letterRead("I");
  const Fst loneLetter = optimize(unite({first, letterRead("V"), letterRead("X")}));
  forms.push_back(weighted(nameToken(unite({sequence({given, space, unite({letterRead("V"), letterRead("X")})}),
                                            sequence({namesOnly, space, first})})),
                           kLoneLetterExtra));
  const Fst everydayNameFirst = nameToken(sequence({namesAndWords, space, first}));
  forms.push_back(weighted(sequence({nameToken(inCommonCases(tn::en::roman::words_before_a_kings_name())),
                                     someSpaces(), everydayNameFirst}),
                           kLoneLetterExtra));
  forms.push_back(weighted(sequence({everydayNameFirst, someSpaces(),
                                     nameToken(inCommonCases(tn::en::roman::words_after_a_successor_only()))}),
                           kLoneLetterExtra));
  forms.push_back(weighted(sequence({nameToken(inCommonCases(tn::en::roman::regnal_titles())), someSpaces(),
                                     nameToken(sequence({nameShaped(), space, loneLetter}))}),
                           kLoneLetterExtra));
  forms.push_back(keptLetters(names, given));
  return optimize(unite(std::move(forms)));
}

}  // namespace textnorm::grammars::en
