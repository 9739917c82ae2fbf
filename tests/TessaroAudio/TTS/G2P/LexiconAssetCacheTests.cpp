/*
 * Tests LexiconAssetCache, which reads us_lexicon_cache.json into a lowercase word table and a
 * case-sensitive table, keeping only tokens in the allowed set. It also tests the letter-name list
 * in EnglishInitialisms. Reloading is the subtle part: a load with a non-empty case-sensitive
 * table sticks, while an empty one makes every call read the file again. Failures either keep or
 * clear the tables, depending on the kind of failure.
 */
#include "TessaroAudio/TTS/G2P/EnglishInitialisms.h"
#include "TessaroAudio/TTS/G2P/LexiconAssetCache.h"
#include "TessaroAudio/TTS/Shared/TTSError.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

class LexiconAssetCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("lexicon-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  void write(const std::string& json) { std::ofstream(folder_ / "us_lexicon_cache.json") << json; }
  // Every refusal must be a TTSError of kind processingFailed; the text is returned for
  // comparison.
  std::string failureOf(LexiconAssetCache& cache, const std::set<std::string>& allowed) {
    try {
      cache.ensureLoaded(folder_, allowed);
    } catch (const TTSError& error) {
      EXPECT_EQ(error.kind(), TTSError::Kind::processingFailed);
      return error.what();
    }
    return "no failure";
  }
  fs::path folder_;
};

TEST_F(LexiconAssetCacheTest, LoadsAndKeepsOnlyAllowedTokens) {
  // Disallowed tokens are dropped one by one, so "xyz" stays as an empty entry rather than
  // disappearing. Unknown top-level keys such as "other" are ignored.
  write(R"({"lower":{"cat":["k","æ","t"],"xyz":["Q"]},"caseSensitive":{"Polish":["p","o"]},"other":1})");
  LexiconAssetCache cache;
  cache.ensureLoaded(folder_, {"k", "t", "p"});
  const auto lexicons = cache.lexicons();
  EXPECT_EQ(lexicons.word, (LexiconAssetCache::Table{{"cat", {"k", "t"}}, {"xyz", {}}}));
  EXPECT_EQ(lexicons.caseSensitive, (LexiconAssetCache::Table{{"Polish", {"p"}}}));
  // Loaded with a case-sensitive table: later calls neither read nor refilter.
  write("not json");
  cache.ensureLoaded(folder_, {"æ"});
  EXPECT_EQ(cache.lexicons().word.at("cat"), (std::vector<std::string>{"k", "t"}));
}

// With an empty case-sensitive table, the second call rereads the file and replaces the word
// table, so "cat" is gone.
TEST_F(LexiconAssetCacheTest, AnEmptyCaseSensitiveTableMakesEveryCallReadAgain) {
  write(R"({"lower":{"cat":["k","t"]},"caseSensitive":{}})");
  LexiconAssetCache cache;
  cache.ensureLoaded(folder_, {"k"});
  write(R"({"lower":{"dog":["d"]},"caseSensitive":{}})");
  cache.ensureLoaded(folder_, {"d"});
  EXPECT_EQ(cache.lexicons().word, (LexiconAssetCache::Table{{"dog", {"d"}}}));
}

// A missing file, or a file whose lower table gives no allowed entries, throws but leaves the
// earlier tables. A file that exists but fails to parse throws and empties both tables.
TEST_F(LexiconAssetCacheTest, RefusalsSayWhyAndKeepOrEmptyTheCacheAsDesigned) {
  LexiconAssetCache cache;
  EXPECT_EQ(failureOf(cache, {"k"}), "Processing failed: Missing lexicon cache (expected us_lexicon_cache.json)");
  EXPECT_TRUE(cache.lexicons().word.empty());

  write(R"({"lower":{"cat":["k"]},"caseSensitive":{}})");
  cache.ensureLoaded(folder_, {"k"});
  write(R"({"lower":{},"caseSensitive":{"US":["k"]}})");
  EXPECT_EQ(failureOf(cache, {"k"}), "Processing failed: us_lexicon_cache.json had no entries within the allowed token set");
  EXPECT_EQ(cache.lexicons().word.size(), 1u) << "a lexicon without entries changes nothing";
  fs::remove(folder_ / "us_lexicon_cache.json");
  EXPECT_EQ(failureOf(cache, {"k"}), "Processing failed: Missing lexicon cache (expected us_lexicon_cache.json)");
  EXPECT_EQ(cache.lexicons().word.size(), 1u) << "a missing file changes nothing";

  // The broken forms are a missing caseSensitive key, non-JSON text, lower given as an array, and
  // a non-string token. Each follows a good load, so the clearing is visible.
  for (const char* broken : {R"({"lower":{"cat":["k"]}})", "not json", R"({"lower":[],"caseSensitive":{}})",
                             R"({"lower":{"cat":[1]},"caseSensitive":{}})"}) {
    write(R"({"lower":{"cat":["k"]},"caseSensitive":{}})");
    cache.ensureLoaded(folder_, {"k"});
    write(broken);
    EXPECT_EQ(failureOf(cache, {"k"}).rfind("Processing failed: Failed to load lexicon cache: ", 0), 0u) << broken;
    EXPECT_TRUE(cache.lexicons().word.empty()) << broken;
    EXPECT_TRUE(cache.lexicons().caseSensitive.empty()) << broken;
  }
}

// Only the capitalized "US" and "AI" are overrides, and the set holds exactly these two, so
// lookups must keep case.
TEST(EnglishInitialismsTest, OnlyTheCapitalFormsAreLetterNames) {
  const auto& words = EnglishInitialisms::letterNameOverrides();
  EXPECT_TRUE(words.count("US"));
  EXPECT_TRUE(words.count("AI"));
  EXPECT_FALSE(words.count("us"));
  EXPECT_FALSE(words.count("Ai"));
  EXPECT_EQ(words.size(), 2u);
}

}  // namespace
}  // namespace tessaro
