#include "textnorm/src/lib/SentenceEnds.h"

#include <algorithm>
#include <array>

namespace textnorm::lib {

namespace {

// Quotes and brackets that may close a sentence after its mark ('"Go!"'),
// and those that may open the next one.
constexpr std::array<std::string_view, 6> kClosingMarks{"\"", "'", ")", "]", "\u201D", "\u2019"};
constexpr std::array<std::string_view, 6> kOpeningMarks{"\"", "'", "(", "[", "\u201C", "\u2018"};

// Abbreviations written with a point before a name ("Dr. Smith", "St.
// Louis", "vs. Jones"), and after a name in it ("John Smith Jr. Day").
constexpr std::array<std::string_view, 15> kTitles{"Dr", "Mr", "Mrs", "Ms", "St", "Prof", "Gen", "Gov",
                                                   "Sgt", "Capt", "Lt", "Rev", "Jr", "Sr", "vs"};

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Abbreviations that also stand after a name ("Elm St.", "John Smith Jr."),
// where the sentence may end with them.
constexpr std::array<std::string_view, 3> kAfterNames{"St", "Jr", "Sr"};

// Words that open a sentence with a capital but are never the name a title
// stands before: articles, pronouns, determiners, conjunctions, prepositions,
// auxiliaries and the adverbs sentences most often start with. After "Elm
// St." one of them begins the next sentence ("Elm St. The rent is low"); a
// capitalised word outside them may be the saint's name ("St. Louis").
constexpr std::array<std::string_view, 95> kSentenceOpeners{
    "A", "An", "The", "This", "That", "These", "Those", "I", "It", "He", "She", "We", "You", "They", "His",
    "Her", "Its", "Our", "Their", "My", "Your", "There", "Here", "Then", "Now", "So", "But", "And", "Or", "Yet",
    "If", "When", "While", "Where", "What", "Who", "Why", "How", "Which", "As", "At", "In", "On", "To", "From",
    "For", "With", "By", "Of", "After", "Before", "Since", "Until", "Though", "Although", "Because", "Once",
    "Also", "Still", "Later", "Today", "Tomorrow", "Yesterday", "Soon", "Next", "Last", "Some", "Many", "Most",
    "All", "Each", "Every", "Both", "No", "Not", "Nothing", "Everyone", "Is", "Are", "Was", "Were", "Do",
    "Does", "Did", "Can", "Could", "Will", "Would", "Should", "Please", "Thanks", "Yes", "Let", "Have", "Has"};

std::string_view withoutOpeningMarks(std::string_view word) {
  for (bool removed = true; removed;) {
    removed = false;
    for (std::string_view mark : kOpeningMarks) {
      if (word.starts_with(mark)) {
        word.remove_prefix(mark.size());
        removed = true;
      }
    }
  }
  return word;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string_view without_closing_marks(std::string_view word) {
  for (bool removed = true; removed;) {
    removed = false;
    for (std::string_view mark : kClosingMarks) {
      if (word.ends_with(mark)) {
        word.remove_suffix(mark.size());
        removed = true;
      }
    }
  }
  return word;
}

bool closes_sentence(std::string_view word, std::string_view next_word) {
  const std::string_view w = without_closing_marks(word);
  if (w.ends_with('?') || w.ends_with('!')) return true;
  if (!w.ends_with('.')) return false;
  if (next_word.empty()) return true;
  std::string_view core = withoutOpeningMarks(w);
  while (core.ends_with('.')) core.remove_suffix(1);
  if (core.empty()) return false;
  // Initials: one letter, or letters between points ("U.S", "e.g").
  if (core.size() == 1 && isLetter(core.front())) return false;
  if (core.find('.') != std::string_view::npos &&
      std::all_of(core.begin(), core.end(), [](char c) { return c == '.' || isLetter(c); })) {
    return false;
  }
  const std::string_view next = withoutOpeningMarks(next_word);
  if (std::find(kTitles.begin(), kTitles.end(), core) != kTitles.end()) {
    const bool afterName = std::find(kAfterNames.begin(), kAfterNames.end(), core) != kAfterNames.end();
    const std::string_view word = next.substr(0, std::min(next.size(), next.find_first_not_of(kLetters)));
    return afterName && std::find(kSentenceOpeners.begin(), kSentenceOpeners.end(), word) != kSentenceOpeners.end();
  }
  return !next.empty() && next.front() >= 'A' && next.front() <= 'Z';
}

std::vector<TokenRole> sentence_roles(const std::vector<Pretoken>& tokens) {
  std::vector<TokenRole> roles(tokens.size(), TokenRole::word);
  std::vector<std::size_t> starts;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (k == 0 || !tokens[k].separator.empty()) starts.push_back(k);
  }
  starts.push_back(tokens.size());
  for (std::size_t w = 0; w + 1 < starts.size(); ++w) {
    const std::size_t first = starts[w];
    std::size_t mark = starts[w + 1] - 1;
    while (mark > first && std::find(kClosingMarks.begin(), kClosingMarks.end(), tokens[mark].text) !=
                               kClosingMarks.end()) {
      --mark;
    }
    const std::string_view text = tokens[mark].text;
    if (text == "." || text == "?" || text == "!") {
      const std::string word = span_text(tokens, first, starts[w + 1]);
      const std::string next = w + 2 < starts.size() ? span_text(tokens, starts[w + 1], starts[w + 2]) : "";
      if (closes_sentence(word, next)) roles[mark] = TokenRole::sentenceEnd;
    } else if (text == "," || text == ";" || text == ":") {
      roles[mark] = TokenRole::clauseMark;
    }
  }
  return roles;
}

}  // namespace textnorm::lib
