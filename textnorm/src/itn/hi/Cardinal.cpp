/*
 * Reads Hindi number words into 64-bit values and rewrites runs of them in running text as
 * Devanagari digits. Words below a hundred come from a table sorted by byte length at compile
 * time. Runs with scale words go to CompoundReader, which splits each run at its largest scale. A
 * leading modifier adds or takes away a fraction of the run's smallest scale. process strips one
 * trailing mark per word, tries the longest run first, and keeps unread words unchanged.
 */
#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace textnorm::itn::hi::cardinal {

namespace {

struct Entry {
  std::string_view word;
  std::int64_t value;
};

// Every value from 0 to 99 has at least one spelling; 100 and above come
// only from the scale words.
constexpr std::array<Entry, 124> kSpellings{{
    {"शुन्य", 0}, {"शून्य", 0}, {"एक", 1}, {"दो", 2}, {"तीन", 3}, {"चार", 4}, {"पाँच", 5}, {"पांच", 5},
    {"पांचो", 5}, {"छः", 6}, {"छह", 6}, {"छे", 6}, {"सात", 7}, {"आठ", 8}, {"नौ", 9}, {"दस", 10},
    {"ग्यारह", 11}, {"बारह", 12}, {"तेरह", 13}, {"चौदह", 14}, {"पंडरह", 15}, {"पंदरह", 15}, {"पंद्रह", 15},
    {"पन्द्रह", 15}, {"सोलह", 16}, {"सत्रह", 17}, {"अठारह", 18}, {"अठाहर", 18}, {"अठाहरवीं", 18},
    {"उन्नीस", 19}, {"बीस", 20}, {"इक्कीस", 21}, {"बाईस", 22}, {"तेईस", 23}, {"चौबीस", 24}, {"पच्चीस", 25},
    {"छब्बीस", 26}, {"सत्ताईस", 27}, {"अट्ठाईस", 28}, {"उनतीस", 29}, {"तीस", 30}, {"इकतीस", 31},
    {"इकत्तीस", 31}, {"बत्तीस", 32}, {"तैंतीस", 33}, {"चौंतीस", 34}, {"पैंतिस", 35}, {"पैंतीस", 35},
    {"छतीस", 36}, {"छत्तीस", 36}, {"सैंतीस", 37}, {"अड़तीस", 38}, {"उनतालीस", 39}, {"चालीस", 40},
    {"इकतालीस", 41}, {"बयालीस", 42}, {"तैंतालीस", 43}, {"चौवालीस", 44}, {"पैंतालिस", 45}, {"पैंतालीस", 45},
    {"छियालीस", 46}, {"सैंतालीस", 47}, {"अड़तालीस", 48}, {"उनचास", 49}, {"पचास", 50}, {"इक्यावन", 51},
    {"बावन", 52}, {"तिरपन", 53}, {"तिरेपन", 53}, {"चौंवन", 54}, {"चौवन", 54}, {"पचपन", 55}, {"छप्पन", 56},
    {"सत्तावन", 57}, {"अट्ठावन", 58}, {"उनसठ", 59}, {"साठ", 60}, {"इकसठ", 61}, {"बासठ", 62}, {"तिरसठ", 63},
    {"चौंसठ", 64}, {"पैंसठ", 65}, {"छियासठ", 66}, {"सड़सठ", 67}, {"सरसठ", 67}, {"अड़सठ", 68}, {"उनहत्तर", 69},
    {"सत्तर", 70}, {"इकहत्तर", 71}, {"बहत्तर", 72}, {"तिहत्तर", 73}, {"चौहत्तर", 74}, {"पचहत्तर", 75},
    {"पिछत्तर", 75}, {"छिहत्तर", 76}, {"सतत्तर", 77}, {"अठत्तर", 78}, {"अठहत्तर", 78}, {"उनासी", 79},
    {"उन्नासी", 79}, {"अस्सी", 80}, {"इक्यासी", 81}, {"बयासी", 82}, {"तिरासी", 83}, {"चौरासी", 84},
    {"पचासी", 85}, {"पच्चासी", 85}, {"छियासी", 86}, {"सत्तासी", 87}, {"अठासी", 88}, {"नवासी", 89},
    {"नब्बे", 90}, {"इक्यानबे", 91}, {"इक्यानवे", 91}, {"बानवे", 92}, {"तिरानवे", 93}, {"चौरानवे", 94},
    {"पंचानवे", 95}, {"पिचानवे", 95}, {"छियानवे", 96}, {"सत्तानवे", 97}, {"अट्ठानवे", 98}, {"निन्यानवे", 99},
    {"निन्यानवें", 99},
}};

// The entries ordered by byte length, so a word is compared only with the
// few spellings of its own length.
template <std::size_t N>
constexpr std::array<Entry, N> byLength(std::array<Entry, N> entries) {
  // std::sort is constexpr in C++20, so the ordering runs at compile time; lengths are counted in
  // UTF-8 bytes, not letters.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.word.size() < b.word.size(); });
  return entries;
}

constexpr std::array<Entry, 124> kLexicon = byLength(kSpellings);

template <std::size_t N>
std::optional<std::int64_t> lookUp(const std::array<Entry, N>& table, std::string_view word) {
  // lower_bound finds the first entry of the word's byte length, and only entries of that same
  // length are compared; if no entry has that length, the loop ends at once.
  const auto first = std::lower_bound(table.begin(), table.end(), word.size(),
                                      [](const Entry& e, std::size_t size) { return e.word.size() < size; });
  for (auto it = first; it != table.end() && it->word.size() == word.size(); ++it) {
    if (it->word == word) return it->value;
  }
  return std::nullopt;
}

// Largest first: the search order of the accumulation.
struct Scale {
  std::array<std::string_view, 2> spellings;
  std::int64_t value;
};

// The second slot holds another spelling, or stays blank for a scale with only one spelling.
constexpr std::array<Scale, 5> kScales{{
    {{"अरब", ""}, 1'000'000'000},
    {{"करोड़", ""}, 10'000'000},
    {{"लाख", ""}, 100'000},
    {{"हज़ार", "हजार"}, 1'000},
    {{"सौ", ""}, 100},
}};

// One past the last level, the answer for a word that is not a scale.
constexpr std::size_t kNoScale = kScales.size();

std::size_t scaleLevel(std::string_view word) {
  // An empty word would otherwise equal a blank second slot and read as a scale.
  if (word.empty()) return kNoScale;
  for (std::size_t level = 0; level < kScales.size(); ++level) {
    for (std::string_view spelling : kScales[level].spellings) {
      if (word == spelling) return level;
    }
  }
  return kNoScale;
}

constexpr std::array<std::string_view, 7> kModifiers{"सवा", "साढ़े", "डेढ़", "ढाई", "पौन", "पौना", "पौने"};

// Each Devanagari digit is three bytes in UTF-8, which is_devanagari_digits relies on.
constexpr std::array<std::string_view, 10> kDigits{"०", "१", "२", "३", "४", "५", "६", "७", "८", "९"};

constexpr std::string_view kTrailingMarks = "!,.:;?";

// The longest run the cardinal pass reads as one number.
constexpr std::size_t kWindow = 15;

// The sum, or nothing when it would leave the 64-bit range (a GCC and Clang builtin).
std::optional<std::int64_t> checkedAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
  return sum;
}

std::optional<std::int64_t> checkedMultiply(std::int64_t a, std::int64_t b) {
  std::int64_t product;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

// The run words[a, b) of a compound number. nextAt[level][k] is the first
// position at or after k holding a word of that scale, so each split finds
// its largest scale at once. Words after the split word continue the loop
// (they hold no larger scale); words before it hold only smaller scales, so
// the recursion is at most five deep whatever the length of the run.
class CompoundReader {
 public:
  explicit CompoundReader(Words words) : words_(words) {
    // Each row has one slot past the end, set to the run's size, which means no such scale
    // remains.
    for (auto& next : nextAt_) next.assign(words.size() + 1, words.size());
    // Filled right to left, so each slot copies the one after it unless its own word has that
    // level.
    for (std::size_t k = words.size(); k-- > 0;) {
      const std::size_t level = scaleLevel(words[k]);
      for (std::size_t l = 0; l < kScales.size(); ++l) nextAt_[l][k] = l == level ? k : nextAt_[l][k + 1];
    }
  }

  std::optional<std::int64_t> read(std::size_t a, std::size_t b) const {
    std::int64_t total = 0;
    while (true) {
      // A single word is either a value below a hundred or a lone scale, so "सौ" alone reads 100.
      if (b - a == 1) {
        std::optional<std::int64_t> single = word_to_value(words_[a]);
        if (!single) single = scale_value(words_[a]);
        if (!single) return std::nullopt;
        return checkedAdd(total, *single);
      }
      // The first level found is the largest scale in [a, b). A run of two or more words with no
      // scale, such as "बीस पाँच", gives nothing.
      std::size_t level = 0;
      while (level < kScales.size() && nextAt_[level][a] >= b) ++level;
      if (level == kScales.size()) return std::nullopt;
      const std::size_t at = nextAt_[level][a];
      std::optional<std::int64_t> multiplier = kScales[level].value;
      // Words before the scale are read as its multiplier; with none, the scale counts once.
      if (at > a) {
        const std::optional<std::int64_t> before = read(a, at);
        if (!before) return std::nullopt;
        multiplier = checkedMultiply(*before, kScales[level].value);
        if (!multiplier) return std::nullopt;
      }
      const std::optional<std::int64_t> sum = checkedAdd(total, *multiplier);
      if (!sum) return std::nullopt;
      total = *sum;
      if (at == b - 1) return total;
      // Worked example: "दो हज़ार तीन सौ पाँच" splits at हज़ार (2 × 1000), then the rest at सौ (3
      // × 100), then adds the lone पाँच, giving 2305.
      a = at + 1;
    }
  }

 private:
  Words words_;
  std::array<std::vector<std::size_t>, kScales.size()> nextAt_;
};

}  // namespace

std::optional<std::int64_t> word_to_value(std::string_view word) { return lookUp(kLexicon, word); }

std::optional<std::int64_t> scale_value(std::string_view word) {
  const std::size_t level = scaleLevel(word);
  if (level == kNoScale) return std::nullopt;
  return kScales[level].value;
}

bool is_hi_number_word(std::string_view word) { return word_to_value(word) || scale_value(word); }

bool is_modifier(std::string_view word) {
  return std::find(kModifiers.begin(), kModifiers.end(), word) != kModifiers.end();
}

bool is_number_word(std::string_view word) { return is_hi_number_word(word) || is_modifier(word); }

bool is_devanagari_digits(std::string_view word) {
  // A length that is not a multiple of three cannot be all Devanagari digits; each three-byte
  // slice must be one of them, so ASCII digits fail.
  if (word.empty() || word.size() % 3 != 0) return false;
  for (std::size_t i = 0; i < word.size(); i += 3) {
    if (std::find(kDigits.begin(), kDigits.end(), word.substr(i, 3)) == kDigits.end()) return false;
  }
  return true;
}

// The smallest scale among the words, or 1 when there is none: "तीन हज़ार पाँच सौ" gives 100.
std::int64_t find_lowest_scale(Words words) {
  std::int64_t lowest = 0;
  for (std::string_view word : words) {
    if (const std::optional<std::int64_t> scale = scale_value(word)) {
      if (lowest == 0 || *scale < lowest) lowest = *scale;
    }
  }
  return lowest == 0 ? 1 : lowest;
}

std::optional<std::int64_t> parse_compound_number(Words words) {
  if (words.empty()) return std::nullopt;
  return CompoundReader(words).read(0, words.size());
}

std::optional<std::int64_t> words_to_number(Words words) {
  if (words.empty()) return std::nullopt;
  const std::string_view first = words.front();
  if (!is_modifier(first)) return parse_compound_number(words);
  // A modifier alone has nothing to modify.
  if (words.size() == 1) return std::nullopt;
  const Words rest = words.subspan(1);
  const std::optional<std::int64_t> n = parse_compound_number(rest);
  if (!n) return std::nullopt;
  const std::int64_t lowest = find_lowest_scale(rest);
  // Integer division applies: "सवा दो" has lowest scale 1 and stays 2, while "सवा सौ" gives 100 +
  // 25 = 125.
  if (first == "सवा") return checkedAdd(*n, lowest / 4);
  // "साढ़े तीन सौ" gives 300 + 50 = 350, and "डेढ़ हज़ार" gives 1000 + 500 = 1500.
  if (first == "साढ़े" || first == "डेढ़") return checkedAdd(*n, lowest / 2);
  // "ढाई सौ" gives 100 + 100 + 50 = 250.
  if (first == "ढाई") return checkedAdd(*n, lowest + lowest / 2);
  const bool scaled = std::any_of(rest.begin(), rest.end(), [](std::string_view w) { return scale_value(w); });
  // The remaining modifiers subtract a quarter of the lowest scale only when a scale is spoken:
  // "पौने दो सौ" gives 175, while "पौने तीन" stays 3.
  return scaled ? *n - lowest / 4 : *n;
}

// Takes a digit from 0 to 9; the table is indexed without a check.
std::string_view to_devanagari_digit(int digit) { return kDigits[static_cast<std::size_t>(digit)]; }

std::string to_devanagari(std::int64_t value) {
  // The magnitude as unsigned, so the most negative value has one too.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::vector<int> digits;
  // A do-while loop, so 0 still writes one digit, "०".
  do {
    digits.push_back(static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  std::string out = value < 0 ? "-" : "";
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) out += to_devanagari_digit(*it);
  return out;
}

// Only ASCII digits change; every other byte, including those of UTF-8 sequences, is copied
// unchanged.
std::string to_devanagari_str(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      out += to_devanagari_digit(c - '0');
    } else {
      out += c;
    }
  }
  return out;
}

std::pair<std::string_view, std::string_view> strip_trailing_punct(std::string_view word) {
  // Only one final mark is split off: "दो," gives ("दो", ","), while "दो?!" keeps "दो?" as its
  // stem.
  if (!word.empty() && kTrailingMarks.find(word.back()) != std::string_view::npos) {
    return {word.substr(0, word.size() - 1), word.substr(word.size() - 1)};
  }
  return {word, {}};
}

namespace {

// True when a number word, or a number already written, stands within two
// words of `at`.
bool amongNumbers(Words words, std::size_t at) {
  // Looks at up to two words on each side of `at`, clipped to the ends of the words.
  const std::size_t from = at >= 2 ? at - 2 : 0;
  for (std::size_t k = from; k < std::min(words.size(), at + 3); ++k) {
    if (k != at && (is_number_word(words[k]) || is_devanagari_digits(words[k]))) return true;
  }
  return false;
}

}  // namespace

std::string process(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  if (words.empty()) return std::string(text);
  // Stems are read as numbers, and each mark is written back after its run, so "पाँच," becomes
  // "५,".
  std::vector<std::string_view> stems;
  std::vector<std::string_view> marks;
  for (std::string_view word : words) {
    const auto [stem, mark] = strip_trailing_punct(word);
    stems.push_back(stem);
    marks.push_back(mark);
  }
  const Words all(stems);
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < words.size()) {
    bool matched = false;
    // A mark ends a number: "एक सौ, दो सौ" is a list of two amounts, not
    // their sum.
    std::size_t limit = i;
    while (limit + 1 < std::min(i + kWindow, words.size()) && marks[limit].empty()) ++limit;
    // Windows run from the widest down, ending at the first word with a mark or at fifteen words.
    // In "एक सौ, दो सौ" the run from 0 stops at "सौ,", giving "१००," before "दो सौ" is read.
    for (std::size_t j = limit + 1; j > i; --j) {
      const Words window = all.subspan(i, j - i);
      if (std::none_of(window.begin(), window.end(), is_number_word)) continue;
      if (window.size() == 1 && is_modifier(window.front())) continue;
      // A lone "एक" is "a" or "together" ("एक साथ", "एक बार") more often than
      // a count: it is one only among other numbers ("एक और दो", digits said
      // one by one); units, money and dates read it in their own passes.
      if (window.size() == 1 && window.front() == "एक" && !amongNumbers(all, i)) continue;
      // A window holding any word that is neither a number word nor a scale gets nothing here, so
      // a shorter window is tried.
      const std::optional<std::int64_t> value = words_to_number(window);
      if (!value) continue;
      pieces.push_back(to_devanagari(*value) + std::string(marks[j - 1]));
      i = j;
      matched = true;
      break;
    }
    if (!matched) {
      // An unread word is kept whole, with its mark.
      pieces.emplace_back(words[i]);
      ++i;
    }
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::cardinal
