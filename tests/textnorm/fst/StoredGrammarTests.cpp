/*
 * These tests cover StoredGrammar, which loads a grammar from its embedded member on the first get
 * or force and keeps it afterwards. The language grammars such as zh::CLASSIFY and the entries
 * such as de::normalize are used for this. loadsPerformed is a process-wide counter, so each test
 * compares it with its value when the test started. A member that fails to load throws
 * GrammarUnavailable on every get, and isLoaded still becomes true.
 */
#include "textnorm/src/fst/StoredGrammar.h"

#include "textnorm/src/fst/LanguageGrammars.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace textnorm::fst {
namespace {

// Test order matters within one process: each test uses grammars that the
// tests before it leave untouched, and the last one loads everything.

TEST(StoredGrammar, LoadsOnFirstUseOnly) {
  ASSERT_FALSE(zh::CLASSIFY.isLoaded());
  const size_t before = StoredGrammar::loadsPerformed();
  const Grammar& first = zh::CLASSIFY.get();
  EXPECT_TRUE(zh::CLASSIFY.isLoaded());
  // A second get returns the same object, and force on a loaded grammar does not add a load.
  EXPECT_EQ(&zh::CLASSIFY.get(), &first);
  zh::CLASSIFY.force();
  EXPECT_EQ(StoredGrammar::loadsPerformed() - before, 1u);
  EXPECT_FALSE(zh::VERBALIZE.isLoaded());
}

TEST(StoredGrammar, ALanguageEntryLoadsExactlyItsOwnGrammarsOnce) {
  const size_t before = StoredGrammar::loadsPerformed();
  EXPECT_EQ(de::normalize("Ich habe 5 Euro."), "Ich habe fünf Euro.");
  EXPECT_TRUE(de::CLASSIFY.isLoaded());
  EXPECT_TRUE(de::VERBALIZE.isLoaded());
  EXPECT_FALSE(es::CLASSIFY.isLoaded());
  EXPECT_FALSE(en::CLASSIFY.isLoaded());
  // German loads classify and verbalize, which is two loads.
  EXPECT_EQ(StoredGrammar::loadsPerformed() - before, 2u);

  de::normalize("noch einmal");
  EXPECT_EQ(StoredGrammar::loadsPerformed() - before, 2u);

  en::normalize("I paid $5.");
  EXPECT_TRUE(en::POST.isLoaded());
  // English then adds classify, verbalize and POST, which brings the total to 5.
  EXPECT_EQ(StoredGrammar::loadsPerformed() - before, 5u);
}

TEST(StoredGrammar, ConcurrentFirstCallsShareOneLoad) {
  ASSERT_FALSE(hi::CLASSIFY.isLoaded());
  const size_t before = StoredGrammar::loadsPerformed();
  constexpr int kThreads = 8;
  std::array<const Grammar*, kThreads> seen{};
  std::array<std::string, kThreads> answers;
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Every thread waits until all eight have started, so their first calls overlap.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      answers[t] = hi::normalize("5 \xE0\xA4\xB0\xE0\xA5\x81\xE0\xA4\xAA\xE0\xA4\xAF\xE0\xA5\x87");
      seen[t] = &hi::CLASSIFY.get();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(answers[t], "\xE0\xA4\xAA\xE0\xA4\xBE\xE0\xA4\x81\xE0\xA4\x9A \xE0\xA4\xB0\xE0\xA5\x81\xE0\xA4\xAA\xE0\xA4\xAF\xE0\xA5\x87");  // "पाँच रुपये"
  }
  // Hindi's classify, verbalize and POST are loaded once between all eight threads, not once per
  // thread.
  EXPECT_EQ(StoredGrammar::loadsPerformed() - before, 3u);
}

TEST(StoredGrammar, ADamagedMemberStaysUnavailableWithoutEndingTheProcess) {
  StoredGrammar missing("xx_missing.fst");
  // The failure is kept: a second get throws again with the same message.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      missing.get();
      ADD_FAILURE() << "a member that is not there loaded";
    } catch (const GrammarUnavailable& error) {
      EXPECT_STREQ(error.what(), "bundled grammar is valid gzip: unexpected end of compressed data");
    }
  }
  EXPECT_TRUE(missing.isLoaded());
}

// This runs last, so any grammar not yet loaded by the earlier tests is loaded here.
TEST(StoredGrammar, AllSixteenGrammarsLoad) {
  StoredGrammar* all[] = {&en::CLASSIFY, &en::VERBALIZE, &en::POST,      &de::CLASSIFY, &de::VERBALIZE, &es::CLASSIFY,
                          &es::VERBALIZE, &fr::CLASSIFY, &fr::VERBALIZE, &hi::CLASSIFY, &hi::VERBALIZE, &hi::POST,
                          &ja::CLASSIFY, &ja::VERBALIZE, &zh::CLASSIFY,  &zh::VERBALIZE};
  for (StoredGrammar* grammar : all) {
    SCOPED_TRACE(grammar->memberFileName());
    EXPECT_NO_THROW(grammar->get());
  }
}

}  // namespace
}  // namespace textnorm::fst
