#pragma once
// Sentences of a quotation collection file: entries are separated by lines
// that hold only "%"; an entry's lines are wrapped prose, often ending with
// an attribution line ("-- Name, Work").

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::corpus {

// What a language's full stops mean besides ending a sentence. Words are
// lower-case (ASCII letters compared without case).
struct FullStopWords {
  // Words a full stop follows without ending the sentence ("dr", "nr", "sra").
  std::vector<std::string_view> abbreviations;
  // Where "N." before a capitalised word is an ordinal ("am 3. Mai", "der
  // 3. Platz"), not a count that ends its sentence: the words before it and
  // the words after it that make it one. Empty where the language writes no
  // ordinal with a full stop.
  std::vector<std::string_view> beforeOrdinal;
  std::vector<std::string_view> afterOrdinal;
};

// The entries of a collection file, each as written (lines kept).
std::vector<std::string> quotationEntries(std::string_view file);

// Whether an entry is a picture drawn in characters: three or more of its
// lines, and half of them or more, hold no run of three letters and some
// drawing mark (quotes, slashes, bars, brackets, underscores, ...).
bool isDrawing(std::string_view entry);

// The sentences of one entry, each on one line with single spaces: wrapped
// lines are joined; a blank line ends a sentence; an attribution line
// ("-- Name", with the indented lines that continue it) is a sentence of its
// own; a row of a table (a line with wide gaps between its words) stands
// alone; and text is cut after a closing mark (. ! ? …) that the start of a
// new sentence follows (a capital or a digit, after opening quotes, brackets
// or an inverted mark), except after an initial, an abbreviation, an
// ordinal or a list number.
std::vector<std::string> entrySentences(std::string_view entry, const FullStopWords& stops);

}  // namespace textnorm::corpus
