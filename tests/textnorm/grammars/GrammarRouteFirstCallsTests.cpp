// Fourteen threads, two per language, make their first grammar-route calls
// at once: every language's grammars load exactly once, and every thread
// answers as one thread does alone afterwards.

#include "textnorm/src/fst/LanguageGrammars.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace textnorm::fst {
namespace {

// One language's entry point paired with an input text and its expected spoken form.
struct Language {
  std::function<std::string(std::string_view)> normalize;
  std::string written;
  std::string spoken;
};

TEST(GrammarRouteFirstCalls, FourteenThreadsLoadEachLanguageOnceAndAnswerAsAlone) {
  const std::vector<Language> languages{
      {en::normalize, "I paid $5 on Jan 3, 2020.", "I paid five dollars on january third, twenty twenty."},
      {de::normalize, "Ich habe 5 Euro.", "Ich habe fünf Euro."},
      {es::normalize, "Tengo 21 € y 3/4.", "Tengo veintiún euros y tres cuartos."},
      {fr::normalize, "Il a 21 ans.", "Il a vingt et un ans."},
      {hi::normalize, "मेरे पास ₹500 हैं।", "मेरे पास पाँच सौ रुपये हैं।"},
      {ja::normalize, "3時に来ます", "三時に来ます"},
      {zh::normalize, "我有3本书", "我有三本书"},
  };
  // Requires that the German classifier is not yet loaded in this process, so that the calls below
  // really are first loads.
  ASSERT_FALSE(de::CLASSIFY.isLoaded());
  const std::size_t before = StoredGrammar::loadsPerformed();
  constexpr std::size_t kPerLanguage = 2;
  // Every thread waits on the latch until all fourteen have arrived, so their first calls overlap.
  std::latch start(static_cast<std::ptrdiff_t>(languages.size() * kPerLanguage));
  std::vector<std::string> answers(languages.size() * kPerLanguage);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < answers.size(); ++t) {
    threads.emplace_back([&, t] {
      const Language& language = languages[t / kPerLanguage];
      start.arrive_and_wait();
      answers[t] = language.normalize(language.written);
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The seven languages together must perform 16 loads in total, with no load repeated by a racing
  // thread.
  EXPECT_EQ(StoredGrammar::loadsPerformed() - before, 16u);
  for (std::size_t t = 0; t < answers.size(); ++t) {
    const Language& language = languages[t / kPerLanguage];
    EXPECT_EQ(answers[t], language.spoken) << language.written;
    // The same text normalized afterwards on one thread must match the concurrent answer.
    EXPECT_EQ(answers[t], language.normalize(language.written));
  }
  // The single-thread calls must trigger no further loads.
  EXPECT_EQ(StoredGrammar::loadsPerformed() - before, 16u);
}

}  // namespace
}  // namespace textnorm::fst
