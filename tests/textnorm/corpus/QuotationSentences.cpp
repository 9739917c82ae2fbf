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

// Quotes and brackets around a sentence's first and last word, in ASCII and
// in the German and Spanish manner (»…«, „…“, «…», ¿…?, ¡…!).
constexpr std::array<std::string_view, 12> kOpeners{"\"", "'", "`", "(", "[", "{", "„", "“", "‘", "«", "»", "‚"};
constexpr std::array<std::string_view, 10> kClosers{"\"", "'", ")", "]", "}", "”", "“", "’", "»", "«"};
constexpr std::array<std::string_view, 2> kInvertedMarks{"¿", "¡"};

template <std::size_t N>
std::string_view withoutOpeners(std::string_view word, const std::array<std::string_view, N>& marks) {
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (const std::string_view mark : marks) {
      if (word.starts_with(mark)) {
        word.remove_prefix(mark.size());
        stripped = true;
      }
    }
  }
  return word;
}

std::string_view withoutClosers(std::string_view word) {
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (const std::string_view mark : kClosers) {
      if (word.ends_with(mark)) {
        word.remove_suffix(mark.size());
        stripped = true;
      }
    }
  }
  return word;
}

// A capital of ASCII or of the Latin-1 letters (À to Þ but ×), as German and
// Spanish sentences open with ("Über", "Él").
bool startsWithCapital(std::string_view word) {
  if (word.empty()) return false;
  if (isUpper(word.front())) return true;
  const auto second = word.size() > 1 ? static_cast<unsigned char>(word[1]) : 0U;
  return static_cast<unsigned char>(word.front()) == 0xC3 && second >= 0x80 && second <= 0x9E && second != 0x97;
}

std::string lowerAscii(std::string_view word) {
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool listed(const std::vector<std::string_view>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), lowerAscii(word)) != words.end();
}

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

// Whether a sentence may end after this word: it ends in . ! ? or … (closing
// quotes and brackets aside), and a full stop is not that of an initial
// ("J."), an abbreviation ("Dr.", "U.S.", "p.m.") or a list number at the
// sentence's start ("2. Buy milk").
bool endsSentence(std::string_view word, bool firstOfSentence, const FullStopWords& stops) {
  word = withoutClosers(word);
  if (word.empty()) return false;
  if (word.ends_with("…")) return true;
  const char mark = word.back();
  if (mark == '!' || mark == '?') return true;
  if (mark != '.') return false;
  if (word.ends_with("..")) return true;
  word.remove_suffix(1);
  word = withoutOpeners(word, kOpeners);
  if (word.size() == 1 && isAlpha(word.front())) return false;
  // Stops inside a word of letters make an abbreviation; inside digits, a
  // decimal ("5.2.") that ends its sentence like any number.
  const bool digitsAndStops = std::all_of(word.begin(), word.end(), [](char c) { return isDigit(c) || c == '.'; });
  if (word.find('.') != std::string_view::npos && !digitsAndStops) return false;
  if (listed(stops.abbreviations, word)) return false;
  if (firstOfSentence && !word.empty() && std::all_of(word.begin(), word.end(), isDigit)) return false;
  return true;
}

// "N." between a word that takes an ordinal and the next word, or before a
// word an ordinal names ("im 19. Jahrhundert", "am 3. Mai"), or a list's
// number after a colon ("three things: 1. They want it quick").
bool isOrdinalStop(std::string_view before, std::string_view word, std::string_view after, const FullStopWords& stops) {
  word = withoutOpeners(word, kOpeners);
  if (word.size() < 2 || !word.ends_with('.')) return false;
  word.remove_suffix(1);
  if (!std::all_of(word.begin(), word.end(), isDigit)) return false;
  after = withoutClosers(withoutOpeners(after, kOpeners));
  while (!after.empty() && !isAlpha(after.back()) && static_cast<unsigned char>(after.back()) < 0x80) {
    after.remove_suffix(1);
  }
  // After a colon or a semicolon, "N." up to 20 numbers the item of a list.
  if ((before.ends_with(':') || before.ends_with(';')) && word.size() <= 2 && std::stoi(std::string(word)) <= 20) {
    return true;
  }
  return listed(stops.beforeOrdinal, withoutOpeners(before, kOpeners)) || listed(stops.afterOrdinal, after);
}

// Whether a word can open a sentence: after opening quotes, brackets,
// inverted marks or an attribution's dashes, a capital or a digit.
bool startsSentence(std::string_view word) {
  if (word.starts_with("-")) return true;
  word = withoutOpeners(withoutOpeners(word, kOpeners), kInvertedMarks);
  word = withoutOpeners(word, kOpeners);
  return startsWithCapital(word) || (!word.empty() && isDigit(word.front()));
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
void appendSentences(std::string_view paragraph, const FullStopWords& stops, std::vector<std::string>& out) {
  const std::vector<std::string_view> words = wordsOf(paragraph);
  std::string sentence;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool first = sentence.empty();
    appendJoined(sentence, words[i]);
    if (i + 1 < words.size() && endsSentence(words[i], first, stops) && startsSentence(words[i + 1]) &&
        !(i > 0 && isOrdinalStop(words[i - 1], words[i], words[i + 1], stops))) {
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

bool isDrawing(std::string_view entry) {
  constexpr std::string_view kDrawingMarks = "'\"`_|/\\<>^~*#=()[]{}";
  std::size_t lines = 0;
  std::size_t drawn = 0;
  std::size_t at = 0;
  while (at < entry.size()) {
    std::size_t end = entry.find('\n', at);
    if (end == std::string_view::npos) end = entry.size();
    const std::string_view line = trimmed(entry.substr(at, end - at));
    at = end + 1;
    if (line.empty()) continue;
    ++lines;
    std::size_t run = 0;
    std::size_t longestRun = 0;
    for (const char c : line) {
      run = isAlpha(c) || static_cast<unsigned char>(c) >= 0x80 ? run + 1 : 0;
      longestRun = std::max(longestRun, run);
    }
    if (line.size() >= 3 && longestRun < 3 && line.find_first_of(kDrawingMarks) != std::string_view::npos) ++drawn;
  }
  return drawn >= 3 && 2 * drawn >= lines;
}

std::vector<std::string> entrySentences(std::string_view entry, const FullStopWords& stops) {
  std::vector<std::string> sentences;
  std::string paragraph;
  bool attribution = false;
  const auto close = [&] {
    if (attribution) {
      std::string joined;
      for (const std::string_view word : wordsOf(paragraph)) appendJoined(joined, word);
      if (!joined.empty()) sentences.push_back(std::move(joined));
    } else {
      appendSentences(paragraph, stops, sentences);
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
      appendSentences(text, stops, sentences);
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
