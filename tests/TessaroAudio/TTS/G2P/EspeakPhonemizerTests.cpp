/*
 * Tests the espeak phonemizer and the English fallback chain. The first two tests call the shared
 * instance directly. Its symbols must each be one cleaner character that StyleTTS2TextCleaner
 * encodes as one id, and concurrent callers must get the same answers as a single caller.
 * ScriptedPhonemizer lets the last test put any answer or exception on either side of
 * EnglishFallbackPhonemizer.
 */
#include "TessaroAudio/TTS/G2P/EspeakPhonemizer.h"

#include "TessaroAudio/TTS/G2P/G2PModelError.h"
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2TextCleaner.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace tessaro {
namespace {

// Concatenates symbols with no separator, giving the IPA string the cleaner encodes.
std::string joined(const std::vector<std::string>& symbols) {
  std::string out;
  for (const auto& symbol : symbols) out += symbol;
  return out;
}

TEST(EspeakPhonemizerTest, CommonWordsGiveIpaWithAStressMarkTheCleanerKeeps) {
  for (const char* word : {"hello", "water", "computer", "yesterday"}) {
    const auto symbols = EspeakPhonemizer::shared().phonemize(word);
    ASSERT_TRUE(symbols.has_value()) << word;
    const std::string ipa = joined(*symbols);
    // Each word's IPA must contain the stress mark named in the test.
    EXPECT_NE(ipa.find("\u02C8"), std::string::npos) << word << ": " << ipa;
    for (const auto& symbol : *symbols) {
      // Each symbol must be one cleaner character with no space, parenthesis or underscore, so the
      // encoded id count checked below equals the symbol count.
      EXPECT_EQ(StyleTTS2TextCleaner::characters(symbol).size(), 1u) << symbol;
      EXPECT_EQ(symbol.find_first_of(" ()_"), std::string::npos) << word << ": " << ipa;
    }
    EXPECT_EQ(StyleTTS2TextCleaner::encode(ipa, false).size(), symbols->size()) << word << ": " << ipa;
    const auto ids = StyleTTS2TextCleaner::encode(ipa, false);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 156), ids.end()) << word;
  }
  // Empty input gives no answer rather than an empty list.
  EXPECT_EQ(EspeakPhonemizer::shared().phonemize(""), std::nullopt);
}

// Expected answers come from one thread first. Then eight threads repeat all six words ten times,
// and each thread counts mismatches in its own slot so no counter is shared.
TEST(EspeakPhonemizerTest, EightThreadsGetTheAnswersOfOne) {
  const std::vector<std::string> words = {"hello", "world", "phoneme", "synthesis", "river", "garden"};
  std::vector<std::optional<std::vector<std::string>>> expected;
  for (const auto& word : words) expected.push_back(EspeakPhonemizer::shared().phonemize(word));
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round) {
        for (size_t i = 0; i < words.size(); ++i) {
          mismatches[static_cast<size_t>(t)] += EspeakPhonemizer::shared().phonemize(words[i]) != expected[i];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int count : mismatches) EXPECT_EQ(count, 0);
}

// Test double that returns whatever its function returns, or lets its function's exception
// through.
class ScriptedPhonemizer final : public WordPhonemizer {
public:
  explicit ScriptedPhonemizer(std::function<std::optional<std::vector<std::string>>(const std::string&)> answer)
      : answer_(std::move(answer)) {}
  std::optional<std::vector<std::string>> phonemize(const std::string& word) override { return answer_(word); }

private:
  std::function<std::optional<std::vector<std::string>>(const std::string&)> answer_;
};

// The model's answer wins when present. No answer, a vocabulary load failure, or a runtime error
// from a damaged model folder falls back to espeak. A G2PModelError from decoder prediction
// propagates to the caller.
TEST(EnglishFallbackPhonemizerTest, EspeakAnswersWhenTheModelHasNoAnswerOrNoAssets) {
  ScriptedPhonemizer espeak([](const std::string&) { return std::vector<std::string>{"e"}; });
  ScriptedPhonemizer answers([](const std::string&) { return std::vector<std::string>{"m"}; });
  ScriptedPhonemizer silent([](const std::string&) { return std::nullopt; });
  ScriptedPhonemizer noAssets([](const std::string&) -> std::optional<std::vector<std::string>> {
    throw G2PModelError::vocabLoadFailed("missing");
  });
  ScriptedPhonemizer brokenModel([](const std::string&) -> std::optional<std::vector<std::string>> {
    throw std::runtime_error("damaged model folder");
  });
  ScriptedPhonemizer failsPredicting([](const std::string&) -> std::optional<std::vector<std::string>> {
    throw G2PModelError::decoderPredictionFailed();
  });
  using Symbols = std::optional<std::vector<std::string>>;
  EXPECT_EQ(EnglishFallbackPhonemizer(answers, espeak).phonemize("w"), Symbols(std::vector<std::string>{"m"}));
  EXPECT_EQ(EnglishFallbackPhonemizer(silent, espeak).phonemize("w"), Symbols(std::vector<std::string>{"e"}));
  EXPECT_EQ(EnglishFallbackPhonemizer(noAssets, espeak).phonemize("w"), Symbols(std::vector<std::string>{"e"}));
  EXPECT_EQ(EnglishFallbackPhonemizer(brokenModel, espeak).phonemize("w"), Symbols(std::vector<std::string>{"e"}));
  EXPECT_THROW(EnglishFallbackPhonemizer(failsPredicting, espeak).phonemize("w"), G2PModelError);
}

}  // namespace
}  // namespace tessaro
