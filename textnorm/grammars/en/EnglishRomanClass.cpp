// Roman numerals after a title word or a name, read as the code route's
// roman tagger reads them ("Chapter IV" "Chapter four", "Henry VIII" "Henry
// the eighth", "Henry V won" "Henry the fifth won"), each as one name token
// holding the spoken words.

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

// The names the word list holds only with a capital, copied.
Fst givenNames() {
  StringPairs names;
  std::string_view lines = tn::en::kGivenNames;
  for (std::size_t end = lines.find('\n'); end != std::string_view::npos; end = lines.find('\n')) {
    const std::string name(lines.substr(0, end));
    names.emplace_back(name, name);
    lines.remove_prefix(end + 1);
  }
  return table(names);
}

// What shows a lone letter after a name to be a successor's number: a mark
// other than the apostrophe ("Henry V."), or a word in small letters that
// is not one only the pronoun "I" takes ("Henry V won"; not "Tell Henry I
// think so"). A capitalised word after it makes it a middle initial.
Fst shownSuccessor(bool pronoun) {
  Fst words = plus(byteRange('a', 'z'));
  if (pronoun) {
    std::vector<Fst> taken;
    for (std::string_view word : tn::en::roman::words_after_pronoun_only()) taken.push_back(accept(word));
    Fst rest;
    ::fst::Difference(optimize(words), optimize(unite(std::move(taken))), &rest);
    words = optimize(rest);
  }
  std::vector<Fst> after{sequence({someSpaces(), nameToken(words)})};
  for (char mark : std::string_view(".,;:!?)")) after.push_back(nameToken(accept(std::string(1, mark))));
  return optimize(unite(std::move(after)));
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
  forms.push_back(nameToken(sequence({optimize(names), space, table(regnal)})));
  // A lone I, V or X after a given name, with the token that shows it.
  const Fst given = givenNames();
  for (std::string_view letter : {"I", "V", "X"}) {
    const std::string spoken = wordsAfterFirst("Henry " + std::string(letter));
    forms.push_back(sequence({nameToken(sequence({given, space, cross(letter, spoken)})), shownSuccessor(letter == "I")}));
  }
  return optimize(unite(std::move(forms)));
}

}  // namespace textnorm::grammars::en
