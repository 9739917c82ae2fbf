/*
 * These tests cover the process-wide list of custom rules through add_rule, remove_rule,
 * clear_rules, rule_count and parse, and through normalize_sentence for a key inside a sentence.
 * Each rule maps a key to a written form. parse trims the input and ignores case, then compares
 * the whole expression against each key. A stored key keeps its own spaces, so " padded " can
 * never match. The fixture empties the list around every test because the list outlives each test.
 * The last test races writers, a clearer, a counter and two sentence readers against each other.
 */
#include "textnorm/src/custom_rules/CustomRules.h"
#include "textnorm/src/lib/EnglishItn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace rules = textnorm::custom_rules;

namespace {

// The list is process-wide: every test starts from an empty one.
class CustomRules : public ::testing::Test {
 protected:
  void SetUp() override { rules::clear_rules(); }
  void TearDown() override { rules::clear_rules(); }
};

}  // namespace

// Case and outer spaces are ignored, but inner spacing must match exactly: "hello  world" with two
// spaces fails, and so does a trailing "!".
TEST_F(CustomRules, MatchesWholeExpressionsLowerCasedAndTrimmed) {
  rules::add_rule("Hello World", "hi");
  EXPECT_EQ(rules::parse("  HELLO world "), "hi");
  EXPECT_EQ(rules::parse("hello world!"), std::nullopt);
  EXPECT_EQ(rules::parse("hello  world"), std::nullopt);
  EXPECT_EQ(rules::parse("hello"), std::nullopt);
}

// Re-adding a key in a different case replaces its form instead of adding a rule, so the count
// stays 3. Removing "first" afterwards still leaves "y" and "9" reachable.
TEST_F(CustomRules, AddingAKeyAgainReplacesItsWrittenFormInPlace) {
  rules::add_rule("first", "1");
  rules::add_rule("hello world", "x");
  rules::add_rule("last", "9");
  rules::add_rule("Hello World", "y");
  EXPECT_EQ(rules::rule_count(), 3u);
  EXPECT_EQ(rules::parse("hello world"), "y");
  EXPECT_TRUE(rules::remove_rule("first"));
  EXPECT_EQ(rules::parse("hello world"), "y");
  EXPECT_EQ(rules::parse("last"), "9");
}

TEST_F(CustomRules, RemovesAndClears) {
  rules::add_rule("hello world", "x");
  EXPECT_TRUE(rules::remove_rule("HELLO WORLD"));
  EXPECT_EQ(rules::rule_count(), 0u);
  EXPECT_FALSE(rules::remove_rule("HELLO WORLD"));
  rules::clear_rules();
  EXPECT_EQ(rules::rule_count(), 0u);
  rules::add_rule("a", "1");
  rules::add_rule("b", "2");
  rules::clear_rules();
  EXPECT_EQ(rules::rule_count(), 0u);
  EXPECT_EQ(rules::parse("a"), std::nullopt);
}

// An empty key matches any input that trims to nothing, such as " \t ". The written form comes
// back exactly, inner and trailing spaces included. Case folding also covers "É".
TEST_F(CustomRules, KeysAreStoredAsGivenAndWrittenFormsComeBackExactly) {
  rules::add_rule(" padded ", "p");
  EXPECT_EQ(rules::rule_count(), 1u);
  EXPECT_EQ(rules::parse("padded"), std::nullopt);
  EXPECT_EQ(rules::parse(" padded "), std::nullopt);
  rules::add_rule("", "empty");
  EXPECT_EQ(rules::parse(""), "empty");
  EXPECT_EQ(rules::parse(" \t "), "empty");
  rules::add_rule("mixed", "Mixed  Case ");
  EXPECT_EQ(rules::parse("MIXED"), "Mixed  Case ");
  rules::add_rule("ÉCOLE", "école");
  EXPECT_EQ(rules::parse("École"), "école");
}

// The answer is an owned std::optional<std::string>, so replacing or clearing the rule afterwards
// leaves it unchanged.
TEST_F(CustomRules, AnswerStaysTheSameAfterTheRuleChanges) {
  rules::add_rule("name", "Tolvane");
  const std::optional<std::string> answer = rules::parse("name");
  rules::add_rule("name", "other");
  rules::clear_rules();
  EXPECT_EQ(answer, "Tolvane");
}

// Four threads add, replace, look up and remove their own keys, one clears
// the list, two normalize sentences holding the keys and one counts. No
// lookup may see a written form never added for its key, no sentence a mix
// of two forms, and no count more rules than exist at once.
TEST_F(CustomRules, ConcurrentChangesNeverShowATornRuleOrAnImpossibleCount) {
  constexpr int kWriters = 4;
  constexpr int kKeysPerWriter = 8;
  constexpr int kRounds = 150;
  // A key is "zorp" plus a writer letter and a key letter: writer 1, key 2 gives "zorpbc". Writers
  // therefore never share a key.
  const auto key = [](int w, int k) { return "zorp" + std::string(1, static_cast<char>('a' + w)) + static_cast<char>('a' + k); };
  const auto form = [](const std::string& k, int version) {
    // Both forms are long, so a string read while another thread replaces it would show up as a
    // value that matches neither form.
    return "Written-" + k + (version == 0 ? "-first-form-long-enough-for-the-heap" : "-second-form-long-enough-too");
  };
  std::atomic<bool> failed{false};
  std::atomic<bool> writing{true};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < kKeysPerWriter; ++k) {
          const std::string name = key(w, k);
          // The form alternates between its two versions each round, so lookups race against
          // replacements.
          rules::add_rule(name, form(name, round % 2));
          const std::optional<std::string> seen = rules::parse(name);
          // An empty answer is allowed, because the clearer or a removal may run between the add
          // and the parse.
          if (seen && *seen != form(name, 0) && *seen != form(name, 1)) failed = true;
          // About a third of the adds are followed by a removal: those where round plus key index
          // is a multiple of 3.
          if ((round + k) % 3 == 0) rules::remove_rule(name);
        }
      }
    });
  }
  threads.emplace_back([&] {
    while (writing) {
      rules::clear_rules();
      std::this_thread::yield();
    }
  });
  threads.emplace_back([&] {
    while (writing) {
      // At most 32 distinct keys, four writers times eight, can exist at once. Any count above
      // that is impossible.
      if (rules::rule_count() > static_cast<std::size_t>(kWriters * kKeysPerWriter)) failed = true;
    }
  });
  for (int reader = 0; reader < 2; ++reader) {
    threads.emplace_back([&, reader] {
      while (writing) {
        for (int k = 0; k < kKeysPerWriter; ++k) {
          // Reader r uses the keys of writer r, so its sentences race with keys that are being
          // added, replaced and removed.
          const std::string name = key(reader, k);
          const std::string out = textnorm::lib::normalize_sentence("please ask " + name + " now");
          const std::set<std::string> possible{"please ask " + name + " now", "please ask " + form(name, 0) + " now",
                                               "please ask " + form(name, 1) + " now"};
          // The sentence must come out unchanged or with one whole form in place of the key.
          if (!possible.contains(out)) failed = true;
        }
      }
    });
  }
  // The writers are joined before writing is set to false, so the clearer, counter and readers run
  // for the whole writing phase.
  for (int w = 0; w < kWriters; ++w) threads[static_cast<std::size_t>(w)].join();
  writing = false;
  for (std::size_t i = kWriters; i < threads.size(); ++i) threads[i].join();
  EXPECT_FALSE(failed);
  std::size_t present = 0;
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeysPerWriter; ++k) present += rules::parse(key(w, k)).has_value() ? 1 : 0;
  }
  // After every thread has stopped, the count must equal the number of keys that parse still
  // finds.
  EXPECT_EQ(rules::rule_count(), present);
}
