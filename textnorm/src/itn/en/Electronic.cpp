#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/Utf8.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>

namespace textnorm::itn::en::electronic {

namespace {

struct Prefix {
  std::string_view spoken;
  std::string_view written;
};

// Tested in this order on the lower-case text.
constexpr std::array<Prefix, 7> kPrefixes{{
    {"h t t p s colon slash slash ", "https://"},
    {"h t t p colon slash slash ", "http://"},
    {"https colon slash slash ", "https://"},
    {"http colon slash slash ", "http://"},
    {"w w w dot ", "www."},
    {"w w w. ", "www."},
    {"w w w . ", "www."},
}};

// Words that end an address spoken inside a sentence ("... dot com is mine").
constexpr std::array<std::string_view, 39> kStopWords{
    "or",   "an",   "is",   "in",   "on",   "at",   "to",    "of",    "by",    "as",    "it",    "be",   "do",
    "and",  "the",  "for",  "but",  "not",  "are",  "was",   "has",   "had",   "did",   "may",   "can",  "with",
    "from", "this", "that", "were", "been", "have", "does",  "will",  "would", "could", "might", "shall", "should",
};

constexpr std::array<std::string_view, 10> kDigitWords{"zero", "one", "two",   "three", "four",
                                                       "five", "six", "seven", "eight", "nine"};

std::optional<char> digitOf(std::string_view lower) {
  if (lower == "oh") return '0';
  for (std::size_t d = 0; d < kDigitWords.size(); ++d) {
    if (lower == kDigitWords[d]) return static_cast<char>('0' + d);
  }
  return std::nullopt;
}

std::size_t characterCount(std::string_view word) { return unicode::toCodePoints(word).size(); }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool allAsciiLetters(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), isAsciiLetter);
}

bool isStopWord(std::string_view lower) {
  return std::find(kStopWords.begin(), kStopWords.end(), lower) != kStopWords.end();
}

std::optional<std::string_view> domainSeparator(std::string_view lower) {
  if (lower == "dot") return ".";
  if (lower == "dash" || lower == "hyphen") return "-";
  if (lower == "slash") return "/";
  if (lower == "colon") return ":";
  return std::nullopt;
}

// The spelled address before "at", joined without blanks; a blank only
// follows a word that itself holds a full stop ("mr.smith 1").
std::string writtenLocalPart(std::string_view local) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(local);
  std::string out;
  bool afterFullStop = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const std::string lower = unicode::toLowerFull(word);
    if (i == 0 && lower == "dot") {
      out.append(word).append(" ");
      afterFullStop = false;
    } else if (const std::optional<char> digit = lower == "o" ? '0' : digitOf(lower)) {
      if (afterFullStop) out += ' ';
      out += *digit;
      afterFullStop = false;
    } else if (lower == "dot" || lower == "dash" || lower == "hyphen" || lower == "underscore") {
      out += lower == "dot" ? '.' : lower == "underscore" ? '_' : '-';
      afterFullStop = false;
    } else {
      if (afterFullStop) out += ' ';
      out.append(word);
      afterFullStop = characterCount(word) > 1 && word.find('.') != std::string_view::npos;
    }
  }
  return out;
}

bool isLocalSeparator(std::string_view lower) {
  return lower == "dot" || lower == "dash" || lower == "hyphen" || lower == "underscore";
}

// A word that spells one character of an address: a letter, or a digit word.
bool isSpelled(std::string_view lower) {
  return characterCount(lower) == 1 || lower == "o" || digitOf(lower).has_value();
}

// Where the spelled address ends the words before " at ": the last word,
// with the words that separator words join to it ("john dot smith"), a run of
// spelled characters ("j o h n") and digits after a name ("smith two").
std::size_t localPartStart(std::span<const std::string_view> words) {
  std::size_t start = words.size() - 1;
  while (start > 0) {
    const std::string here = unicode::toLowerFull(words[start]);
    const std::string before = unicode::toLowerFull(words[start - 1]);
    if (start >= 2 && isLocalSeparator(before) && !isLocalSeparator(unicode::toLowerFull(words[start - 2]))) {
      start -= 2;
    } else if ((isSpelled(here) && isSpelled(before)) || (digitOf(here) && !isStopWord(before))) {
      start -= 1;
    } else {
      break;
    }
  }
  return start;
}

struct Domain {
  std::string written;  // the address
  std::string rest;     // the words after it, as spoken
};

Domain writtenDomain(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  Domain out;
  const auto endWith = [&](std::size_t from) {
    out.rest = edit::join(std::span(words).subspan(from), " ");
    return out;
  };
  for (std::size_t i = 0; i < words.size();) {
    const std::string_view word = words[i];
    const std::string lower = unicode::toLowerFull(word);
    const std::size_t length = characterCount(word);
    if (length >= 2 && isStopWord(lower)) return endWith(i);
    if (const std::optional<std::string_view> separator = domainSeparator(lower)) {
      out.written += *separator;
      ++i;
    } else if (length == 1 && (isAsciiLetter(word[0]) || (word[0] >= '0' && word[0] <= '9'))) {
      // A spelled letter joins a whole word after it: "e mail" is "email".
      const bool merges = isAsciiLetter(word[0]) && i + 1 < words.size() && words[i + 1].size() >= 2 &&
                          allAsciiLetters(words[i + 1]) &&
                          !domainSeparator(edit::asciiLower(words[i + 1])).has_value();
      if (merges) {
        out.written += edit::asciiLower(word);
        out.written.append(words[i + 1]);
        i += 2;
      } else {
        out.written.append(word);
        ++i;
      }
    } else if (const std::optional<char> digit = digitOf(lower)) {
      out.written += *digit;
      ++i;
    } else if (length >= 2 && allAsciiLetters(word)) {
      out.written.append(word);
      ++i;
    } else {
      return endWith(i);
    }
  }
  return out;
}

std::string joined(const Domain& domain) {
  if (domain.rest.empty()) return domain.written;
  if (domain.written.empty()) return domain.rest;
  return domain.written + " " + domain.rest;
}

struct Email {
  std::string before;   // the words before the spelled address, as spoken
  std::string address;  // "<local>@<domain>" and the words after it
};

// The e-mail address after the first " at " that a written domain follows.
std::optional<Email> email(std::string_view s, const unicode::LowerCased& lowered) {
  const std::string_view l = lowered.text();
  // Only an " at " with a " dot " after it can start an address; the last
  // " dot " tells, without reading the rest of the text again for each.
  const std::size_t lastDot = l.rfind(" dot ");
  if (lastDot == std::string_view::npos) return std::nullopt;
  for (std::size_t at = l.find(" at "); at != std::string_view::npos && at + 4 <= lastDot;
       at = l.find(" at ", at + 1)) {
    const Domain domain = writtenDomain(s.substr(lowered.source(at + 4)));
    if (domain.written.find('.') == std::string::npos) continue;
    const std::string_view before = s.substr(0, lowered.source(at));
    const std::vector<std::string_view> words = unicode::splitWhiteSpace(before);
    const std::size_t start = localPartStart(words);
    const std::size_t localFrom = static_cast<std::size_t>(words[start].data() - before.data());
    return Email{std::string(unicode::trim(before.substr(0, localFrom))),
                 writtenLocalPart(before.substr(localFrom)) + "@" + joined(domain)};
  }
  return std::nullopt;
}

std::optional<std::string> parseWith(std::string_view text, bool wordsBefore) {
  const std::string_view s = unicode::trim(text);
  const unicode::LowerCased lowered(s);
  const std::string_view l = lowered.text();
  if (std::optional<Email> address = email(s, lowered)) {
    if (address->before.empty()) return std::move(address->address);
    if (!wordsBefore) return std::nullopt;
    return address->before + " " + address->address;
  }
  for (const Prefix& prefix : kPrefixes) {
    if (l.starts_with(prefix.spoken)) {
      return std::string(prefix.written) + parse_domain_part_with_case(s.substr(lowered.source(prefix.spoken.size())));
    }
  }
  if (l.find(" dot ") != std::string_view::npos) {
    std::string domain = parse_domain_part_with_case(s);
    if (domain.find('.') != std::string::npos) return domain;
  }
  return std::nullopt;
}

}  // namespace

std::string parse_domain_part_with_case(std::string_view text) { return joined(writtenDomain(text)); }

std::optional<std::string> parse(std::string_view text) { return parseWith(text, true); }

std::optional<std::string> parse_address_first(std::string_view text) { return parseWith(text, false); }

}  // namespace textnorm::itn::en::electronic
