/*
 * Checks closes_sentence and sentence_roles. closes_sentence judges, from a word with its trailing
 * marks and the word after it, whether the sentence ends there; sentence_roles gives each
 * pretokenize token a role.
 */
#include "textnorm/src/lib/SentenceEnds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using textnorm::lib::closes_sentence;
using textnorm::lib::pretokenize;
using textnorm::lib::sentence_roles;
using textnorm::lib::TokenRole;

TEST(SentenceEnds, WhichWordsCloseTheirSentence) {
  struct Case {
    std::string word;
    std::string next;
    bool closes;
  };
  // An empty next word closes even after "Dr.". Before "The", the point of "St." closes while that
  // of "Dr." does not, and "etc." before a small letter stays open.
  const std::vector<Case> cases{
      {"$5.", "", true},
      {"$5.", "Then", true},
      {"$10.50.", "Then", true},
      {"it?", "yes", true},
      {"now!\"", "and", true},
      {"end.)", "Next", true},
      {"met.", "\"Then", true},
      {"Dr.", "", true},
      {"etc.", "and", false},
      {"Dr.", "Smith", false},
      {"St.", "Louis", false},
      {"St.", "The", true},
      {"St.", "Then,", true},
      {"Jr.", "He", true},
      {"Dr.", "The", false},
      {"J.", "Smith", false},
      {"U.S.", "Army", false},
      {"e.g.", "Paris", false},
      {"Jan.", "5", false},
      {"5,", "Then", false},
      {"word", "Then", false},
  };
  for (const Case& c : cases) EXPECT_EQ(closes_sentence(c.word, c.next), c.closes) << c.word << " | " << c.next;
}

TEST(SentenceEnds, RolesOfTheMarksThatEndWords) {
  const auto tokens = pretokenize("Dr. Smith paid $5, \"then\" left: fine. Why? Go.");
  std::vector<std::pair<std::string, TokenRole>> marks;
  const std::vector<TokenRole> roles = sentence_roles(tokens);
  ASSERT_EQ(roles.size(), tokens.size());
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    // The point of "Dr." and the quotes count as words, so only the comma, the colon and the three
    // sentence-ending marks remain.
    if (roles[k] != TokenRole::word) marks.emplace_back(tokens[k].text, roles[k]);
  }
  const std::vector<std::pair<std::string, TokenRole>> expected{
      {",", TokenRole::clauseMark}, {":", TokenRole::clauseMark},  {".", TokenRole::sentenceEnd},
      {"?", TokenRole::sentenceEnd}, {".", TokenRole::sentenceEnd},
  };
  EXPECT_EQ(marks, expected);
}
