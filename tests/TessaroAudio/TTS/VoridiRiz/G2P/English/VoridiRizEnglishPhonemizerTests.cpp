/*
 * Tests the English phonemizer, which splits text into words and punctuation, looks each word up
 * and joins the results into one phoneme string. The tests show a user's custom map beating
 * capital spelling and both lexicons, all-capital words being spelled letter by letter from the
 * cased lexicon, and a caller-supplied fallback being asked last. The fixture builds phonemizers
 * from two tiny lexicons plus an optional punctuation set and custom map. Its fallback records
 * every word it receives in asked, so a test can tell exactly which words missed every lexicon and
 * in what order.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/English/VoridiRizEnglishPhonemizer.h"

#include "TessaroAudio/TTS/G2P/EspeakPhonemizer.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using tolvane::test::errorText;
using Symbols = std::optional<std::vector<std::string>>;

class VoridiRizEnglishPhonemizerTest : public testing::Test {
 protected:
  // The default set keeps comma, full stop, exclamation mark and the ellipsis; passing {} keeps no
  // punctuation, and the "?!" case relies on that.
  VoridiRizEnglishPhonemizer phonemizer(std::set<std::string> punctuation = {",", ".", "!", "\u2026"},
                                        std::unordered_map<std::string, std::string> custom = {}) const {
    // Keys here are normalized lower-case keys, so "don't" and "'twas" keep their apostrophes. The
    // empty list for "silent" counts as a miss that falls through to the fallback.
    VoridiRizEnglishPhonemizer::Lexicon lower{{"hello", {"h", "ə", "l", "o"}}, {"world", {"w", "ɜ", "l", "d"}},
                                              {"don't", {"d", "o", "n", "t"}}, {"us", {"ʌ", "s"}},
                                              {"well", {"w", "ɛ", "l"}},       {"'twas", {"t", "w", "ʌ", "z"}},
                                              {"silent", {}},                  {"dogs", {"d", "ɑ", "g", "z"}}};
    // The single capitals are what all-capital words are spelled from.
    VoridiRizEnglishPhonemizer::Lexicon cased{{"A", {"A"}}, {"I", {"I"}}, {"U", {"U"}}, {"S", {"S"}},
                                              {"N", {"N"}}, {"X", {"X"}}, {"Y", {"Y"}}, {"Z", {"Z"}},
                                              {"Paris", {"p", "æ", "r", "ɪ", "s"}}};
    return VoridiRizEnglishPhonemizer(lower, cased, std::move(custom), std::move(punctuation));
  }
  // Answers "<word>" spelled out as symbols, records its calls; "known" words only.
  VoridiRizEnglishPhonemizer::Fallback fallback() {
    // The lambda captures this and appends to the fixture's asked, so the returned fallback must
    // not outlive the fixture.
    return [this](const std::string& word) -> Symbols {
      asked.push_back(word);
      if (word == "known") return std::vector<std::string>{"n", "o", "n"};
      return std::nullopt;
    };
  }
  // Words passed to any fallback made by this fixture, in call order, accumulated across every
  // phonemize call in a test.
  std::vector<std::string> asked;
};

TEST_F(VoridiRizEnglishPhonemizerTest, WordsAndKeptPunctuationJoinWithSpaces) {
  const auto p = phonemizer();
  // Kept punctuation sticks to the word before it with no space, while words are separated by
  // exactly one space.
  EXPECT_EQ(p.phonemize("Hello, world.", fallback()), "həlo, wɜld.");
  EXPECT_EQ(p.phonemize("\u2026Hello", fallback()), "\u2026 həlo") << "punctuation before the first word";
  EXPECT_EQ(p.phonemize("hello ; world", fallback()), "həlo wɜld") << "punctuation not allowed is dropped";
  // The typographic apostrophe is normalized to the ASCII one, so "don’t" finds the "don't" entry.
  EXPECT_EQ(p.phonemize("don\u2019t Paris", fallback()), "dont pærɪs");
  // 'Twas stays one token and lowers to the key "'twas". "known" misses both lexicons, so it is
  // the only word the fallback sees.
  EXPECT_EQ(p.phonemize("'Twas known", fallback()), "twʌz non");
  EXPECT_EQ(asked, std::vector<std::string>{"known"});
  // Whitespace-only input fails before any lookup, with a message that differs from the
  // no-phonemes failure.
  EXPECT_EQ(errorText([&] { p.phonemize("   ", fallback()); }), "VoridiRiz input processing failed: (empty input)");
  EXPECT_EQ(errorText([&] { phonemizer({}).phonemize("?!", fallback()); }),
            "VoridiRiz input processing failed: produced no phonemes for input '?!'");
}

TEST_F(VoridiRizEnglishPhonemizerTest, SplittingKeepsInnerAndKnownLeadingApostrophes) {
  using Tokens = std::vector<std::string>;
  const struct {
    const char* text;
    Tokens tokens;
  } rows[] = {
      {"'Twas", {"'Twas"}},
      {"'hello", {"'", "hello"}},
      {"dogs'", {"dogs", "'"}},
      {"don't stop", {"don't", "stop"}},
      {"well-known", {"well-known"}},
      {"a - b", {"a", "-", "b"}},
      {"x,y", {"x", ",", "y"}},
      {"'cause 'em", {"'cause", "'em"}},
      {"'", {"'"}},
      {"n'", {"n", "'"}},
  };
  // In these rows a leading apostrophe stays on 'Twas, 'cause and 'em but splits off 'hello.
  // Trailing apostrophes split off, inner apostrophes and hyphens stay, a spaced hyphen is its own
  // token, and a lone apostrophe is one token.
  for (const auto& row : rows) EXPECT_EQ(VoridiRizEnglishPhonemizer::splitWords(row.text), row.tokens) << row.text;
  // Keys are lower-cased and lose punctuation other than the apostrophe: the dots of U.S. vanish
  // and the hyphen of Café-2 goes, while the digit and the accented letter remain.
  EXPECT_EQ(VoridiRizEnglishPhonemizer::normalizeKey("U.S."), "us");
  EXPECT_EQ(VoridiRizEnglishPhonemizer::normalizeKey("Don't!"), "don't");
  EXPECT_EQ(VoridiRizEnglishPhonemizer::normalizeKey("Café-2"), "café2");
  // Left and right single quotes and the modifier-letter apostrophe all become the ASCII
  // apostrophe.
  EXPECT_EQ(VoridiRizEnglishPhonemizer::normalizeApostrophes("a\u2018b\u02BCc\u2019"), "a'b'c'");
}

TEST_F(VoridiRizEnglishPhonemizerTest, CapitalsAreSpelledOnlyWhereTheRulesSay) {
  const auto p = phonemizer();
  // All-capital US is spelled from the cased single letters, while lower-case us hits its
  // lower-case entry.
  EXPECT_EQ(p.phonemize("US us", fallback()), "U S ʌs");
  // Four and five capitals are still spelled, and none of these words reach the fallback.
  EXPECT_EQ(p.phonemize("NASA", fallback()), "N A S A");
  EXPECT_EQ(p.phonemize("NAXYZ", fallback()), "N A X Y Z");
  EXPECT_TRUE(asked.empty());
  // Six capitals are not spelled, and the fallback's nullopt leaves nothing to say, so the call
  // fails.
  EXPECT_EQ(errorText([&] { p.phonemize("NAXYZS", fallback()); }),
            "VoridiRiz input processing failed: produced no phonemes for input 'NAXYZS'");
  EXPECT_EQ(asked, std::vector<std::string>{"naxyzs"}) << "six capitals go to the fallback, by key";
  // Custom values are ready-made phoneme strings and are emitted exactly as given.
  EXPECT_EQ(phonemizer({}, {{"US", "juːɛs"}, {"paris", "pari"}}).phonemize("US Paris", fallback()), "juːɛs pari")
      << "the user's lexicon wins over spelling and over the lexicons";
}

TEST_F(VoridiRizEnglishPhonemizerTest, CompoundsSplitAndTheFallbackComesLast) {
  const auto p = phonemizer();
  // The hyphenated compound is phonemized part by part, and the parts are joined with a space.
  EXPECT_EQ(p.phonemize("well-known", fallback()), "wɛl non");
  EXPECT_EQ(p.phonemize("hello -zzz", fallback()), "həlo") << "-zzz has one part: no compound, the fallback asked for zzz";
  EXPECT_EQ(p.phonemize("hello silent", fallback()), "həlo")
      << "an empty lexicon entry skips to the fallback, which has nothing";
  // The fallback was asked in input order: the compound's unknown part, then the one-part "-zzz"
  // by its key, then the word with the empty entry.
  EXPECT_EQ(asked, (std::vector<std::string>{"known", "zzz", "silent"}));
  // Once the hyphen is kept punctuation, the spaced '-' attaches to the preceding word like a
  // comma.
  EXPECT_EQ(phonemizer({"-"}).phonemize("hello - world", fallback()), "həlo- wɜld");
  const VoridiRizEnglishPhonemizer::Fallback throwing = [](const std::string&) -> Symbols {
    throw std::runtime_error("model broke");
  };
  // The fallback's exception propagates with its own message, not wrapped as a VoridiRiz input
  // error.
  EXPECT_EQ(errorText([&] { p.phonemize("hello unknown world", throwing); }), "model broke");
}

TEST_F(VoridiRizEnglishPhonemizerTest, TheDefaultFallbackGivesEspeakNgsPhonemesForAnUnknownWord) {
  // A model that knows no word, which forces the chain through to eSpeak.
  class Silent final : public WordPhonemizer {
   public:
    Symbols phonemize(const std::string&) override { return std::nullopt; }
  } model;
  EnglishFallbackPhonemizer defaultChain(model, EspeakPhonemizer::shared());
  // The expectation is computed from the same shared eSpeak instance, so the test holds whatever
  // symbols eSpeak produces for the made-up word.
  const Symbols espeak = EspeakPhonemizer::shared().phonemize("zorblet");
  ASSERT_TRUE(espeak && !espeak->empty());
  std::string expected;
  // One word's symbols are concatenated with no separator, as the phonemizer renders them.
  for (const auto& symbol : *espeak) expected += symbol;
  EXPECT_EQ(phonemizer().phonemize("hello zorblet", VoridiRizEnglishPhonemizer::fallbackFrom(defaultChain)),
            "həlo " + expected);
}

}  // namespace
}  // namespace tessaro
