/*
 * Rewrites an amount followed by a currency name as the currency symbol followed by the amount.
 * For rupees, it also joins a following paise amount, optionally after "और", as two decimal
 * places. At each word, firstName finds the nearest currency name ahead and spokenAmount reads the
 * words between. When either fails, the word is copied and the scan moves on by one word.
 */
#include "textnorm/src/itn/hi/Amount.h"
#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace textnorm::itn::hi::money {

namespace {

// A name of one or more words, compared word by word.
struct Name {
  // Only the first count entries are compared.
  std::array<std::string_view, 4> words;
  std::size_t count;
};

struct Currency {
  std::string_view symbol;
  // Only the first count names are searched, in order.
  std::array<Name, 4> names;
  std::size_t count;
};

// Searched in this order.
constexpr std::array<Currency, 23> kCurrencies{{
    {"دج", {{{{"अल्जीरियाई", "दिनार"}, 2}}}, 1},
    {"br", {{{{"बेलारूसी", "रूबल"}, 2}}}, 1},
    {"元", {{{{"चीनी", "युआन"}, 2}}}, 1},
    {"֏", {{{{"आर्मेनियाई", "ड्राम"}, 2}}}, 1},
    {"ƒ", {{{{"अरूबान", "फ्लोरिन"}, 2}}}, 1},
    {"tt$", {{{{"त्रिनिदाद", "और", "टोबैगो", "डॉलर"}, 4}}}, 1},
    {"₺", {{{{"तुर्की", "लिरा"}, 2}}}, 1},
    {"ush", {{{{"युगांडा", "शिलिंग"}, 2}}}, 1},
    {"₴", {{{{"यूक्रेनी", "ग्रिव्ना"}, 2}}}, 1},
    {"bs.", {{{{"वेनेजुएलन", "बोलिवार"}, 2}}}, 1},
    {"cyp", {{{{"साइप्रस", "पाउंड"}, 2}}}, 1},
    {".د.ب", {{{{"बहरीन", "दिरहम"}, 2}}}, 1},
    {"₼", {{{{"अजरबैजानी", "मनात"}, 2}}}, 1},
    {"fbu", {{{{"बुरुंडी", "फ्रैंक"}, 2}}}, 1},
    {"ci$", {{{{"कैमन", "आइलैंड्स", "डॉलर"}, 3}}}, 1},
    {"l", {{{{"लिलांगेनी"}, 1}}}, 1},
    {"₿", {{{{"बिटकॉइन"}, 1}}}, 1},
    {"₩", {{{{"वॉन"}, 1}}}, 1},
    {"₺", {{{{"लीरा"}, 1}}}, 1},
    {"€", {{{{"यूरो"}, 1}}}, 1},
    {"$", {{{{"डॉलर"}, 1}}}, 1},
    {"₹", {{{{"रुपये"}, 1}, {{"रुपए"}, 1}, {{"रुपिया"}, 1}, {{"रुपेया"}, 1}}}, 4},
    {"p", {{{{"पैसे"}, 1}, {{"पैसा"}, 1}}}, 2},
}};

// Only amounts with this symbol take paise.
constexpr std::string_view kRupee = "₹";

// A currency name at most this many words after the amount's first word.
constexpr std::size_t kLongestAmount = 19;

bool namedAt(Words words, std::size_t p, const Name& name) {
  if (p + name.count > words.size()) return false;
  return std::equal(name.words.begin(), name.words.begin() + static_cast<std::ptrdiff_t>(name.count),
                    words.begin() + static_cast<std::ptrdiff_t>(p));
}

bool isPaiseWord(std::string_view word) { return word == "पैसे" || word == "पैसा"; }

// position is the name's first word and length is its word count.
struct NameMatch {
  const Currency* currency;
  std::size_t position;
  std::size_t length;
};

// Positions s+1 to s+19 are tried nearest first, and at each one the currencies are tried in table
// order, so the amount holds 1 to 19 words.
std::optional<NameMatch> firstName(Words words, std::size_t s) {
  const std::size_t limit = std::min(s + kLongestAmount + 1, words.size());
  for (std::size_t p = s + 1; p < limit; ++p) {
    for (const Currency& currency : kCurrencies) {
      for (std::size_t n = 0; n < currency.count; ++n) {
        if (namedAt(words, p, currency.names[n])) return NameMatch{&currency, p, currency.names[n].count};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<std::string, std::size_t>> try_parse_paise(Words words, std::size_t start) {
  // The point word is allowed inside the run and is passed to words_to_number with the rest.
  std::size_t end = start;
  while (end < words.size() && (cardinal::is_number_word(words[end]) || words[end] == "दशमलव")) ++end;
  // There must be at least one word and a paise word right after the run. The count returned
  // includes that paise word.
  if (end == start || end == words.size() || !isPaiseWord(words[end])) return std::nullopt;
  const std::optional<std::int64_t> value = cardinal::words_to_number(words.subspan(start, end - start));
  if (!value) return std::nullopt;
  return std::pair{cardinal::to_devanagari(*value), end - start + 1};
}

std::string process(std::string_view text) {
  const std::vector<std::string_view> list = unicode::splitWhiteSpace(text);
  if (list.empty()) return std::string(text);
  const Words words(list);
  std::vector<std::string> pieces;
  std::size_t s = 0;
  while (s < words.size()) {
    const std::optional<NameMatch> match = firstName(words, s);
    // Without a name, spokenAmount is not called, and the word is copied.
    const std::optional<std::string> amount =
        match ? spokenAmount(words.subspan(s, match->position - s)) : std::nullopt;
    if (!amount) {
      pieces.emplace_back(words[s]);
      ++s;
      continue;
    }
    std::size_t next = match->position + match->length;
    std::string written = std::string(match->currency->symbol) + *amount;
    // Paise join a whole rupee amount only: "₹२.५.५०" would be no amount.
    if (match->currency->symbol == kRupee && amount->find('.') == std::string::npos) {
      std::optional<std::pair<std::string, std::size_t>> paise = try_parse_paise(words, next);
      std::size_t joiner = 0;
      // An और between the rupee name and the paise is taken along with them.
      if (!paise && next < words.size() && words[next] == "और") {
        paise = try_parse_paise(words, next + 1);
        joiner = 1;
      }
      // Paise of 100 or more are no two decimal places; they stay words
      // for an amount of their own.
      if (paise && paise->first.size() <= 2 * cardinal::to_devanagari_digit(0).size()) {
        // A single digit is padded, so paise reading 5 write .०५.
        const std::string padded = paise->first.size() == cardinal::to_devanagari_digit(0).size()
                                       ? std::string(cardinal::to_devanagari_digit(0)) + paise->first
                                       : paise->first;
        written += "." + padded;
        next += joiner + paise->second;
      }
    }
    pieces.push_back(std::move(written));
    // s jumps past the name and any paise taken.
    s = next;
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::money
