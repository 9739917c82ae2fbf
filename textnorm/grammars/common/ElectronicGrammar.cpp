/*
 * Builds the grammars for e-mail and web addresses. electronicClass recognizes an address by its
 * shape and keeps its characters unchanged in named fields of an electronic token;
 * electronicReading turns such a token into speech by spelling each field. Both take the same
 * ElectronicWords, so the marks the speller reads cover the characters the shapes let in. The at
 * sign is dropped by the classifier and comes back in the reading as words.at after the user name.
 */
#include "textnorm/grammars/common/ElectronicGrammar.h"

#include "textnorm/grammars/en/TaggedText.h"

#include <utility>

namespace textnorm::grammars {

namespace {

// ASCII letters only; other scripts never start or end an address.
Fst letter() { return unite({byteRange('a', 'z'), byteRange('A', 'Z')}); }

Fst alphanumeric() { return unite({letter(), byteRange('0', '9')}); }

// Every character of an address to its word with a space before it; a
// character without a word is not spoken.
Fst speller(const ElectronicWords& words) {
  // Every letter goes to its lower-case form and every digit to its word, each with a space before
  // it: "A7" reads " a seven" when digits[7] is "seven".
  StringPairs pairs;
  for (char c = 'a'; c <= 'z'; ++c) {
    pairs.emplace_back(std::string(1, c), std::string{' ', c});
    pairs.emplace_back(std::string(1, static_cast<char>(c - 'a' + 'A')), std::string{' ', c});
  }
  // The digit's offset from '0' indexes words.digits, so that list needs ten entries.
  for (char d = '0'; d <= '9'; ++d) pairs.emplace_back(std::string(1, d), " " + words.digits[static_cast<std::size_t>(d - '0')]);
  // A null or empty word makes the mark read but not spoken, so "a&b" gives " a b".
  const std::pair<const char*, const std::string*> marks[] = {
      {".", &words.dot},   {":", &words.colon}, {"/", &words.slash},    {"-", &words.dash},   {"_", &words.underscore},
      {"~", &words.tilde}, {"?", &words.question}, {"=", &words.equals}, {"&", nullptr},      {"%", nullptr},
      {"#", nullptr},      {"+", nullptr}};
  for (const auto& [mark, word] : marks) {
    pairs.emplace_back(mark, word == nullptr || word->empty() ? std::string() : " " + *word);
  }
  // Any run of these characters, including an empty one.
  return star(table(pairs));
}

// Reads `word` in any case and writes it as read.
Fst anyCase(std::string_view word) {
  std::vector<Fst> letters;
  for (char c : word) {
    // Letters take both cases; every other character must match exactly.
    const std::string both = c >= 'a' && c <= 'z' ? std::string{c, static_cast<char>(c - 'a' + 'A')} : std::string(1, c);
    letters.push_back(oneOf(both));
  }
  return sequence(std::move(letters));
}

// Labels of letters, digits and dashes joined by dots, at least two, the
// last of two letters or more.
Fst hostShape() {
  // A label starts with a letter or digit and goes on with letters, digits and dashes; the last
  // label must hold at least two letters, so "mail.example.com" matches but "host.c" does not.
  Fst label = sequence({alphanumeric(), star(unite({alphanumeric(), accept("-")}))});
  return sequence({label, star(sequence({accept("."), label})), accept("."), letter(), plus(letter())});
}

Fst portShape() { return sequence({accept(":"), plus(byteRange('0', '9'))}); }

// A path after a host, ending in a letter, a digit or a slash.
Fst pathShape() {
  Fst pathCharacter = unite({alphanumeric(), oneOf("._~:/?=&%#+-")});
  // Either a bare slash, or a slash and characters ending in a letter, digit or slash, so a full
  // stop after "/docs" stays outside the address.
  return sequence({accept("/"), optional(sequence({star(pathCharacter), unite({alphanumeric(), accept("/")})}))});
}

}  // namespace

Fst electronicClass(const ElectronicWords& words) {
  // A single letter or digit, or one with dots, underscores, plus signs and dashes inside it but
  // never at its ends.
  Fst localShape = sequence({alphanumeric(), optional(sequence({star(unite({alphanumeric(), oneOf("._+-")})), alphanumeric()}))});
  Fst email = sequence({en::field("username", localShape), erase("@"), en::field("domain", hostShape())});
  Fst protocol = unite({anyCase("https://"), anyCase("http://")});
  Fst host = unite({hostShape(), sequence({anyCase("www."), hostShape()})});
  Fst www = sequence({anyCase("www."), hostShape(), optional(portShape())});
  std::vector<Fst> web;
  // With pathField the path gets a field of its own; otherwise it is part of the domain text.
  if (words.pathField) {
    Fst path = optional(en::field("path", pathShape()));
    web.push_back(sequence({en::field("protocol", protocol), en::field("domain", sequence({host, optional(portShape())})),
                            path, en::preserveOrder()}));
    web.push_back(sequence({en::field("domain", www), std::move(path)}));
  } else {
    Fst path = optional(pathShape());
    web.push_back(sequence({en::field("protocol", protocol), en::field("domain", sequence({host, optional(portShape()), path}))}));
    web.push_back(en::field("domain", sequence({www, path})));
  }
  // E-mail and web addresses are two separate electronic tokens, so a token holds only one kind of
  // address.
  return unite({en::classToken("electronic", {std::move(email)}), en::classToken("electronic", {unite(std::move(web))})});
}

Fst electronicReading(const ElectronicWords& words) {
  const Fst spelled = speller(words);
  // Spells one field, adding a space and `after` when it is not empty; only the user name uses
  // this, with words.at.
  auto read = [&](std::string_view name, std::string_view after) {
    return en::readField(name, after.empty() ? spelled : sequence({spelled, insert(" " + std::string(after))}));
  };
  // Fields are read in the order the classifier writes them: protocol, user name, domain, path;
  // only the domain is required.
  return en::readClassToken("electronic", sequence({optional(read("protocol", "")), optional(read("username", words.at)),
                                                    read("domain", ""), optional(read("path", "")),
                                                    optional(en::readPreserveOrder())}));
}

}  // namespace textnorm::grammars
