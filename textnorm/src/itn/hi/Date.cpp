/*
 * Rewrites spoken Hindi dates in running text, working left to right. At each position, process
 * tries a year after "सन" or "वर्ष", then a form led by a month name, then one led by a number
 * word. On success it takes the pieces the form wrote and jumps past the words used; otherwise the
 * word is kept. Numbers come from find_number_span, which reads the longest run of number words at
 * a position, and eras come from find_era_suffix.
 */
#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace textnorm::itn::hi::date {

namespace {

using cardinal::to_devanagari;

// Both spellings of February are listed, so the table holds 13 names.
constexpr std::array<std::string_view, 13> kMonths{
    "जनवरी", "फ़रवरी", "फरवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर",
};

bool isMonth(std::string_view word) { return std::find(kMonths.begin(), kMonths.end(), word) != kMonths.end(); }

bool isDay(std::int64_t value) { return value >= 1 && value <= 31; }

// The year after a day and month: "Y" or "Y <era>", and the position after.
std::pair<std::string, std::size_t> yearWithEra(Words words, std::size_t next, std::int64_t year) {
  const auto [afterEra, era] = find_era_suffix(words, next);
  // With no era after the year, the position stays where the year ended.
  if (!era) return {to_devanagari(year), next};
  return {to_devanagari(year) + " " + *era, afterEra};
}

struct Rewrite {
  std::vector<std::string> pieces;
  std::size_t next;
};

std::optional<Rewrite> monthFirst(Words words, std::size_t i) {
  const std::string month(words[i]);
  if (i + 1 < words.size() && words[i + 1] == "की") {
    // After "की", the month and the number are written as two pieces.
    const auto [next, value] = find_number_span(words, i + 2);
    if (value) return Rewrite{{month, to_devanagari(*value)}, next};
  }
  const auto [next, value] = find_number_span(words, i + 1);
  if (value) return Rewrite{{month + " " + to_devanagari(*value)}, next};
  if (i + 1 >= words.size()) return std::nullopt;
  // Reached when the whole run after the month does not read as one number. In "मार्च पाँच दो
  // हज़ार" the run fails, so पाँच is taken as the day and "दो हज़ार" as the year, giving "मार्च
  // ५," and "२०००".
  const std::optional<std::int64_t> day = cardinal::word_to_value(words[i + 1]);
  if (!day || !isDay(*day)) return std::nullopt;
  const auto [afterYear, year] = find_number_span(words, i + 2);
  if (!year) return std::nullopt;
  auto [yearText, end] = yearWithEra(words, afterYear, *year);
  return Rewrite{{month + " " + to_devanagari(*day) + ",", std::move(yearText)}, end};
}

std::optional<Rewrite> numberFirst(Words words, std::size_t i) {
  const auto [after, value] = find_number_span(words, i);
  if (!value || after >= words.size()) return std::nullopt;
  const std::string n = to_devanagari(*value);
  const std::string_view word = words[after];
  if (isMonth(word)) {
    // A number before a month is its day: no day outside 1 to 31.
    if (!isDay(*value)) return std::nullopt;
    const auto [afterYear, year] = find_number_span(words, after + 1);
    // Without a year, a day and month still form a date: "पाँच मार्च" gives "५ मार्च".
    if (!year) return Rewrite{{n + " " + std::string(word)}, after + 1};
    auto [yearText, end] = yearWithEra(words, afterYear, *year);
    return Rewrite{{n + " " + std::string(word) + ",", std::move(yearText)}, end};
  }
  // A range: "दो से चार" gives "२-४", keeping a following era and a final "तक". Its numbers are
  // not limited to days.
  if (word == "से") {
    const auto [afterSecond, second] = find_number_span(words, after + 1);
    if (!second) return std::nullopt;
    std::string range = n + "-" + to_devanagari(*second);
    const auto [afterEra, era] = find_era_suffix(words, afterSecond);
    if (era) range += " " + *era;
    std::size_t end = afterEra;
    if (end < words.size() && words[end] == "तक") {
      range += " तक";
      ++end;
    }
    return Rewrite{{std::move(range)}, end};
  }
  const auto [afterEra, era] = find_era_suffix(words, after);
  // A number with neither a month nor a range is a date only when an era follows, as "पाँच सौ ईसा
  // पूर्व" gives "५०० ई.पू.".
  if (era) return Rewrite{{n + " " + *era}, afterEra};
  return std::nullopt;
}

}  // namespace

std::pair<std::size_t, std::optional<std::int64_t>> find_number_span(Words words, std::size_t start) {
  std::size_t end = start;
  while (end < words.size() && cardinal::is_number_word(words[end])) ++end;
  // The start position comes back unchanged, with nothing, when no number word stands there or the
  // run does not read.
  if (end == start) return {start, std::nullopt};
  const std::optional<std::int64_t> value = cardinal::words_to_number(words.subspan(start, end - start));
  if (!value) return {start, std::nullopt};
  return {end, value};
}

std::pair<std::size_t, std::optional<std::string>> find_era_suffix(Words words, std::size_t position) {
  // The two-word era is checked first, and both of its words are consumed.
  if (position + 1 < words.size() && words[position] == "ईसा" && words[position + 1] == "पूर्व") {
    return {position + 2, "ई.पू."};
  }
  if (position < words.size() && (words[position] == "ईसवी" || words[position] == "ईस्वी")) {
    return {position + 1, "ई."};
  }
  return {position, std::nullopt};
}

std::string process(std::string_view text) {
  const std::vector<std::string_view> list = unicode::splitWhiteSpace(text);
  if (list.empty()) return std::string(text);
  const Words words(list);
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < words.size()) {
    const std::string_view word = words[i];
    std::optional<Rewrite> rewrite;
    if (word == "सन" || word == "वर्ष") {
      const auto [next, value] = find_number_span(words, i + 1);
      if (value) rewrite = Rewrite{{std::string(word), to_devanagari(*value)}, next};
    } else if (isMonth(word)) {
      rewrite = monthFirst(words, i);
    } else if (cardinal::is_number_word(word)) {
      rewrite = numberFirst(words, i);
    }
    if (!rewrite) {
      pieces.emplace_back(word);
      ++i;
      continue;
    }
    for (std::string& piece : rewrite->pieces) pieces.push_back(std::move(piece));
    i = rewrite->next;
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::date
