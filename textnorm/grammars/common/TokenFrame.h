#pragma once

// The frame every classifier and verbalizer of the grammar route shares
// beside English: a text becomes class tokens for what is spoken otherwise
// than written and `name` tokens for the rest, and a verbalizer speaks each
// class from its fields in a fixed order.

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::grammars {

// How words are separated in a language's text.
enum class Spacing {
  // Words between white space; white space is dropped between tokens and
  // the driver joins spoken tokens with a space.
  Spaced,
  // No spaces between words (Japanese, Chinese): everything that is not a
  // class is kept, white space included, in `name` tokens joined with
  // nothing. Full-width digits are digits like ASCII ones: no name holds
  // one, so a number is read whole or left whole.
  Unspaced,
};

// The classifier over `classes` (each reading one class token; they are
// kept apart, so that no machine reading all of them at once is built). A text without
// any class token has no path, so the driver hands it back unchanged. In a
// spaced text no word or class token follows another without white space or
// a mark between them, so a number glued to letters ("3D", "A380") stays a
// word. `marks` are non-ASCII marks that are tokens of their own in a
// spaced text (ASCII punctuation always is). `endingInSpace` are classes
// of a spaced text that read the white space after them (a German ordinal
// is a number and a full stop before a word), so a word may follow them.
// `joiningMarks` are ASCII marks of a spaced text that join what stands on
// both sides of them into one written token ("4.3BSD", "v1.53", "19:2"):
// such a mark never stands between a class token and a word or another
// class token, so no reading leaves it between number words or reads half
// a token. A token that no class reads whole then stays as written.
// `rangeStarts` are classes of a spaced text that read the first end of a
// range with its dash ("5-" of "5-10 km", spoken "fünf bis"): a class token
// must follow them at once, so no dash is left between number words.
Fst classifier(std::vector<Fst> classes, Spacing spacing, const std::vector<std::string>& marks = {},
               std::vector<Fst> endingInSpace = {}, std::string_view joiningMarks = {},
               std::vector<Fst> rangeStarts = {});

// One field a verbalizer reads: its value is written with `before` and
// `after` around it.
struct SpokenField {
  std::string name;
  std::string before;
  std::string after;
};

// A class spoken from its fields in this order; each field may be missing,
// and a `preserve_order` flag may end the list.
struct SpokenClass {
  std::string name;
  std::vector<SpokenField> fields;
};

// The verbalizer: `name` tokens as they are, and each class from its fields.
// In a spaced language every field's words are set off by spaces, which the
// driver collapses.
// `extra` are further token readings written by hand.
Fst verbalizer(const std::vector<SpokenClass>& classes, Spacing spacing, std::vector<Fst> extra = {});

// How `verbalizer` speaks one field (to build `extra` readings from).
Fst spokenField(const SpokenField& field, Spacing spacing);

// Every byte but NUL, where a double quote is never followed by a space:
// any value of a field, copied.
Fst anyValue();

// One or more ASCII white-space bytes, erased.
Fst someSpaces();

}  // namespace textnorm::grammars
