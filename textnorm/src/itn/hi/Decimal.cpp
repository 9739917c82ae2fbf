/*
 * Rewrites each point word, with the number words before it and the single-digit words after it,
 * into one decimal in Devanagari digits, and copies every other word.
 */
#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <vector>

namespace textnorm::itn::hi::decimal {

namespace {

constexpr std::string_view kPoint = "दशमलव";

}  // namespace

std::string process(std::string_view text) {
  const std::vector<std::string_view> list = unicode::splitWhiteSpace(text);
  if (list.empty()) return std::string(text);
  const Words words(list);
  std::vector<std::string> pieces;
  std::size_t floor = 0;  // words before it belong to an earlier decimal
  std::size_t i = 0;
  while (i < words.size()) {
    if (words[i] != kPoint) {
      pieces.emplace_back(words[i]);
      ++i;
      continue;
    }
    // Words go into pieces as they are copied, so the integer's words must be removed again. floor
    // stops the backward walk at the end of the last decimal, whose words are no longer separate
    // pieces.
    std::size_t begin = i;
    while (begin > floor && cardinal::is_number_word(words[begin - 1])) --begin;
    std::size_t end = i + 1;
    std::string digits;
    for (; end < words.size(); ++end) {
      const std::optional<std::int64_t> digit = cardinal::word_to_value(words[end]);
      // Any word reading 10 or more, or any word outside the lexicon, ends the digits.
      if (!digit || *digit >= 10) break;
      digits += cardinal::to_devanagari_digit(static_cast<int>(*digit));
    }
    const std::optional<std::int64_t> integer =
        begin < i ? cardinal::words_to_number(words.subspan(begin, i - begin)) : std::nullopt;
    if (!integer || digits.empty()) {
      pieces.emplace_back(words[i]);
      ++i;
      continue;
    }
    // Take two integer words reading 23 and digit words reading 1 and 4: two copied pieces are
    // dropped and २३.१४ is pushed.
    pieces.resize(pieces.size() - (i - begin));
    pieces.push_back(cardinal::to_devanagari(*integer) + "." + digits);
    i = end;
    floor = end;
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::decimal
