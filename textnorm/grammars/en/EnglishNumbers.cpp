#include "textnorm/grammars/en/EnglishNumbers.h"

#include "textnorm/src/tn/en/NumberWords.h"

#include <array>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>

namespace textnorm::grammars::en {

std::string twoDigits(int n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

namespace {

constexpr std::array<std::string_view, 7> kScales{"", "thousand", "million", "billion", "trillion", "quadrillion",
                                                  "quintillion"};

// "1".."9" to their words, each with `prefix` before and `suffix` after.
Fst unitWords(std::string_view prefix, std::string_view suffix) {
  StringPairs pairs;
  for (int n = 1; n <= 9; ++n) {
    pairs.emplace_back(std::to_string(n),
                       std::string(prefix) + tn::en::chunk_to_words(static_cast<std::uint32_t>(n)) + std::string(suffix));
  }
  return table(pairs);
}

// Two digits "01".."99" (or "10".."99" when `leadingZero` is false) to the
// words of their value, with `prefix` before.
Fst pairWords(std::string_view prefix, bool leadingZero) {
  StringPairs pairs;
  for (int n = leadingZero ? 1 : 10; n <= 99; ++n) {
    pairs.emplace_back(twoDigits(n), std::string(prefix) + tn::en::chunk_to_words(static_cast<std::uint32_t>(n)));
  }
  return table(pairs);
}

// Three digits with a non-zero hundreds digit: "X hundred", then the rest;
// `beforeRest` stands between "hundred" and the words of a non-zero rest.
Fst hundreds(std::string_view prefix, std::string_view beforeRest) {
  return sequence({unitWords(prefix, " hundred"), unite({erase("00"), pairWords(beforeRest, true)})});
}

// A group that is not the first, with its scale word when it is not zero.
Fst middleGroup(std::string_view scale) {
  const std::string after = " " + std::string(scale);
  return unite({erase("000"), sequence({erase("0"), pairWords(" ", true), insert(after)}),
                sequence({hundreds(" ", " "), insert(after)})});
}

Fst lastGroup(LastGroup style) {
  switch (style) {
    case LastGroup::Plain:
      return unite({erase("000"), sequence({erase("0"), pairWords(" ", true)}), hundreds(" ", " ")});
    case LastGroup::AndHundred:
      return unite({erase("000"), sequence({erase("0"), pairWords(" ", true)}), hundreds(" ", " and ")});
    case LastGroup::Money:
      return unite({erase("000"), sequence({erase("0"), pairWords(" and ", true)}), hundreds(" ", " and ")});
  }
  throw std::logic_error("unknown group style");
}

// The first group of a number of several groups: one to three digits. When a
// separator follows it, the group is read together with the separator, so
// that its words are written only once the separator shows that more groups
// follow (a text is composed with every reading that can start at a digit,
// and each reading writes its words as soon as it may).
Fst headGroup(std::string_view separator) {
  if (separator.empty()) return unite({unitWords("", ""), pairWords("", false), hundreds("", " ")});
  StringPairs pairs;
  for (std::uint32_t n = 1; n <= 999; ++n) pairs.emplace_back(std::to_string(n) + std::string(separator), tn::en::chunk_to_words(n));
  return table(pairs);
}

// A number of exactly one group.
Fst singleGroup(LastGroup style) {
  return unite({unitWords("", ""), pairWords("", false), hundreds("", style == LastGroup::Plain ? " " : " and ")});
}

}  // namespace

Fst integerWords(LastGroup style, std::string_view separator, int minGroups, int maxGroups) {
  if (minGroups < 1 || maxGroups > static_cast<int>(kScales.size()) || minGroups > maxGroups) {
    throw std::logic_error("group count out of range");
  }
  // Several classes read the same numbers: each is built once per process.
  static std::mutex lock;
  static std::map<std::tuple<LastGroup, std::string, int, int>, Fst> built;
  const auto key = std::make_tuple(style, std::string(separator), minGroups, maxGroups);
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (auto it = built.find(key); it != built.end()) return it->second;
  }
  // The groups every length shares are built once.
  const Fst head = headGroup(separator);
  const Fst last = lastGroup(style);
  std::vector<Fst> middles;
  for (std::size_t scale = 1; scale + 1 < static_cast<std::size_t>(maxGroups); ++scale) {
    middles.push_back(middleGroup(kScales[scale]));
  }
  std::vector<Fst> lengths;
  for (int groups = minGroups; groups <= maxGroups; ++groups) {
    if (groups == 1) {
      lengths.push_back(singleGroup(style));
      continue;
    }
    std::vector<Fst> parts{head, insert(" " + std::string(kScales[static_cast<std::size_t>(groups - 1)]))};
    for (int scale = groups - 2; scale >= 1; --scale) {
      if (scale != groups - 2) parts.push_back(erase(separator));
      parts.push_back(middles[static_cast<std::size_t>(scale - 1)]);
    }
    if (groups > 2) parts.push_back(erase(separator));
    parts.push_back(last);
    lengths.push_back(sequence(std::move(parts)));
  }
  Fst numbers = optimize(unite(std::move(lengths)));
  const std::lock_guard<std::mutex> hold(lock);
  return built.try_emplace(key, std::move(numbers)).first->second;
}

Fst unseparatedWords(LastGroup style, int maxDigits) {
  static std::mutex lock;
  static std::map<std::pair<LastGroup, int>, Fst> built;
  const auto key = std::make_pair(style, maxDigits);
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (auto it = built.find(key); it != built.end()) return it->second;
  }
  // Numbers of one group, and of two groups whose head has one digit (1000
  // to 9999), and so on: restrict the separated reading to the digit count.
  const int groups = (maxDigits + 2) / 3;
  Fst numbers = integerWords(style, "", 1, groups);
  std::vector<Fst> digits;
  for (int count = 1; count <= maxDigits; ++count) {
    std::vector<Fst> run{byteRange('1', '9')};
    for (int i = 1; i < count; ++i) run.push_back(byteRange('0', '9'));
    digits.push_back(sequence(std::move(run)));
  }
  Fst words = optimize(compose(unite(std::move(digits)), numbers));
  const std::lock_guard<std::mutex> hold(lock);
  return built.try_emplace(key, std::move(words)).first->second;
}

Fst digit() { return byteRange('0', '9'); }

Fst zeroWord() { return cross("0", "zero"); }

Fst digitWord() {
  StringPairs pairs;
  for (char d = '0'; d <= '9'; ++d) pairs.emplace_back(std::string(1, d), tn::en::spell_digits(std::string(1, d)));
  return table(pairs);
}

Fst spelledDigits() { return optimize(sequence({digitWord(), star(sequence({insert(" "), digitWord()}))})); }

Fst lastWordOrdinal() {
  // The words a cardinal reading can end with, and their ordinals.
  StringPairs pairs;
  auto add = [&](const std::string& word) {
    pairs.emplace_back(word, tn::en::ordinal::cardinal_to_ordinal(word));
  };
  for (std::uint32_t n = 0; n <= 19; ++n) add(n == 0 ? "zero" : tn::en::chunk_to_words(n));
  for (std::uint32_t n = 20; n <= 90; n += 10) add(tn::en::chunk_to_words(n));
  for (std::size_t i = 1; i < kScales.size(); ++i) add(std::string(kScales[i]));
  add("hundred");
  Fst anyWord = plus(unite({byteRange('a', 'z'), accept("'")}));
  Fst leading = star(sequence({anyWord, accept(" ")}));
  return tidy(sequence({leading, table(pairs)}));
}

}  // namespace textnorm::grammars::en
