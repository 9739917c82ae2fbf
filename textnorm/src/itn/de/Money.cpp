/*
 * Reads spoken German money amounts into a currency symbol and digits. parse lowercases the text,
 * requires at least one space, and runs six stages in a fixed order, taking the first answer. The
 * stages handle scaled amounts, a decimal comma, major and minor units from CURRENCIES, a major
 * word between two numbers, a number with a major word, and minor units alone. A stage that
 * returns nothing lets the next one try, so a failure inside one stage does not end parse.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::itn::de::money {

namespace {

struct Currency {
  std::string_view symbol;
  std::string_view majors[2];
  std::string_view minors[2];
};

// Each currency has two major and two minor words; an empty slot is skipped, and "$" and "€" share
// "cent" and "cents".
constexpr Currency CURRENCIES[] = {
    {"$", {"dollar", "dollars"}, {"cent", "cents"}},
    {"€", {"euro", "euros"}, {"cent", "cents"}},
    {"£", {"pfund", ""}, {"pence", "penny"}},
};

struct Major {
  std::string_view word;
  std::string_view symbol;
};

constexpr Major MAJORS[] = {
    {"dollar", "$"}, {"dollars", "$"}, {"euro", "€"}, {"euros", "€"}, {"pfund", "£"},
};

constexpr std::string_view SCALES[] = {"millionen", "million", "milliarden", "milliarde", "billionen", "billion"};

std::optional<Value> number(std::string_view words) { return cardinal::words_to_number(unicode::trim(words)); }

// Major and minor amounts written with a decimal comma. A minor amount of
// 100 or more has no place after the comma ("€5,150" would be another
// value), so it gives nothing.
std::optional<std::string> withMinor(std::string_view symbol, std::optional<Value> major,
                                     std::optional<Value> minor) {
  if (!major || !minor || *minor > 99) return std::nullopt;
  return std::string(symbol) + int128::toDecimal(*major) + "," + twoDigits(*minor);
}

// The text must end with a major word preceded by a scale word; "zwei komma fünf millionen euro"
// gives "€2,5 millionen" when takesScaleWord accepts 2. A major ending without a scale returns
// nothing from this stage.
std::optional<std::string> withScale(std::string_view text) {
  for (const Major& m : MAJORS) {
    if (!text.ends_with(m.word)) continue;
    const std::string_view amount = trimmedBefore(text, m.word);
    for (std::string_view scale : SCALES) {
      if (!amount.ends_with(scale)) continue;
      const std::string_view num = trimmedBefore(amount, scale);
      const std::size_t comma = num.find("komma");
      if (comma != std::string_view::npos) {
        const std::optional<Value> whole = number(num.substr(0, comma));
        const std::optional<std::string> digits = parse_decimal_digits(unicode::trim(num.substr(comma + 5)));
        if (!whole || !digits || !takesScaleWord(*whole)) return std::nullopt;
        return std::string(m.symbol) + int128::toDecimal(*whole) + "," + *digits + " " + std::string(scale);
      }
      const std::optional<Value> value = number(num);
      if (!value || !takesScaleWord(*value)) return std::nullopt;
      return std::string(m.symbol) + int128::toDecimal(*value) + " " + std::string(scale);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> withDecimalComma(std::string_view text) {
  // The digits after "komma" are copied as said, so "fünf komma fünf euro" gives "€5,5"; the first
  // major word the text ends with decides.
  if (text.find("komma") == std::string_view::npos) return std::nullopt;
  for (const Major& m : MAJORS) {
    if (!text.ends_with(m.word)) continue;
    const std::string_view amount = trimmedBefore(text, m.word);
    const std::size_t comma = amount.find("komma");
    if (comma == std::string_view::npos) return std::nullopt;
    const std::optional<Value> whole = number(amount.substr(0, comma));
    const std::optional<std::string> digits = parse_decimal_digits(unicode::trim(amount.substr(comma + 5)));
    if (!whole || !digits) return std::nullopt;
    return std::string(m.symbol) + int128::toDecimal(*whole) + "," + *digits;
  }
  return std::nullopt;
}

std::optional<std::string_view> endingMajor(const Currency& currency, std::string_view text) {
  for (std::string_view major : currency.majors) {
    // The empty check matters: an empty view ends every text, so the unused second "pfund" slot
    // would match anything.
    if (!major.empty() && text.ends_with(major)) return major;
  }
  return std::nullopt;
}

// The outcome of one minor-unit word: an answer, a failed stage, or the next
// word to try.
enum class Next { answer, fail, nextWord };

Next majorAndMinor(const Currency& currency, std::string_view minorWord, std::string_view text,
                   std::optional<std::string>& answer) {
  // rest is the text before the minor word. With " und ", its last occurrence splits major from
  // minor; without it, the major word inside rest does.
  const std::string_view rest = trimmedBefore(text, minorWord);
  const std::size_t und = rest.rfind(" und ");
  if (und != std::string_view::npos) {
    const std::string_view left = unicode::trim(rest.substr(0, und));
    const std::optional<Value> minor = number(rest.substr(und + 5));
    if (!minor) return Next::fail;
    const std::optional<std::string_view> major = endingMajor(currency, left);
    if (*minor >= 100) {
      if (!major) return Next::nextWord;
      const std::optional<Value> majorValue = number(trimmedBefore(left, *major));
      if (!majorValue) return Next::fail;
      // The amount keeps its value in words: "$5 und 150 cent".
      answer = std::string(currency.symbol) + int128::toDecimal(*majorValue) + " und " +
               int128::toDecimal(*minor) + " " + std::string(minorWord);
      return Next::answer;
    }
    if (major) {
      answer = withMinor(currency.symbol, number(trimmedBefore(left, *major)), minor);
      return answer ? Next::answer : Next::fail;
    }
  }
  // Without " und ", the major word followed by a space marks the split, so "fünf euro fünfzig
  // cent" gives major 5 and minor 50.
  for (std::string_view major : currency.majors) {
    if (major.empty()) continue;
    const std::size_t at = rest.find(std::string(major) + " ");
    if (at == std::string_view::npos) continue;
    answer = withMinor(currency.symbol, number(rest.substr(0, at)), number(rest.substr(at + major.size() + 1)));
    return answer ? Next::answer : Next::fail;
  }
  // For "fünf euro und zehn cent", "$" is tried first with "cent". It finds neither a dollar word
  // at the end of "fünf euro" nor "dollar " inside rest, so it lands here, and "€" then answers.
  return Next::nextWord;
}

std::optional<std::string> majorAndMinorUnits(std::string_view text) {
  // Currencies are tried in table order, so "$" sees a shared "cent" before "€" does.
  for (const Currency& currency : CURRENCIES) {
    for (std::string_view minorWord : currency.minors) {
      if (!text.ends_with(minorWord)) continue;
      std::optional<std::string> answer;
      switch (majorAndMinor(currency, minorWord, text, answer)) {
        case Next::answer: return answer;
        case Next::fail: return std::nullopt;
        case Next::nextWord: break;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> majorInside(std::string_view text) {
  for (const Major& m : MAJORS) {
    // The major word must sit between spaces, with numbers on both sides and no minor word: "fünf
    // euro fünfzig" gives withMinor of 5 and 50. The first major word found decides.
    const std::size_t at = text.find(" " + std::string(m.word) + " ");
    if (at == std::string_view::npos) continue;
    return withMinor(m.symbol, number(text.substr(0, at)), number(text.substr(at + m.word.size() + 2)));
  }
  return std::nullopt;
}

}  // namespace

// Reads a run of single digit words into their digits; any other word, or no word at all, gives
// nothing.
std::optional<std::string> parse_decimal_digits(std::string_view text) {
  static constexpr std::pair<std::string_view, char> DIGITS[] = {
      {"null", '0'}, {"eins", '1'}, {"ein", '1'}, {"zwei", '2'}, {"drei", '3'}, {"vier", '4'},
      {"fünf", '5'}, {"sechs", '6'}, {"sieben", '7'}, {"acht", '8'}, {"neun", '9'},
  };
  std::string digits;
  for (std::string_view word : unicode::splitWhiteSpace(text)) {
    bool found = false;
    for (const auto& [spoken, d] : DIGITS) {
      if (word == spoken) {
        digits += d;
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  if (digits.empty()) return std::nullopt;
  return digits;
}

std::optional<std::string> parse_simple_money(std::string_view text) {
  for (const Major& m : MAJORS) {
    if (!text.ends_with(m.word)) continue;
    const std::string_view amount = trimmedBefore(text, m.word);
    // A bare major word is skipped, but an amount that is no number ends the stage.
    if (amount.empty()) continue;
    const std::optional<Value> value = number(amount);
    if (!value) return std::nullopt;
    return std::string(m.symbol) + int128::toDecimal(*value);
  }
  return std::nullopt;
}

std::optional<std::string> parse_cents_only(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> MINORS[] = {
      {"cent", "€"}, {"cents", "€"}, {"pence", "£"}, {"penny", "£"}};
  for (const auto& [word, symbol] : MINORS) {
    if (!text.ends_with(word)) continue;
    const std::string_view amount = trimmedBefore(text, word);
    if (amount.empty()) continue;
    const std::optional<Value> value = number(amount);
    if (!value) return std::nullopt;
    // From 100 on, the amount stays in words with its minor word ("150 cent"). Below that, "cent"
    // always reads as euro and "pence" and "penny" as pound, giving the symbol, "0," and twoDigits
    // of the count.
    if (*value >= 100) return int128::toDecimal(*value) + " " + std::string(word);
    return std::string(symbol) + "0," + twoDigits(*value);
  }
  return std::nullopt;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  if (lower.find(' ') == std::string::npos) return std::nullopt;
  using Stage = std::optional<std::string> (*)(std::string_view);
  static constexpr Stage STAGES[] = {withScale,   withDecimalComma,   majorAndMinorUnits,
                                     majorInside, parse_simple_money, parse_cents_only};
  for (Stage stage : STAGES) {
    if (std::optional<std::string> answer = stage(lower)) return answer;
  }
  return std::nullopt;
}

}  // namespace textnorm::itn::de::money
