// The CTC tokenizer: its folder, its errors and its three encodings.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcTokenizer.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace tessaro;
using nlohmann::json;
using tolvane::test::errorText;
namespace fs = std::filesystem;

namespace ctc_tokenizer_tests {

// The word-boundary piece. encode puts it before the text, so with no merges "a" encodes as {1,
// 2}.
const std::string marker = "\u2581";

// Writes a minimal BPE tokenizer.json with the ids ▁ 1, a 2, b 3, ▁a 4 and ab 5, plus the caller's
// merges. The folder is created first.
void writeTokenizer(const fs::path& folder, const json& merges) {
  fs::create_directories(folder);
  const json vocab{{marker, 1}, {"a", 2}, {"b", 3}, {marker + "a", 4}, {"ab", 5}};
  std::ofstream(folder / "tokenizer.json") << json{{"model", {{"type", "BPE"}, {"vocab", vocab}, {"merges", merges}}}}.dump();
}

// Application support that cannot be found.
class NoFolders final : public platform::Folders {
public:
  // Every location is empty, so loading through these folders fails with the application-support
  // error.
  fs::path applicationSupport() const override { return {}; }
  fs::path caches() const override { return {}; }
  fs::path configuration() const override { return {}; }
  fs::path temporary() const override { return {}; }
  fs::path resources() const override { return {}; }
};

TEST(CtcTokenizerTests, EncodingsWithAndWithoutTheWordBoundary) {
  tolvane::test::TemporaryFolder folder;
  // The only merge joins "▁" and "a", and there is none for "a b", so "ab" (5) can never form.
  writeTokenizer(folder.path(), json::array({marker + " a"}));
  const auto tokenizer = CtcTokenizer::load(folder.path());
  // "ab" becomes ▁ a b, then ▁a b: {4, 3}. Without the boundary it stays a b: {2, 3}.
  EXPECT_EQ(tokenizer->encode("ab"), (std::vector<std::int64_t>{4, 3}));
  EXPECT_EQ(tokenizer->encodeWithoutBoundary("ab"), (std::vector<std::int64_t>{2, 3}));
  EXPECT_EQ(tokenizer->encodeVariants("ab"), (std::vector<std::vector<std::int64_t>>{{4, 3}, {2, 3}}));
  // Variants list the boundary form first. Empty text gives the marker alone, {1}, and an empty
  // encoding.
  EXPECT_EQ(tokenizer->encodeVariants(""), (std::vector<std::vector<std::int64_t>>{{1}, {}}));
}

TEST(CtcTokenizerTests, EqualEncodingsGiveOneVariant) {
  tolvane::test::TemporaryFolder folder;
  // Both encodings merge into the same single token.
  const json vocab{{"a", 2}, {"b", 3}, {"ab", 5}, {"\u2581ab", 5}};
  std::ofstream(folder / "tokenizer.json")
      << json{{"model", {{"type", "BPE"}, {"vocab", vocab}, {"merges", {"a b", "\u2581 ab"}}}}}.dump();
  const auto tokenizer = CtcTokenizer::load(folder.path());
  EXPECT_EQ(tokenizer->encodeVariants("ab"), (std::vector<std::vector<std::int64_t>>{{5}}));
}

TEST(CtcTokenizerTests, DefaultFolderIsTheSmallCtcModelsFolder) {
  tolvane::test::TemporaryFolder root;
  const platform::RootedFolders folders(root.path());
  // The same folder that CtcModels uses as the ctc110m default cache, under the given root.
  const fs::path expected = root / "share" / "TessaroAudio" / "Models" / "parakeet-ctc-110m-coreml";
  EXPECT_EQ(errorText([&] { CtcTokenizer::load(folders); }), "tokenizer.json not found at " + expected.string());
  writeTokenizer(expected, json::array());
  EXPECT_EQ(CtcTokenizer::load(folders)->encode("a"), (std::vector<std::int64_t>{1, 2}));
  // Without an application-support folder, load fails before it looks for any file.
  EXPECT_EQ(errorText([] { CtcTokenizer::load(NoFolders()); }), "Application Support directory not found");
}

TEST(CtcTokenizerTests, LoadFailuresAreWrapped) {
  tolvane::test::TemporaryFolder folder;
  // A Unigram model is rejected by the BPE tokenizer. CtcTokenizer wraps that failure as
  // initializationFailed and keeps the original exception in underlying().
  std::ofstream(folder / "tokenizer.json") << R"({"model": {"type": "Unigram"}})";
  try {
    CtcTokenizer::load(folder.path());
    // Reached only if load does not throw.
    FAIL();
  } catch (const CtcTokenizer::Error& error) {
    EXPECT_EQ(error.kind(), CtcTokenizer::Error::Kind::initializationFailed);
    EXPECT_STREQ(error.what(),
                 "Failed to initialize HuggingFace tokenizer: Unsupported tokenizer type: Unigram. Only 'BPE' is "
                 "supported.");
    EXPECT_THROW(std::rethrow_exception(error.underlying()), BpeTokenizer::Error);
  }
  std::ofstream(folder / "tokenizer.json") << "not json";
  // rfind at position 0 is a starts-with check: text that is not JSON is wrapped with the same
  // prefix.
  EXPECT_EQ(errorText([&] { CtcTokenizer::load(folder.path()); }).rfind("Failed to initialize HuggingFace tokenizer: ", 0),
            0u);
  EXPECT_EQ(CtcTokenizer::Error::missingFile("vocab.json", folder.path()).what(),
            "Missing required file 'vocab.json' in " + folder.path().string());
}

}  // namespace ctc_tokenizer_tests
