/*
 * Checks TextInjector, which converts UTF-8 to UTF-16 and posts it to a text input in chunks of at
 * most sixteen code units, against a RecordingTextInput that records chunks, refused posts and
 * secure-input state; and its static sanitize, which strips exact silence markers and normalizes
 * whitespace.
 */
#include "app/Core/TextInjector.h"

#include "platform/textinput/RecordingTextInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

TEST(TextInjector, PostsChunksOfSixteenUtf16Units) {
  struct Case {
    std::string text;
    std::vector<std::size_t> chunkSizes;
  };
  // 1000 units make 62 full chunks of 16, which is 992, then one chunk of 8; empty text posts no
  // chunk at all.
  const Case cases[] = {
      {"", {}},
      {"a", {1}},
      {std::string(16, 'a'), {16}},
      {std::string(17, 'a'), {16, 1}},
      {std::string(32, 'a'), {16, 16}},
      {std::string(1000, 'a'), [] {
         std::vector<std::size_t> sizes(62, 16);
         sizes.push_back(8);
         return sizes;
       }()},
  };
  for (const auto& c : cases) {
    platform::RecordingTextInput input;
    TextInjector(input).insert(c.text);
    std::vector<std::size_t> sizes;
    for (const auto& chunk : input.chunks()) sizes.push_back(chunk.size());
    EXPECT_EQ(sizes, c.chunkSizes) << c.text.size() << " units";
  }
}

TEST(TextInjector, SplitsSurrogatePairAcrossChunksAndKeepsEveryUnitInOrder) {
  platform::RecordingTextInput input;
  // Chunks are cut by unit count, not by character, so the emoji's high surrogate ends the first
  // chunk and its low surrogate starts the second.
  const std::string text = std::string(15, 'a') + "🙂" + "ü東京✓";  // the emoji is units 16 and 17
  TextInjector(input).insert(text);
  ASSERT_EQ(input.chunks().size(), 2u);
  EXPECT_EQ(input.chunks()[0], std::u16string(15, u'a') + u"\xD83D");
  EXPECT_EQ(input.chunks()[1], u"\xDE42ü東京✓");
  EXPECT_EQ(input.typed(), std::u16string(15, u'a') + u"🙂ü東京✓");
}

TEST(TextInjector, ChunkThatCannotBePostedIsSkippedAndTheRestStillArrives) {
  platform::RecordingTextInput input;
  // The refused chunk, the sixteen b's, is lost and not retried, while the c after it still
  // arrives.
  input.refusePost(1);
  TextInjector(input).insert(std::string(16, 'a') + std::string(16, 'b') + "c");
  EXPECT_EQ(input.typed(), std::u16string(16, u'a') + u"c");
}

TEST(TextInjector, MalformedUtf8BecomesReplacementCharacter) {
  platform::RecordingTextInput input;
  // Splitting the literal stops \xff from taking b as another hex digit; the invalid byte becomes
  // U+FFFD.
  TextInjector(input).insert("a\xff" "b");
  EXPECT_EQ(input.typed(), u"a\uFFFDb");
}

TEST(TextInjector, ReportsSecureInputOfThePlatform) {
  platform::RecordingTextInput input;
  TextInjector injector(input);
  EXPECT_FALSE(injector.isSecureInputEnabled());
  input.setSecureInputEnabled(true);
  EXPECT_TRUE(injector.isSecureInputEnabled());
}

TEST(TextInjector, SanitizeRemovesExactMarkersAndEveryLineBreak) {
  // Only the exact marker spellings are removed and variants stay. CR, LF and CRLF each become a
  // space, runs of spaces collapse to one, and the ends are trimmed, tab and no-break space
  // included, while an inner tab is kept. Each marker is removed in one pass, so a marker formed
  // by a removal survives.
  const std::pair<std::string, std::string> cases[] = {
      {"[BLANK_AUDIO]", ""},
      {"hello [BLANK_AUDIO] world", "hello world"},
      {"a[ Silence ]b(silence)c[silence]d[ Pause ]e", "abcde"},
      {"a\n\nb", "a b"},
      {"a\rb", "a b"},  // a carriage return is an Enter press in a terminal
      {"a\r\nb", "a b"},
      {"\r\n text \r", "text"},
      {"[Silence] [SILENCE] [ silence ] [Silence ]", "[Silence] [SILENCE] [ silence ] [Silence ]"},
      {"[BLANK AUDIO] (Silence) [Pause]", "[BLANK AUDIO] (Silence) [Pause]"},
      {"  many    spaces  ", "many spaces"},
      {"\u00a0 nbsp\t", "nbsp"},
      {"[[BLANK_AUDIO]BLANK_AUDIO]", "[BLANK_AUDIO]"},  // one pass per marker
      {"tab\tinside", "tab\tinside"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(TextInjector::sanitize(input), expected) << input;
}

}  // namespace
}  // namespace tolvane
