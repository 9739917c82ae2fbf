#include "tests/textnorm/corpus/QuotationSentences.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace textnorm::corpus {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isCloser(char c) { return c == '"' || c == '\'' || c == ')' || c == ']' || c == '}'; }
bool isOpener(char c) { return c == '"' || c == '\'' || c == '`' || c == '(' || c == '[' || c == '{'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The words of a text, split at any run of white space.
std::vector<std::string_view> wordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && isBlank(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !isBlank(text[at])) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

bool isAttribution(std::string_view line) {
  return line.starts_with("--") && !line.starts_with("---") && line.size() > 2;
}

// Words a full stop follows without ending the sentence. "etc." and "Inc."
// end sentences as often as not and are left out.
constexpr std::array<std::string_view, 26> kAbbreviations{
    "mr", "mrs", "ms",  "dr",  "st",  "jr",  "sr", "prof", "rev", "gen", "col", "capt", "lt",
    "sgt", "mt", "no",  "vol", "vs",  "cf",  "fig", "ft",  "approx", "ca", "p",  "pp",  "messrs"};

bool isAbbreviation(std::string_view word) {
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kAbbreviations.begin(), kAbbreviations.end(), lower) != kAbbreviations.end();
}

// Whether a sentence may end after this word: it ends in . ! or ? (closing
// quotes and brackets aside), and a full stop is not that of an initial
// ("J."), an abbreviation ("Dr.", "U.S.", "p.m.") or a list number at the
// sentence's start ("2. Buy milk").
bool endsSentence(std::string_view word, bool firstOfSentence) {
  while (!word.empty() && isCloser(word.back())) word.remove_suffix(1);
  if (word.empty()) return false;
  const char mark = word.back();
  if (mark == '!' || mark == '?') return true;
  if (mark != '.') return false;
  if (word.ends_with("..")) return true;
  word.remove_suffix(1);
  while (!word.empty() && isOpener(word.front())) word.remove_prefix(1);
  if (word.size() == 1 && isAlpha(word.front())) return false;
  // Stops inside a word of letters make an abbreviation; inside digits, a
  // decimal ("5.2.") that ends its sentence like any number.
  const bool digitsAndStops = std::all_of(word.begin(), word.end(), [](char c) { return isDigit(c) || c == '.'; });
  if (word.find('.') != std::string_view::npos && !digitsAndStops) return false;
  if (isAbbreviation(word)) return false;
  if (firstOfSentence && !word.empty() && std::all_of(word.begin(), word.end(), isDigit)) return false;
  return true;
}

// Whether a word can open a sentence: after opening quotes, brackets or an
// attribution's dashes, a capital or a digit.
bool startsSentence(std::string_view word) {
  if (word.starts_with("-")) return true;
  while (!word.empty() && isOpener(word.front())) word.remove_prefix(1);
  return !word.empty() && (isUpper(word.front()) || isDigit(word.front()));
}

// A line with a gap of three spaces or a tab between its words is a row of
// a table (columns of names, years and figures), not wrapped prose.
bool isTableRow(std::string_view line) {
  return line.find("   ") != std::string_view::npos || line.find('\t') != std::string_view::npos;
}

void appendJoined(std::string& sentence, std::string_view word) {
  if (!sentence.empty()) sentence += ' ';
  sentence += word;
}

// Cuts a paragraph's text into sentences.
void appendSentences(std::string_view paragraph, std::vector<std::string>& out) {
  const std::vector<std::string_view> words = wordsOf(paragraph);
  std::string sentence;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool first = sentence.empty();
    appendJoined(sentence, words[i]);
    if (i + 1 < words.size() && endsSentence(words[i], first) && startsSentence(words[i + 1])) {
      out.push_back(std::move(sentence));
      sentence.clear();
    }
  }
  if (!sentence.empty()) out.push_back(std::move(sentence));
}

}  // namespace

std::vector<std::string> quotationEntries(std::string_view file) {
  std::vector<std::string> entries;
  std::string entry;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find('\n', at);
    if (end == std::string_view::npos) end = file.size();
    const std::string_view line = file.substr(at, end - at);
    at = end + 1;
    if (trimmed(line) == "%") {
      if (!trimmed(entry).empty()) entries.push_back(std::move(entry));
      entry.clear();
      continue;
    }
    entry.append(line);
    entry += '\n';
  }
  if (!trimmed(entry).empty()) entries.push_back(std::move(entry));
  return entries;
}

std::vector<std::string> entrySentences(std::string_view entry) {
  std::vector<std::string> sentences;
  std::string paragraph;
  bool attribution = false;
  const auto close = [&] {
    if (attribution) {
      std::string joined;
      for (const std::string_view word : wordsOf(paragraph)) appendJoined(joined, word);
      if (!joined.empty()) sentences.push_back(std::move(joined));
    } else {
      appendSentences(paragraph, sentences);
    }
    paragraph.clear();
    attribution = false;
  };
  std::size_t at = 0;
  while (at < entry.size()) {
    std::size_t end = entry.find('\n', at);
    if (end == std::string_view::npos) end = entry.size();
    const std::string_view line = entry.substr(at, end - at);
    at = end + 1;
    const std::string_view text = trimmed(line);
    if (text.empty()) {
      close();
      continue;
    }
    if (isTableRow(text) && !isAttribution(text)) {
      close();
      appendSentences(text, sentences);
      continue;
    }
    if (isAttribution(text)) {
      close();
      attribution = true;
    } else if (attribution && !isBlank(line.front())) {
      // A line at the margin after an attribution starts new text.
      close();
    }
    paragraph += ' ';
    paragraph += text;
  }
  close();
  return sentences;
}

}  // namespace textnorm::corpus
