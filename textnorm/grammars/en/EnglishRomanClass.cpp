// Roman numerals after a title word or a name, read as the code route's
// roman tagger and its sentence rules read them ("Chapter IV" "Chapter
// four", "Henry VIII" "Henry the eighth", "Henry V" "Henry the fifth",
// "King Olaf V" "King Olaf the fifth"), each as one name token holding the
// spoken words; a lone letter after a name is a successor's numeral only
// where the words around it show one.

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/src/tn/en/GivenNames.h"
#include "textnorm/src/tn/en/NumberWords.h"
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

// Name tokens that keep a lone letter after a name a letter where a
// reading as a successor would otherwise apply: a middle initial before a
// capitalised word ("George V Smith"); the pronoun before an apostrophe or
// a word only the pronoun takes ("King Olaf I think so"). `names` are the
// words of a name's shape that are no title word.
Fst keptLetters(const Fst& names) {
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
  return optimize(unite(std::move(forms)));
}

Fst acceptAll(const std::vector<std::string_view>& words) {
  std::vector<Fst> accepted;
  for (std::string_view word : words) accepted.push_back(accept(word));
  return optimize(unite(std::move(accepted)));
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
  // Numerals of I, V and X of two letters or more after a capitalised word:
  // a successor after the name of rulers numbered that far ("Henry VIII",
  // "Louis XIV") or after any name that a regnal title stands before ("King
  // Sobhuza II"), a number after any other word ("Apple II", "Rocky II").
  const Fst fifth = acceptAll(tn::en::roman::names_numbered_to("V"));
  const Fst tenth = acceptAll(tn::en::roman::names_numbered_to("X"));
  // Every name numbered to X is numbered to V.
  const Fst rulers = optimize(unite({nameList(tn::en::kGivenNames), fifth}));
  Fst names;
  ::fst::Difference(optimize(nameShaped()), optimize(unite(std::move(titleNames))), &names);
  names = optimize(names);
  StringPairs regnal;
  std::vector<Fst> successors;
  std::vector<Fst> counts;
  for (int value = 2; value <= kLargestRegnalNumeral; ++value) {
    const std::string letters = tn::en::roman::numeral_letters(value);
    if (letters.size() == 1) continue;
    const std::string reading = "the " + tn::en::ordinal::number_to_ordinal_words(value);
    regnal.emplace_back(letters, reading);
    const std::vector<std::string_view> rulersThatFar = tn::en::roman::names_numbered_at_least(value);
    Fst others = names;
    if (!rulersThatFar.empty()) {
      const Fst numbered = acceptAll(rulersThatFar);
      ::fst::Difference(names, numbered, &others);
      successors.push_back(sequence({numbered, space, cross(letters, reading)}));
    }
    counts.push_back(sequence({optimize(others), space, cross(letters, wordsAfterFirst("Part " + letters))}));
  }
  forms.push_back(nameToken(unite(std::move(successors))));
  forms.push_back(nameToken(unite(std::move(counts))));
  forms.push_back(sequence({nameToken(inCommonCases(tn::en::roman::regnal_titles())), someSpaces(),
                            nameToken(sequence({names, space, table(regnal)}))}));
  // A lone I, V or X after a name only where the words around show a
  // successor, as the code route's sentence rules read it: after a regnal
  // title any name ("King Olaf V"); after a given name or a ruler's name, a
  // realm or an epithet after it ("John I of Portugal", "Peter I the
  // Great") or a reign before it ("the reign of Elizabeth I"); a V or X
  // after a name rulers were numbered under that far ("Henry V", "Charles
  // X"). Elsewhere the pronoun or the letter ("Sarah I sent it", "Malcolm
  // X").
  auto letterRead = [](std::string_view letter) {
    const std::int64_t value = letter == "I" ? 1 : letter == "V" ? 5 : 10;
    return cross(letter, "the " + tn::en::ordinal::number_to_ordinal_words(value));
  };
  const Fst loneLetter = optimize(unite({letterRead("I"), letterRead("V"), letterRead("X")}));
  forms.push_back(weighted(nameToken(unite({sequence({fifth, space, letterRead("V")}),
                                            sequence({tenth, space, letterRead("X")})})),
                           kLoneLetterExtra));
  const Fst rulerAndLetter = nameToken(sequence({rulers, space, loneLetter}));
  forms.push_back(weighted(sequence({rulerAndLetter, someSpaces(), nameToken(unite({accept("of"), accept("the")})),
                                     someSpaces(), nameToken(nameShaped())}),
                           kLoneLetterExtra));
  forms.push_back(weighted(sequence({nameToken(inCommonCases(tn::en::roman::reign_nouns())), someSpaces(),
                                     nameToken(accept("of")), someSpaces(), rulerAndLetter}),
                           kLoneLetterExtra));
  forms.push_back(weighted(sequence({nameToken(inCommonCases(tn::en::roman::regnal_titles())), someSpaces(),
                                     nameToken(sequence({nameShaped(), space, loneLetter}))}),
                           kLoneLetterExtra));
  forms.push_back(keptLetters(names));
  return optimize(unite(std::move(forms)));
}

}  // namespace textnorm::grammars::en
