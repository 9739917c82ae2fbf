/*
 * Tests the English electronic tagger, which turns spoken mail addresses, URLs and domains into
 * their written forms. parse_address_first reads an address only from the start of the text.
 * parse_domain_part_with_case writes the domain words while keeping their letter case and the
 * words after them. The rows cover spelled letters, joining words, protocol prefixes, typed case
 * and text that holds no address.
 */
#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace electronic = textnorm::itn::en::electronic;

TEST(ItnElectronicTagger, WritesMailAddressesUrlsAndDomains) {
  // Words after a complete address stay as spoken, and "AT" matches in any case. An "at" with no
  // domain after it, or with nothing before it, gives nothing.
  const std::vector<ItnCase> cases{
      {"john dot smith at example dot com", "john.smith@example.com"},
      {"John at Example dot com", "John@Example.com"},
      {"john smith at example dot com", "john smith@example.com"},
      {"j o h n at example dot com", "j0hn@example.com"},
      {"john underscore smith two at example dot com", "john_smith2@example.com"},
      {"mr.smith one at example dot com", "mr.smith 1@example.com"},
      {"dot com at example dot com", "dot com@example.com"},
      {"john at example dot com is my address", "john@example.com is my address"},
      {"john AT example dot com", "john@example.com"},
      {"john at example", std::nullopt},
      {"h t t p s colon slash slash w w w dot example dot com", "https://www.example.com"},
      {"http colon slash slash example dot com slash page two", "http://example.com/page2"},
      {"H T T P colon slash slash Example dot com", "http://Example.com"},
      {"w w w dot example dot com", "www.example.com"},
      {"w w w. example dot com", "www.example.com"},
      {"w w w . example dot com", "www.example.com"},
      {"www dot example dot com", "www.example.com"},
      {"example dot co dot uk", "example.co.uk"},
      {"x y z dot com", "xyz.com"},
      {"abc one two three dot com", "abc123.com"},
      {"a one dot com", "aone.com"},
      {"e mail dot com", "email.com"},
      {"my site dash one dot org", "mysite-1.org"},
      {"three dot one four", "3.14"},
      {"visit example dot com", "visitexample.com"},
      {"example dot com, thanks", "example. com, thanks"},
      {"at example dot com", std::nullopt},
      {"hello world", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(electronic::parse(c.spoken), c.written) << c.spoken;
}

// The address is the spelled word, or the words that "dot", "underscore",
// "dash" or "hyphen" join, right before the "at" a domain follows; every
// word before it is kept as spoken.
TEST(ItnElectronicTagger, MailAddressIsTheSpelledWordsBeforeTheAtOfADomain) {
  // An "at" followed by words that form no domain starts no address, so the last two sentences are
  // refused.
  const std::vector<ItnCase> cases{
      {"email me at john at example dot com", "email me at john@example.com"},
      {"send it to john smith at example dot com", "send it to john smith@example.com"},
      {"write to john dot smith at example dot com", "write to john.smith@example.com"},
      {"write to mary dash ann underscore lee at example dot com", "write to mary-ann_lee@example.com"},
      {"write to j o h n at example dot com", "write to j0hn@example.com"},
      {"write to agent seven at example dot com", "write to agent7@example.com"},
      {"write to seven at example dot com", "write to 7@example.com"},
      {"look at the dot com boom", std::nullopt},
      {"meet at home at the dot com party", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(electronic::parse(c.spoken), c.written) << c.spoken;
  // Leading words are not skipped here, so a phrase before the address makes the whole text
  // refused.
  EXPECT_EQ(electronic::parse_address_first("email me at john at example dot com"), std::nullopt);
  EXPECT_EQ(electronic::parse_address_first("john dot smith at example dot com is mine"),
            "john.smith@example.com is mine");
  // A domain with no address part before it is still written.
  EXPECT_EQ(electronic::parse_address_first("example dot com"), "example.com");
}

TEST(ItnElectronicTagger, CutsTheTextAsTypedWhereLowerCasingChangesLengths) {
  // Lower-casing "İ" changes its length, so these rows check that the words kept before "@" come
  // out exactly as typed.
  EXPECT_EQ(electronic::parse("İpek at example dot com"), "İpek@example.com");
  EXPECT_EQ(electronic::parse("İİ AT Example dot com"), "İİ@Example.com");
}

TEST(ItnElectronicTagger, DomainPartStopsAtAStopWordOrAWordNoDomainHolds) {
  // The domain ends before a stop word such as "and", or before a token no domain holds such as
  // "42x", and the rest follows unchanged. Text with no domain, and empty text, come back as
  // given.
  EXPECT_EQ(electronic::parse_domain_part_with_case("example dot com and more"), "example.com and more");
  EXPECT_EQ(electronic::parse_domain_part_with_case("example dot com 42x"), "example.com 42x");
  EXPECT_EQ(electronic::parse_domain_part_with_case("the end"), "the end");
  EXPECT_EQ(electronic::parse_domain_part_with_case(""), "");
}
