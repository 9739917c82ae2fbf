/*
 * Checks the English electronic reader. It speaks email addresses, URLs, bare domains, dotted IPv4
 * addresses and slash-joined word pairs. Marks become "dot", "at", "slash", "colon" and "dash",
 * and digits are spelled singly. case_word picks the letter case of each spoken piece, and
 * is_bare_domain and digit_word are checked on their own.
 */
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace en = textnorm::tn::en;

// Scheme and "www" come out in capitals. Known endings such as "co", "com" and "xyz" stay lower
// case, while country codes like "UK" and "DE" become capitals. Some names are split or
// capitalized ("developer program", "VEVORA developer"). Query marks are dropped, and "jpg"
// becomes "jpeg". An IP needs four groups of at most three digits, but values such as 999 are
// still read. A slash pair is refused for "and/or" in any case and for digits.
TEST(ElectronicTagger, ReadsAddressesUrlsDomainsAndIps) {
  const std::vector<TaggerCase> cases{
      {"jane.doe@example.com", "jane dot doe at example dot com"},
      {"https://www.example.com/index.html", "HTTPS colon slash slash WWW dot example dot com slash index dot HTML"},
      {"HTTP://EXAMPLE.COM", "HTTP colon slash slash example dot com"},
      {"file:///notes/list.txt", "file colon slash slash slash notes slash list dot txt"},
      {"http://", "HTTP colon slash slash"},
      {"https:", std::nullopt},
      {"www.example.co.uk", "WWW dot example dot co dot UK"},
      {"example.co.uk", "example dot co dot UK"},
      {"example.de", "example dot DE"},
      {"example.xyz", "example dot xyz"},
      // The rules give "com" here (a generic domain stays lower case).
      {"user@example.com", "user at example dot com"},
      {"user@host", "user at HOST"},
      {"developerprogram@example.com", "developer program at example dot com"},
      {"zav@example.com", "ZAV at example dot com"},
      {"vevoradeveloper@example.com", "VEVORA developer at example dot com"},
      {"vevora.example.com", "vevora dot example dot com"},
      {"www.vevora.example.com", "WWW dot VEVORA dot example dot com"},
      {"drivers@example.com", "drivers at example dot com"},
      {"photo.jpg", "photo dot jpeg"},
      {"my-site2.io", "my dash site two dot io"},
      {"example.com/", "example dot com slash "},
      {"example.com/search?q=test", "example dot com slash search q test"},
      {"192.168.1.1", "one nine two dot one six eight dot one dot one"},
      {"999.999.999.999", "nine nine nine dot nine nine nine dot nine nine nine dot nine nine nine"},
      {"1.2.3", std::nullopt},
      {"1234.1.1.1", std::nullopt},
      {"input/output", "input slash output"},
      {"Input / Output", "input slash output"},
      {"and/or", std::nullopt},
      {"AND/OR", std::nullopt},
      {"3/4", std::nullopt},
      {"a@b@c", std::nullopt},
      {"@user", std::nullopt},
      {".com", std::nullopt},
      {"hello world.com", std::nullopt},
      {"3.14", std::nullopt},
      {"e.g", std::nullopt},
      {"a1.2.3", std::nullopt},
      {"1.2.com", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::electronic::parse(c.input), c.spoken) << c.input;
}

// The result depends on the word as well as on the two flags. With (true, false), "vevora" becomes
// "VEVORA" but "Other" becomes "other". "com" stays lower case even with both flags set, and "www"
// is upper case with neither.
TEST(ElectronicTagger, CaseWordFollowsThePosition) {
  EXPECT_EQ(en::electronic::case_word("Vevora", false, false), "vevora");
  EXPECT_EQ(en::electronic::case_word("vevora", true, false), "VEVORA");
  EXPECT_EQ(en::electronic::case_word("uk", false, false), "uk");
  EXPECT_EQ(en::electronic::case_word("uk", false, true), "UK");
  EXPECT_EQ(en::electronic::case_word("Com", true, true), "com");
  EXPECT_EQ(en::electronic::case_word("other", true, true), "OTHER");
  EXPECT_EQ(en::electronic::case_word("Other", true, false), "other");
  EXPECT_EQ(en::electronic::case_word("www", false, false), "WWW");
  // A path after the domain is allowed, but an empty label between two dots is not.
  EXPECT_TRUE(en::electronic::is_bare_domain("example.com/path"));
  EXPECT_FALSE(en::electronic::is_bare_domain("example..com"));
  // A non-digit gives an empty string rather than a failure, so callers must not rely on a word
  // coming back.
  EXPECT_EQ(en::electronic::digit_word('7'), "seven");
  EXPECT_EQ(en::electronic::digit_word('x'), "");
}
