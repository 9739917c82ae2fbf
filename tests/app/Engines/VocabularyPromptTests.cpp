#include "app/Engines/Graphemes.h"
#include "app/Engines/VocabularyPrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

using Terms = std::vector<std::string>;
constexpr std::string_view prefix = VocabularyPrompt::framingPrefix;

std::string prompt(const std::string& joined) { return std::string(prefix) + joined + "."; }

TEST(Graphemes, CountsUserPerceivedCharacters) {
  struct Case {
    const char* text;
    std::size_t expected;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"e\u0301te\u0301", 3},            // letters with combining accents
      {"👍🏽", 1},                        // emoji with a skin-tone modifier
      {"👨‍👩‍👧", 1},                       // family joined by zero-width joiners
      {"🇫🇷🇩🇪", 2},                       // two flags
      {"東京\r\n", 3},                    // CR LF is one character
      {"नमस्ते", 3},                       // Devanagari clusters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Graphemes::count(c.text), c.expected);
  }
}

TEST(VocabularyPrompt, FramesTrimmedTermsInOrder) {
  EXPECT_EQ(prefix.size(), 50u);
  const auto empty = VocabularyPrompt::build({});
  EXPECT_EQ(empty.prompt, "");
  EXPECT_TRUE(empty.dropped.empty());
  EXPECT_EQ(VocabularyPrompt::build({"  ", "\n\t", "\u3000"}).prompt, "");

  const auto result = VocabularyPrompt::build({"  Kubernetes \n", "", "Dvořák", "Dvořák"});
  EXPECT_EQ(result.prompt, prompt("Kubernetes, Dvořák, Dvořák"));
  EXPECT_TRUE(result.dropped.empty());
}

TEST(VocabularyPrompt, BudgetCountsCharactersNotBytes) {
  // 51 characters go to the prefix and the closing stop, leaving 549.
  const std::string fits(549, 'a');
  EXPECT_EQ(VocabularyPrompt::build({fits}).prompt, prompt(fits));
  const std::string tooLong(550, 'a');
  const auto dropped = VocabularyPrompt::build({tooLong});
  EXPECT_EQ(dropped.prompt, "");
  EXPECT_EQ(dropped.dropped, Terms{tooLong});

  // 549 accented letters with combining marks are 1098 code points and 1647
  // bytes, yet fit; so do 549 emoji with modifiers.
  std::string accented, thumbs;
  for (int i = 0; i < 549; ++i) {
    accented += "e\u0301";
    thumbs += "👍🏽";
  }
  EXPECT_EQ(VocabularyPrompt::build({accented}).prompt, prompt(accented));
  EXPECT_EQ(VocabularyPrompt::build({thumbs}).prompt, prompt(thumbs));
  EXPECT_EQ(VocabularyPrompt::build({thumbs + "👍🏽"}).prompt, "");
}

TEST(VocabularyPrompt, DropsWhatDoesNotFitAndKeepsLaterShorterTerms) {
  // First term 500, then ", " + 47 = 49 brings the total to exactly 600.
  const std::string big(500, 'b');
  const std::string exact(47, 'e');
  const auto full = VocabularyPrompt::build({big, exact});
  EXPECT_EQ(full.prompt, prompt(big + ", " + exact));
  EXPECT_TRUE(full.dropped.empty());

  const std::string over(48, 'o');
  const auto partial = VocabularyPrompt::build({big, over, "  Zoë  ", over});
  EXPECT_EQ(partial.prompt, prompt(big + ", Zoë"));
  EXPECT_EQ(partial.dropped, (Terms{over, over}));
}

}  // namespace
}  // namespace tolvane
