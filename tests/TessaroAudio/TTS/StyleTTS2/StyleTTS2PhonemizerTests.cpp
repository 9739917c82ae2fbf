/*
 * Exercises StyleTTS2Phonemizer, which turns text into a space-joined phoneme string word by word
 * from a lowercase lexicon, a case-sensitive table, spelled-out capital letters and a fallback
 * WordPhonemizer, and encode, which maps that string to ids after a leading pad. Words nothing can
 * resolve are passed through unchanged, and an error is raised only when no word at all resolves.
 * The fixture points AppLogger's console at /dev/null for each test and gives back the earlier
 * descriptor in TearDown. The last test runs with empty tables and the phonemizer's own default
 * fallback.
 */
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Phonemizer.h"

#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Error.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace tessaro {
namespace {

// Answers from a table, records the words it was asked, and throws for "boom".
class TableFallback final : public WordPhonemizer {
public:
  explicit TableFallback(std::map<std::string, std::vector<std::string>> answers) : answers_(std::move(answers)) {}
  std::optional<std::vector<std::string>> phonemize(const std::string& word) override {
    // asked and the lookup both happen under the lock; the tests read asked only after phonemize
    // has returned.
    std::lock_guard lock(mutex_);
    asked.push_back(word);
    // The word is recorded before the throw, so a failing lookup still shows up in asked.
    if (word == "boom") throw std::runtime_error("model broke");
    if (auto it = answers_.find(word); it != answers_.end()) return it->second;
    return std::nullopt;
  }
  std::vector<std::string> asked;

private:
  std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> answers_;
};

class StyleTTS2PhonemizerTest : public ::testing::Test {
protected:
  void SetUp() override {
    nullConsole_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    previousConsole_ = AppLogger::setConsoleDescriptor(nullConsole_);
  }
  void TearDown() override {
    AppLogger::setConsoleDescriptor(previousConsole_);
    ::close(nullConsole_);
  }
  // Entries use the capital shorthand (O, I) that the phonemizer expands, so "hello" comes out as
  // həlˈoʊ.
  StyleTTS2Phonemizer::Table lower_ = {{"hello", {"h", "ə", "l", "ˈO"}},
                                       {"polish", {"p", "ˈɑ", "l", "ɪ", "ʃ"}},
                                       {"don't", {"d", "ˈO", "n", "t"}},
                                       {"us", {"ʌ", "s"}},
                                       {"ai", {"ˈI"}},
                                       {"twenty", {"t", "w", "ˈɛ", "n", "t", "i"}},
                                       {"one", {"w", "ˈʌ", "n"}}};
  StyleTTS2Phonemizer::Table exact_ = {{"Polish", {"p", "ˈO", "l", "ɪ", "ʃ"}}, {"N", {"ˈɛ", "n"}}, {"A", {"ˈA"}},
                                       {"S", {"ˈɛ", "s"}},                      {"U", {"j", "ˈu"}}};
  // Keys differ only in case, which shows the fallback is asked with the word's own
  // capitalisation.
  TableFallback fallback_{{{"nasaxx", {"n", "æ"}}, {"Nasa", {"n", "ˈæ", "s", "ə"}}, {"NASAXX", {"x"}}}};
  int nullConsole_ = -1;
  // Starts as stderr's descriptor; SetUp replaces it with whatever AppLogger held before.
  int previousConsole_ = 2;
};

TEST_F(StyleTTS2PhonemizerTest, WordsComeFromTheMapsLettersAndFallbackInThatOrder) {
  StyleTTS2Phonemizer phonemizer(lower_, exact_, &fallback_);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hello", "həlˈoʊ"},
      {"Hello, Polish polish!", "həlˈoʊ , pˈoʊlɪʃ pˈɑlɪʃ !"},
      {"Don't", "dˈoʊnt"},
      {"NASA", "ˈɛn ˈeɪ ˈɛs ˈeɪ"},
      {"Nasa", "nˈæsə"},
      {"NASAXX", "x"},
      {"US us", "jˈu ˈɛs ʌs"},
      {"AI", "ˈaɪ"},
      {"21", "twˈɛnti wˈʌn"},
      {"hello zzz boom", "həlˈoʊ zzz boom"},
      {"  ...  ", ". . ."},
      {" \n\t ", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(phonemizer.phonemize(text), expected) << text;
}

TEST_F(StyleTTS2PhonemizerTest, NothingResolvedFailsNamingTheFirstFortyCharacters) {
  StyleTTS2Phonemizer phonemizer(lower_, exact_, &fallback_);
  // The input is 44 characters, so the message quotes it cut after the first 40.
  const std::string text = "qqqq boom zzzz wwww xxxx yyyy vvvv kkkk jjjj";
  try {
    phonemizer.phonemize(text);
    FAIL() << "no failure";
  } catch (const StyleTTS2Error& error) {
    EXPECT_EQ(error.kind(), StyleTTS2Error::Kind::phonemizationFailed);
    EXPECT_EQ(std::string(error.what()), "StyleTTS2 phonemization failed: no words resolved by lexicon or G2P (input='" +
                                             text.substr(0, 40) + "')");
  }
}

TEST_F(StyleTTS2PhonemizerTest, AnOverrideWithoutLetterEntriesUsesTheLexicon) {
  StyleTTS2Phonemizer phonemizer(lower_, {}, &fallback_);
  EXPECT_EQ(phonemizer.phonemize("AI"), "ˈaɪ");
  // With no letter entries, an all-capital word is looked up in lowercase in the lexicon, and the
  // fallback is never asked.
  EXPECT_EQ(phonemizer.phonemize("US"), "ʌs");
  EXPECT_TRUE(fallback_.asked.empty());
}

TEST_F(StyleTTS2PhonemizerTest, EncodeGivesIdsAfterThePad) {
  StyleTTS2Phonemizer phonemizer(lower_, exact_, &fallback_);
  // "..." phonemizes to ". . .", so the ids are pad 0, then 4 for each dot and 16 for each space;
  // whitespace alone gives just the pad.
  EXPECT_EQ(phonemizer.encode("..."), (std::vector<std::int32_t>{0, 4, 16, 4, 16, 4}));
  EXPECT_EQ(phonemizer.encode("  "), (std::vector<std::int32_t>{0}));
}

TEST_F(StyleTTS2PhonemizerTest, ShorthandExpandsOnlyTheFiveCapitals) {
  // A, O, I, Y and W become eɪ, oʊ, aɪ, ɔɪ and aʊ; the lowercase vowels, B and ə pass through
  // unchanged.
  EXPECT_EQ(StyleTTS2Phonemizer::expandMisakiShorthand("AOIYWaoiBə"), "eɪoʊaɪɔɪaʊaoiBə");
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

// Without the neural model's assets (a private home holds none), espeak-ng answers.
TEST(StyleTTS2PhonemizerDefaultFallbackTest, EnglishTextBecomesIdsWithoutAnyModel) {
  // No tables and no fallback pointer, so every word goes to the phonemizer's built-in fallback.
  StyleTTS2Phonemizer phonemizer({}, {});
  const std::string phonemes = phonemizer.phonemize("Hello world, it is 3:30 pm.");
  // U+02C8 is the IPA primary stress mark, so its presence shows real phonemes came back; no
  // digits shows that 3:30 was read out as words.
  EXPECT_NE(phonemes.find("\u02C8"), std::string::npos) << phonemes;
  EXPECT_EQ(phonemes.find_first_of("0123456789"), std::string::npos) << phonemes;
  const auto ids = phonemizer.encode("Hello world.");
  ASSERT_GT(ids.size(), 6u);
  EXPECT_EQ(ids.front(), 0);
  EXPECT_EQ(ids.back(), 4) << "the full stop";
}

}  // namespace
}  // namespace tessaro
