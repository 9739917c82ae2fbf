#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <unordered_set>
#include <vector>

namespace textnorm::tn::en::electronic {

using edit::asciiLower;
using edit::asciiUpper;
using edit::splitAt;

namespace {

using WordSet = std::unordered_set<std::string_view>;

// Each set is built on first use; a function-local static is initialised
// exactly once even when several threads arrive together.
const WordSet& PROTOCOL_UPPER() {
  static const WordSet set{"http", "https", "www", "ftp"};
  return set;
}

const WordSet& GTLD() {
  static const WordSet set{"com", "org", "net", "edu", "gov", "mil", "int", "info", "biz", "io"};
  return set;
}

const WordSet& CCTLD() {
  static const WordSet set{"de", "fr", "it", "sm", "uk", "us", "ca", "au", "jp", "cn", "ru", "es",
                           "nl", "se", "no", "fi", "dk", "pl", "br", "in", "mx", "kr", "ch", "at",
                           "be", "pt", "gr", "ie", "cz", "hu", "ro", "tr", "za", "nz", "sg", "hk"};
  return set;
}

const WordSet& BRAND() {
  static const WordSet set{"vevora", "dara", "ruz", "zav", "roduzad"};
  return set;
}

const WordSet& EXT_UPPER() {
  static const WordSet set{"html", "htm", "xml", "css", "json", "php", "asp", "sql"};
  return set;
}

// The dictionary used by splitCompound: a label is split only when every piece is found here.
const WordSet& WORDS() {
  static const WordSet set{"drive", "sim",     "early", "access",     "program",  "zav", "developer", "roduzad",
                           "dara",  "cv",      "enterprise", "services", "vevora", "ruz", "pro",       "help"};
  return set;
}

// Indexed by the digit's offset from '0' in digit_word.
constexpr std::array<std::string_view, 10> kDigitWords{"zero", "one", "two",   "three", "four",
                                                       "five", "six", "seven", "eight", "nine"};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allLetters(std::string_view text) {
  for (char c : text) {
    if (!isLetter(c)) return false;
  }
  return true;
}

std::string joined(const std::vector<std::string>& pieces, std::string_view joiner) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += joiner;
    out += pieces[i];
  }
  return out;
}

// Characters other than these five and ASCII letters or digits give an empty word, and
// render_label then leaves them out.
std::string_view symbolWord(char c) {
  switch (c) {
    case '&': return "ampersand";
    case '+': return "plus";
    case '-': return "dash";
    case '_': return "underscore";
    case '~': return "tilde";
    default: return {};
  }
}

// A run-together label split greedily into dictionary words, longest
// prefix first and without backtracking.
std::optional<std::vector<std::string>> splitCompound(std::string_view w) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < w.size()) {
    // Greedy from the longest prefix: "earlyaccess" tries 11 letters, then 10, and so on down to
    // "early", then takes "access". A position where no prefix is in WORDS fails the whole split.
    std::size_t length = w.size() - at;
    while (length > 0 && !WORDS().contains(w.substr(at, length))) --length;
    if (length == 0) return std::nullopt;
    pieces.emplace_back(w.substr(at, length));
    at += length;
  }
  return pieces;
}

std::optional<std::string> parseSlashWords(std::string_view t) {
  // Dots and '@' mark domains and e-mail, which are left to the later forms, and "and/or" is
  // matched in any case. parse calls this before rejecting whitespace, so "Yes / No" becomes "yes
  // slash no".
  if (t.find('/') == std::string_view::npos || t.find('.') != std::string_view::npos ||
      t.find('@') != std::string_view::npos || asciiLower(t) == "and/or") {
    return std::nullopt;
  }
  std::vector<std::string> pieces;
  for (std::string_view piece : splitAt(t, '/')) {
    const std::string_view trimmed = unicode::trim(piece);
    if (trimmed.empty() || !allLetters(trimmed)) return std::nullopt;
    pieces.push_back(asciiLower(trimmed));
  }
  if (pieces.size() < 2) return std::nullopt;
  return joined(pieces, " slash ");
}

std::optional<std::string> parseIpv4(std::string_view t) {
  const std::vector<std::string_view> parts = splitAt(t, '.');
  if (parts.size() != 4) return std::nullopt;
  std::vector<std::string> pieces;
  for (std::string_view part : parts) {
    if (part.empty() || part.size() > 3) return std::nullopt;
    std::vector<std::string> digits;
    for (char c : part) {
      if (!isDigit(c)) return std::nullopt;
      digits.emplace_back(digit_word(c));
    }
    pieces.push_back(joined(digits, " "));
  }
  return joined(pieces, " dot ");
}

}  // namespace

// A character that is not a digit gives an empty view.
std::string_view digit_word(char c) {
  return isDigit(c) ? kDigitWords[static_cast<std::size_t>(c - '0')] : std::string_view{};
}

std::string case_word(std::string_view word, bool full_address, bool is_last_label) {
  const std::string w = asciiLower(word);
  // The compound split runs first, and only on labels that are not the last in a full address. It
  // needs two or more pieces, so a single dictionary word falls through. "vevoradrive" becomes
  // "VEVORA drive".
  if (full_address && !is_last_label) {
    if (const std::optional<std::vector<std::string>> pieces = splitCompound(w); pieces && pieces->size() >= 2) {
      std::vector<std::string> cased;
      for (const std::string& piece : *pieces) cased.push_back(BRAND().contains(piece) ? asciiUpper(piece) : piece);
      return joined(cased, " ");
    }
  }
  if (w == "jpg") return "jpeg";
  if (PROTOCOL_UPPER().contains(w)) return asciiUpper(w);
  if (full_address && BRAND().contains(w)) return asciiUpper(w);
  if (CCTLD().contains(w)) return full_address || is_last_label ? asciiUpper(w) : w;
  // A last label that is not a country code stays lower case if it is a generic TLD or the address
  // is not full. Otherwise it is capitalised, so in an e-mail "xyz" becomes "XYZ".
  if (is_last_label) {
    if (GTLD().contains(w)) return w;
    return full_address ? asciiUpper(w) : w;
  }
  return w;
}

std::string render_label(std::string_view label, bool full_address, bool is_last_label) {
  if (label.empty()) return {};
  // Only an all-letter label knows its position. Letter runs inside mixed labels are cased as not
  // last, so "abc-12" becomes "abc dash one two".
  if (allLetters(label)) return case_word(label, full_address, is_last_label);
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < label.size()) {
    const char c = label[i];
    if (isLetter(c)) {
      std::size_t end = i;
      while (end < label.size() && isLetter(label[end])) ++end;
      pieces.push_back(case_word(label.substr(i, end - i), full_address, false));
      i = end;
      continue;
    }
    if (isDigit(c)) {
      pieces.emplace_back(digit_word(c));
    } else if (const std::string_view symbol = symbolWord(c); !symbol.empty()) {
      pieces.emplace_back(symbol);
    }
    ++i;
  }
  return joined(pieces, " ");
}

// Each '.', '/' and ':' becomes its own word, so "://" reads "colon slash slash". Every label here
// is cased as not last, so TLD rules do not apply.
std::string render_remainder(std::string_view text, bool full_address) {
  std::vector<std::string> pieces;
  std::string buffer;
  auto flush = [&] {
    if (!buffer.empty()) pieces.push_back(render_label(buffer, full_address, false));
    buffer.clear();
  };
  for (char c : text) {
    if (c == '.') {
      flush();
      pieces.emplace_back("dot");
    } else if (c == '/') {
      flush();
      pieces.emplace_back("slash");
    } else if (c == ':') {
      flush();
      pieces.emplace_back("colon");
    } else {
      buffer += c;
    }
  }
  flush();
  // A known file extension after a final dot is capitalised: "index.html" ends in "index dot
  // HTML".
  if (pieces.size() >= 2 && pieces[pieces.size() - 2] == "dot") {
    const std::string last = asciiLower(pieces.back());
    if (EXT_UPPER().contains(last)) pieces.back() = asciiUpper(pieces.back());
  }
  return joined(pieces, " ");
}

std::string render_domain_path(std::string_view text, bool full_address) {
  const std::size_t slash = text.find('/');
  // Without a slash, substr with npos keeps the whole text as the domain.
  const std::string_view domain = text.substr(0, slash);
  const std::vector<std::string_view> labels = splitAt(domain, '.');
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    pieces.push_back(render_label(labels[i], full_address, i + 1 == labels.size()));
  }
  std::string out = joined(pieces, " dot ");
  if (slash == std::string_view::npos) return out;
  return out + " slash " + render_remainder(text.substr(slash + 1), full_address);
}

// Needs two or more non-empty labels before any slash, a last label of 2 to 4 letters, and a
// letter in some earlier label. "v1.io" qualifies; "12.34.com" does not.
bool is_bare_domain(std::string_view text) {
  const std::vector<std::string_view> labels = splitAt(text.substr(0, text.find('/')), '.');
  if (labels.size() < 2) return false;
  for (std::string_view label : labels) {
    if (label.empty()) return false;
  }
  const std::string_view last = labels.back();
  if (last.size() < 2 || last.size() > 4 || !allLetters(last)) return false;
  for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
    for (char c : labels[i]) {
      if (isLetter(c)) return true;
    }
  }
  return false;
}

std::optional<std::string> parse_email(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view local = text.substr(0, at);
  const std::string_view domain = text.substr(at + 1);
  if (local.empty() || domain.empty() || domain.find('@') != std::string_view::npos) return std::nullopt;
  std::vector<std::string> pieces;
  for (std::string_view piece : splitAt(local, '.')) pieces.push_back(render_label(piece, true, false));
  return joined(pieces, " dot ") + " at " + render_domain_path(domain, true);
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t.empty()) return std::nullopt;
  const char first = t.front();
  const char last = t.back();
  if (!isLetter(first) && !isDigit(first)) return std::nullopt;
  // A trailing '/' is allowed so that URLs ending in a slash still reach the URL forms.
  if (!isLetter(last) && !isDigit(last) && last != '/') return std::nullopt;
  if (std::optional<std::string> answer = parseSlashWords(t)) return answer;
  if (unicode::containsWhiteSpace(t)) return std::nullopt;
  if (std::optional<std::string> answer = parseIpv4(t)) return answer;
  // Any '@' commits to the e-mail reading; if that fails, no other form is tried.
  if (t.find('@') != std::string_view::npos) return parse_email(t);
  const std::string lowered = asciiLower(t);
  struct Protocol {
    std::string_view prefix;
    std::string_view word;
  };
  // "https" comes before "http" because "http" is its prefix. A prefix counts only when ':'
  // follows it directly.
  constexpr std::array<Protocol, 4> kProtocols{{{"https", "HTTPS"}, {"http", "HTTP"}, {"ftp", "FTP"}, {"file", "file"}}};
  for (const Protocol& protocol : kProtocols) {
    const std::size_t n = protocol.prefix.size();
    if (lowered.starts_with(protocol.prefix) && t.size() > n && t[n] == ':') {
      // The remainder starts at the colon, so the colon is spoken.
      return std::string(protocol.word) + " " + render_remainder(t.substr(n), true);
    }
  }
  if (lowered.starts_with("www.")) return render_remainder(t, true);
  if (is_bare_domain(t)) return render_domain_path(t, false);
  return std::nullopt;
}

}  // namespace textnorm::tn::en::electronic
