#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/SentenceContext.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <span>

namespace textnorm::tn::en::telephone {

namespace {

bool isSeparator(char c) { return c == ' ' || c == '(' || c == ')' || c == '-' || c == '.'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool allOf(std::string_view text, bool (*test)(char)) {
  for (char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

// A multiple of 10 or 25, as counts are far more often than service
// numbers ("Call 100 people").
bool isRound(std::string_view digits) {
  const std::optional<std::int64_t> value = parse_integer(digits);
  return value && (*value % 10 == 0 || *value % 25 == 0);
}

// Digit groups and capital words joined by hyphens: "1-800-FLOWERS".
std::optional<std::string> vanity(std::string_view t) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = t.find('-', start);
    parts.push_back(t.substr(start, at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  if (parts.size() < 3) return std::nullopt;
  for (char c : t) {
    if (c >= 'a' && c <= 'z') return std::nullopt;
  }
  bool digits = false;
  bool letters = false;
  for (std::string_view part : parts) {
    if (part.empty()) return std::nullopt;
    if (allOf(part, isDigit)) {
      digits = true;
    } else if (allOf(part, isLetter)) {
      letters = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits || !letters) return std::nullopt;
  std::string out;
  std::string_view joiner;
  for (std::string_view part : parts) {
    out += joiner;
    if (allOf(part, isDigit)) {
      const std::optional<std::int64_t> value = parse_integer(part);
      if (!value) return std::nullopt;
      out += number_to_words(*value);
      joiner = ", ";
    } else {
      out += part;
      joiner = " ";
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) {
  std::vector<std::string> groups;
  std::string current;
  for (char c : text) {
    if (isDigit(c)) {
      current += c;
    } else if (isSeparator(c) && !current.empty()) {
      groups.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) groups.push_back(std::move(current));
  return groups;
}

std::string spell_digit_group(std::string_view group) { return spell_digits(group); }

bool needs_a_cue(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.starts_with('+')) return false;
  // An area code: three digits in brackets ("(555) 123-4567").
  const std::size_t open = t.find('(');
  if (open != std::string_view::npos && t.size() > open + 4 && t[open + 4] == ')' &&
      allOf(t.substr(open + 1, 3), isDigit)) {
    return false;
  }
  // Three groups or more joined by dashes or points ("555-123-4567").
  return split_phone_groups(t).size() < 3 || t.find(' ') != std::string_view::npos;
}

namespace {

// The words that ask for a telephone number right after them ("Call
// 555-1234", "dial 911", "Tel 800-1000"), and those that ask for one only
// with "at" or "on" ("reach us at", "contact the office on").
constexpr std::string_view kCallingWords[]{"call", "dial", "phone", "ring", "text", "fax", "tel", "telephone"};
constexpr std::string_view kReachingWords[]{"reach", "contact"};
// Words that name a telephone number before "is", "was", a colon or a comma ("My
// number is", "Phone:").
constexpr std::string_view kNumberNouns[]{"number", "phone", "tel", "telephone", "fax", "mobile", "cell",
                                         "hotline", "helpline"};
// Words that may stand between a calling word and the number ("call us
// now on", "call the office at").
constexpr std::string_view kBetweenCallAndNumber[]{"me", "us", "him", "her", "them", "you", "now", "today",
                                                   "toll-free", "free", "the", "our", "my", "your", "office",
                                                   "hotline", "helpline", "desk", "number"};
// How many of those may stand there.
constexpr std::size_t kMostBetween = 3;

// Whether marks that a telephone number never has make `t` some other
// number: one point between digits is a decimal's ("3.1415927",
// "0.000000005") unless it parts three digits from four ("555.1234"; or
// points part three groups, "555.123.4567"), and brackets hold only an area
// code of three digits ("(555) 123-4567"), not a span of years
// ("(1955-2011)").
bool isOtherNumber(std::string_view t) {
  const std::size_t point = t.find('.');
  if (point != std::string_view::npos && t.find('.', point + 1) == std::string_view::npos &&
      allOf(t.substr(0, point), isDigit) && allOf(t.substr(point + 1), isDigit) &&
      !(point == 3 && t.size() == 8)) {
    return true;
  }
  for (std::size_t open = t.find('('); open != std::string_view::npos; open = t.find('(', open + 1)) {
    if (t.size() < open + 5 || !allOf(t.substr(open + 1, 3), isDigit) || t[open + 4] != ')') return true;
  }
  return std::count(t.begin(), t.end(), '(') != std::count(t.begin(), t.end(), ')');
}

// A telephone number in its written groups, or a vanity number.
std::optional<std::string> readNumber(std::string_view t) {
  if (t.find('-') != std::string_view::npos) {
    if (std::optional<std::string> answer = vanity(t)) return answer;
  }
  if (isOtherNumber(t)) return std::nullopt;
  std::size_t digitCount = 0;
  bool separator = false;
  for (char c : t) {
    if (isDigit(c)) {
      ++digitCount;
    } else if (isSeparator(c)) {
      separator = true;
    } else if (c != '+') {
      return std::nullopt;
    }
  }
  if (digitCount < 7 || !separator) return std::nullopt;
  const bool international = t.front() == '+';
  std::string_view rest = t;
  if (international) {
    rest.remove_prefix(1);
    const std::string_view trimmed = unicode::trim(rest);
    rest = rest.substr(static_cast<std::size_t>(trimmed.data() - rest.data()));
  }
  const std::vector<std::string> groups = split_phone_groups(rest);
  if (groups.empty()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0) out += ", ";
    if (i == 0 && international) out += "plus ";
    out += spell_digit_group(groups[i]);
  }
  return out;
}

}  // namespace

std::vector<std::string_view> calling_words() { return {std::begin(kCallingWords), std::end(kCallingWords)}; }
std::vector<std::string_view> reaching_words() { return {std::begin(kReachingWords), std::end(kReachingWords)}; }
std::vector<std::string_view> words_between_call_and_number() {
  return {std::begin(kBetweenCallAndNumber), std::end(kBetweenCallAndNumber)};
}
std::vector<std::string_view> number_nouns() { return {std::begin(kNumberNouns), std::end(kNumberNouns)}; }
std::size_t most_words_between_call_and_number() { return kMostBetween; }

Cue cue_before(std::span<const std::string_view> preceding) {
  if (preceding.empty()) return Cue::none;
  std::size_t end = preceding.size();
  const std::string_view last = preceding[end - 1];
  // "My number is 555-1234", "Phone: 800-1000".
  if ((last == ":" || last == "," || edit::isListedInAnyCase(std::array<std::string_view, 2>{"is", "was"}, last)) && end >= 2 &&
      edit::isListedInAnyCase(kNumberNouns, preceding[end - 2])) {
    return Cue::naming;
  }
  // "You have reached 555-0129": the greeting of a line one has called. A
  // lone "reached" is no cue ("Sales reached 500-1000 units").
  if (end >= 3 && edit::isListedInAnyCase(std::array<std::string_view, 1>{"reached"}, last)) {
    const std::string_view have = preceding[end - 2];
    const std::string_view you = preceding[end - 3];
    const bool written = edit::isListedInAnyCase(std::array<std::string_view, 1>{"have"}, have) &&
                         edit::isListedInAnyCase(std::array<std::string_view, 1>{"you"}, you);
    const bool contracted = have == "ve" && you == "'" && end >= 4 &&
                            edit::isListedInAnyCase(std::array<std::string_view, 1>{"you"}, preceding[end - 4]);
    if (written || contracted) return Cue::naming;
  }
  const bool atOrOn = edit::isListedInAnyCase(std::array<std::string_view, 2>{"at", "on"}, last);
  if (atOrOn) --end;
  for (std::size_t between = 0; end > 0; ++between, --end) {
    const std::string_view word = preceding[end - 1];
    if (edit::isListedInAnyCase(kCallingWords, word) || (atOrOn && edit::isListedInAnyCase(kReachingWords, word))) {
      return Cue::calling;
    }
    if (between == kMostBetween || !edit::isListedInAnyCase(kBetweenCallAndNumber, word)) return Cue::none;
  }
  return Cue::none;
}

std::optional<std::string> parse_cued(std::string_view text, Cue cue) {
  if (cue == Cue::none) return std::nullopt;
  const std::string_view t = unicode::trim(text);
  // A service number of three digits, said digit by digit ("Dial 911");
  // a round one is a count ("Call 100 people").
  if (cue == Cue::calling && t.size() == 3 && allOf(t, isDigit) && (t.front() == '0' || !isRound(t))) {
    return spell_digits(t);
  }
  return readNumber(t);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.empty()) return std::nullopt;
  if (t.find('-') != std::string_view::npos) {
    if (std::optional<std::string> answer = vanity(t)) return answer;
  }
  if (needs_a_cue(t)) return std::nullopt;
  return readNumber(t);
}

}  // namespace textnorm::tn::en::telephone
