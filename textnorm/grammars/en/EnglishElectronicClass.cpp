// Electronic addresses: e-mail addresses, addresses after a protocol or
// "www.", bare domains, IPv4 addresses and words joined by slashes, spoken
// piece by piece ("jane dot doe at example dot com"). Every piece is written
// with a space after it; the driver collapses the spaces.

#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/EnglishNumbers.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/src/tn/en/Taggers.h"

#include <fst/difference.h>

#include <array>
#include <string>

namespace textnorm::grammars::en {

namespace {

// The words whose casing differs from the plain rule, and the dictionary a
// run-together word of a full address is split by.
constexpr std::array<std::string_view, 4> kProtocolWords{"http", "https", "www", "ftp"};
constexpr std::array<std::string_view, 10> kGenericDomains{"com", "org", "net", "edu", "gov", "mil", "int", "info", "biz", "io"};
constexpr std::array<std::string_view, 36> kCountryDomains{
    "de", "fr", "it", "sm", "uk", "us", "ca", "au", "jp", "cn", "ru", "es", "nl", "se", "no", "fi", "dk", "pl",
    "br", "in", "mx", "kr", "ch", "at", "be", "pt", "gr", "ie", "cz", "hu", "ro", "tr", "za", "nz", "sg", "hk"};
constexpr std::array<std::string_view, 5> kBrands{"vevora", "dara", "ruz", "zav", "roduzad"};
constexpr std::array<std::string_view, 8> kExtensions{"html", "htm", "xml", "css", "json", "php", "asp", "sql"};
constexpr std::array<std::string_view, 16> kDictionary{"drive", "sim", "early", "access", "program", "zav",
                                                       "developer", "roduzad", "dara", "cv", "enterprise",
                                                       "services", "vevora", "ruz", "pro", "help"};
// A word read by the plain rule costs a little, so that a listed word takes
// its own casing.
constexpr float kPlainWordCost = 0.02F;

Fst letter() { return unite({byteRange('a', 'z'), byteRange('A', 'Z')}); }

// Reads `word` in any case and writes it as read.
Fst anyCaseKept(std::string_view word) {
  std::vector<Fst> letters;
  for (char c : word) letters.push_back(oneOf(std::string{c, static_cast<char>(c - 'a' + 'A')}));
  return sequence(std::move(letters));
}

// Letters in any case to lower case.
Fst lowerCaser() {
  StringPairs pairs;
  for (char c = 'a'; c <= 'z'; ++c) {
    pairs.emplace_back(std::string(1, c), std::string(1, c));
    pairs.emplace_back(std::string(1, static_cast<char>(c - 'a' + 'A')), std::string(1, c));
  }
  return plus(table(pairs));
}

// Lower-case letters to upper case.
Fst upperCaser() {
  StringPairs pairs;
  for (char c = 'a'; c <= 'z'; ++c) pairs.emplace_back(std::string(1, c), std::string(1, static_cast<char>(c - 'a' + 'A')));
  return plus(table(pairs));
}

// A run of letters, spoken with the casing of its place: `full` inside an
// e-mail address or an address after a protocol, `last` as the last label
// of a domain. Writes the run and a space.
Fst letterRun(bool full, bool last) {
  StringPairs listed;
  auto add = [&](std::string_view word) {
    listed.emplace_back(std::string(word), tn::en::electronic::case_word(word, full, last));
  };
  add("jpg");
  for (std::string_view word : kProtocolWords) add(word);
  for (std::string_view word : kGenericDomains) add(word);
  for (std::string_view word : kCountryDomains) add(word);
  for (std::string_view word : kBrands) add(word);
  for (std::string_view word : kDictionary) add(word);
  std::vector<Fst> readings{table(listed)};
  const bool upperByDefault = full && last;
  readings.push_back(weighted(upperByDefault ? upperCaser() : plus(byteRange('a', 'z')), kPlainWordCost));
  if (full && !last) {
    // A word made of two dictionary words or more is split into them.
    StringPairs pieces;
    for (std::string_view word : kDictionary) {
      pieces.emplace_back(std::string(word), tn::en::electronic::case_word(word, true, false));
    }
    Fst piece = table(pieces);
    readings.push_back(sequence({piece, plus(sequence({insert(" "), piece}))}));
  }
  return optimize(sequence({compose(lowerCaser(), unite(std::move(readings))), insert(" ")}));
}

// One character of a label that is not a letter: a digit's word, a symbol's
// word, or nothing for the characters of a query.
Fst otherCharacter() {
  StringPairs pairs{{"&", "ampersand "}, {"+", "plus "}, {"-", "dash "}, {"_", "underscore "}, {"~", "tilde "},
                    {"?", ""},          {"=", ""},      {"#", ""},      {"%", ""}};
  for (char d = '0'; d <= '9'; ++d) {
    pairs.emplace_back(std::string(1, d), std::string(tn::en::electronic::digit_word(d)) + " ");
  }
  return table(pairs);
}

// A non-empty label: letters only, spoken by their place, or letters mixed
// with other characters, whose letter runs are never a last label.
Fst label(bool full, bool last) {
  Fst run = letterRun(full, false);
  Fst others = plus(otherCharacter());
  Fst mixed = sequence({optional(run), others, star(sequence({run, others})), optional(run)});
  return optimize(unite({letterRun(full, last), std::move(mixed)}));
}

// A remainder after a protocol, or a path: labels between ".", "/" and ":",
// each separator its word; a file extension after the last "." is spoken in
// capitals.
Fst remainder(bool full) {
  Fst separator = unite({cross(".", "dot "), cross("/", "slash "), cross(":", "colon ")});
  Fst body = sequence({optional(label(full, false)), star(sequence({separator, optional(label(full, false))}))});
  StringPairs extensions;
  for (std::string_view word : kExtensions) {
    std::string upper(word);
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    extensions.emplace_back(std::string(word), upper + " ");
  }
  Fst extension = sequence({cross(".", "dot "), compose(lowerCaser(), table(extensions))});
  return unite({body, sequence({body, extension})});
}

// A domain's labels joined by dots, the last one spoken as a last label,
// with an optional path after a "/".
Fst domainPath(bool full, Fst lastLabel) {
  Fst labels = sequence({star(sequence({label(full, false), cross(".", "dot ")})), std::move(lastLabel)});
  return sequence({std::move(labels), optional(sequence({cross("/", "slash "), remainder(full)}))});
}

// Every character an address may hold, and what it must begin and end with.
Fst addressShape() {
  Fst alphanumeric = unite({letter(), byteRange('0', '9')});
  Fst inner = unite({alphanumeric, oneOf("&+-_~?=#%./:@")});
  return unite({alphanumeric, sequence({alphanumeric, star(inner), unite({alphanumeric, accept("/")})})});
}

Fst email() {
  Fst local = sequence({optional(label(true, false)), star(sequence({cross(".", "dot "), optional(label(true, false))}))});
  Fst domain = domainPath(true, label(true, true));
  return sequence({field("username", local), erase("@"), field("domain", domain)});
}

Fst afterProtocol() {
  Fst protocol = unite({sequence({anyCase("https"), insert("HTTPS ")}), sequence({anyCase("http"), insert("HTTP ")}),
                        sequence({anyCase("ftp"), insert("FTP ")}), sequence({anyCase("file"), insert("file ")})});
  Fst withProtocol = sequence({protocol, compose(sequence({accept(":"), star(byteRange(1, 255))}), remainder(true))});
  Fst www = compose(sequence({anyCaseKept("www"), accept("."), star(byteRange(1, 255))}), remainder(true));
  return unite({std::move(withProtocol), std::move(www)});
}

// A bare domain: two labels or more, one of the labels before the last
// holding a letter, and a last label of the listed top-level domains.
Fst bareDomain() {
  StringPairs domains;
  for (auto list : {std::vector<std::string_view>(kGenericDomains.begin(), kGenericDomains.end()),
                    std::vector<std::string_view>(kCountryDomains.begin(), kCountryDomains.end())}) {
    for (std::string_view word : list) domains.emplace_back(std::string(word), tn::en::electronic::case_word(word, false, true) + " ");
  }
  Fst topLevel = compose(lowerCaser(), table(domains));
  Fst labelCharacter = unite({letter(), byteRange('0', '9'), oneOf("&+-_~")});
  Fst noLetter = plus(unite({byteRange('0', '9'), oneOf("&+-_~")}));
  Fst hosts = sequence({plus(sequence({plus(labelCharacter), accept(".")})), plus(letter()),
                        optional(sequence({accept("/"), star(byteRange(1, 255))}))});
  // Hosts whose labels before the last hold no letter (1.2.com), and those
  // beginning with "www.", which are read as full addresses.
  Fst excluded = unite({sequence({plus(sequence({noLetter, accept(".")})), plus(letter()),
                                  optional(sequence({accept("/"), star(byteRange(1, 255))}))}),
                        sequence({anyCaseKept("www"), accept("."), star(byteRange(1, 255))})});
  Fst allowed;
  ::fst::Difference(optimize(hosts), optimize(excluded), &allowed);
  return compose(allowed, domainPath(false, topLevel));
}

Fst ipv4() {
  Fst part = compose(unite({byteRange('0', '9'), sequence({byteRange('0', '9'), byteRange('0', '9')}),
                            sequence({byteRange('0', '9'), byteRange('0', '9'), byteRange('0', '9')})}),
                     sequence({spelledDigits(), insert(" ")}));
  Fst dot = cross(".", "dot ");
  return sequence({part, dot, part, dot, part, dot, part});
}

// input/output: two words of letters or more joined by slashes, spaces
// allowed around them, spoken in lower case; "and/or" is left alone.
Fst slashWords() {
  Fst word = compose(lowerCaser(), sequence({plus(byteRange('a', 'z')), insert(" ")}));
  Fst slash = sequence({optionalSpaces(), cross("/", "slash "), optionalSpaces()});
  Fst words = sequence({word, plus(sequence({slash, word}))});
  Fst written = sequence({plus(letter()), plus(sequence({star(accept(" ")), accept("/"), star(accept(" ")), plus(letter())}))});
  Fst andOrWritten = sequence({anyCaseKept("and"), accept("/"), anyCaseKept("or")});
  Fst allowed;
  ::fst::Difference(optimize(written), optimize(andOrWritten), &allowed);
  return compose(allowed, words);
}

}  // namespace

Fst electronicClass() {
  Fst shaped = compose(addressShape(), unite({email(), field("domain", afterProtocol()), field("domain", bareDomain()),
                                              field("domain", ipv4())}));
  return optimize(unite({classToken("electronic", {std::move(shaped)}),
                         classToken("electronic", {field("domain", slashWords())})}));
}

}  // namespace textnorm::grammars::en
