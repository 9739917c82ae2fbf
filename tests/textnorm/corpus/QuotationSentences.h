#pragma once
// Sentences of a quotation collection file: entries are separated by lines
// that hold only "%"; an entry's lines are wrapped prose, often ending with
// an attribution line ("-- Name, Work").

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::corpus {

// The entries of a collection file, each as written (lines kept).
std::vector<std::string> quotationEntries(std::string_view file);

// The sentences of one entry, each on one line with single spaces: wrapped
// lines are joined; a blank line ends a sentence; an attribution line
// ("-- Name", with the indented lines that continue it) is a sentence of its
// own; a row of a table (a line with wide gaps between its words) stands
// alone; and text is cut after a closing mark (. ! ?) that the start of a new
// sentence follows, except after an initial, an abbreviation or a list
// number.
std::vector<std::string> entrySentences(std::string_view entry);

}  // namespace textnorm::corpus
