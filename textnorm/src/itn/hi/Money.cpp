#include "textnorm/src/itn/hi/Amount.h"
#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <vector>

namespace textnorm::itn::hi::money {

namespace {

struct Currency {
  std::string_view symbol;
  std::vector<std::vector<std::string_view>> names;  // each name word by word
};

// Searched in this order; a name of several words matches word by word.
const std::vector<Currency>& CURRENCIES() {
  static const std::vector<Currency> table = [] {
    const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> rows{
        {"دج", {"अल्जीरियाई दिनार"}},
        {"br", {"बेलारूसी रूबल"}},
        {"元", {"चीनी युआन"}},
        {"֏", {"आर्मेनियाई ड्राम"}},
        {"ƒ", {"अरूबान फ्लोरिन"}},
        {"tt$", {"त्रिनिदाद और टोबैगो डॉलर"}},
        {"₺", {"तुर्की लिरा"}},
        {"ush", {"युगांडा शिलिंग"}},
        {"₴", {"यूक्रेनी ग्रिव्ना"}},
        {"bs.", {"वेनेजुएलन बोलिवार"}},
        {"cyp", {"साइप्रस पाउंड"}},
        {".د.ب", {"बहरीन दिरहम"}},
        {"₼", {"अजरबैजानी मनात"}},
        {"fbu", {"बुरुंडी फ्रैंक"}},
        {"ci$", {"कैमन आइलैंड्स डॉलर"}},
        {"l", {"लिलांगेनी"}},
        {"₿", {"बिटकॉइन"}},
        {"₩", {"वॉन"}},
        {"₺", {"लीरा"}},
        {"€", {"यूरो"}},
        {"$", {"डॉलर"}},
        {"₹", {"रुपये", "रुपए", "रुपिया", "रुपेया"}},
        {"p", {"पैसे", "पैसा"}},
    };
    std::vector<Currency> currencies;
    for (const auto& [symbol, names] : rows) {
      Currency currency{symbol, {}};
      for (std::string_view name : names) currency.names.push_back(edit::splitAt(name, ' '));
      currencies.push_back(std::move(currency));
    }
    return currencies;
  }();
  return table;
}

constexpr std::string_view kRupee = "₹";

// A currency name at most this many words after the amount's first word.
constexpr std::size_t kLongestAmount = 19;

bool namedAt(Words words, std::size_t p, const std::vector<std::string_view>& name) {
  if (p + name.size() > words.size()) return false;
  return std::equal(name.begin(), name.end(), words.begin() + static_cast<std::ptrdiff_t>(p));
}

bool isPaiseWord(std::string_view word) { return word == "पैसे" || word == "पैसा"; }

struct NameMatch {
  const Currency* currency;
  std::size_t position;
  std::size_t length;
};

std::optional<NameMatch> firstName(Words words, std::size_t s) {
  const std::size_t limit = std::min(s + kLongestAmount + 1, words.size());
  for (std::size_t p = s + 1; p < limit; ++p) {
    for (const Currency& currency : CURRENCIES()) {
      for (const auto& name : currency.names) {
        if (namedAt(words, p, name)) return NameMatch{&currency, p, name.size()};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<std::string, std::size_t>> try_parse_paise(Words words, std::size_t start) {
  std::size_t end = start;
  while (end < words.size() && (cardinal::is_number_word(words[end]) || words[end] == "दशमलव")) ++end;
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
      if (!paise && next < words.size() && words[next] == "और") {
        paise = try_parse_paise(words, next + 1);
        joiner = 1;
      }
      // Paise of 100 or more are no two decimal places; they stay words
      // for an amount of their own.
      if (paise && paise->first.size() <= 2 * cardinal::to_devanagari_digit(0).size()) {
        const std::string padded = paise->first.size() == cardinal::to_devanagari_digit(0).size()
                                       ? std::string(cardinal::to_devanagari_digit(0)) + paise->first
                                       : paise->first;
        written += "." + padded;
        next += joiner + paise->second;
      }
    }
    pieces.push_back(std::move(written));
    s = next;
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::money
