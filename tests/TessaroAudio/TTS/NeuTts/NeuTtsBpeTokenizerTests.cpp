/*
 * Tests the byte-level BPE tokenizer built from tokenizer.json content. The helper make nests a
 * vocab and merges under "model" with type "BPE", and extra root keys such as pre_tokenizer or
 * added_tokens are kept beside it. byteVocab gives each byte substitute the byte's own value as
 * its id, so encode exposes the raw bytes. The tests cover the byte table, splitting by pattern,
 * merge ranking, a random comparison of the merge loop with a rescanning reference, choosing the
 * pattern from pre_tokenizer, and the error messages.
 */
#include "TessaroAudio/TTS/NeuTts/NeuTtsBpeTokenizer.h"

#include "tests/TessaroAudio/TTS/NeuTts/RescanningBpe.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <random>

namespace tessaro {
namespace {

using Json = nlohmann::json;
using tolvane::test::errorText;

const std::string kSpace = "\u0120";  // the blank's substitute

std::shared_ptr<const NeuTtsBpeTokenizer> make(const Json& vocab, const Json& merges, const Json& extra = Json::object()) {
  Json root = extra;
  // Assigned after copying extra, so a "model" key in extra is replaced.
  root["model"] = {{"type", "BPE"}, {"vocab", vocab}, {"merges", merges}};
  return NeuTtsBpeTokenizer::fromJson(root.dump());
}

// Every byte substitute as its own token, ids 0…255 in byte order.
Json byteVocab() {
  Json vocab = Json::object();
  for (int byte = 0; byte < 256; ++byte) vocab[NeuTtsBpeTokenizer::byteChars()[static_cast<std::size_t>(byte)]] = byte;
  return vocab;
}

TEST(NeuTtsBpeTokenizerTest, TheByteTableKeepsPrintableBytesAndShiftsTheRest) {
  const auto& table = NeuTtsBpeTokenizer::byteChars();
  EXPECT_EQ(table[0], "\u0100");
  EXPECT_EQ(table[32], "\u0120");
  EXPECT_EQ(table[127], "\u0121");
  EXPECT_EQ(table[160], "\u0142");
  EXPECT_EQ(table[173], "\u0143");
  EXPECT_EQ(table['a'], "a");
  EXPECT_EQ(table[161], "\u00A1");
  EXPECT_EQ(table[255], "\u00FF");
  // 256 distinct entries show that no two bytes share a substitute, so the mapping can be
  // reversed.
  std::set<std::string> distinct(table.begin(), table.end());
  EXPECT_EQ(distinct.size(), 256u);
  // Each byte of a multi-byte UTF-8 character becomes its own entry, so the two-byte character
  // gives two.
  EXPECT_EQ(NeuTtsBpeTokenizer::mapBytes("a \xC3\xA9"), (std::vector<std::string>{"a", kSpace, "\u00C3", "\u00A9"}));
  EXPECT_EQ(NeuTtsBpeTokenizer::defaultPattern.size(), 110u);
}

TEST(NeuTtsBpeTokenizerTest, TheDefaultPatternSplitsWordsBlanksAndDigits) {
  const auto tokenizer = make(byteVocab(), Json::array());
  EXPECT_EQ(tokenizer->splitPattern(), NeuTtsBpeTokenizer::defaultPattern);
  EXPECT_TRUE(tokenizer->encode("").empty());
  // The blank stays attached to the word that follows it.
  EXPECT_EQ(tokenizer->pieces("hello world"), (std::vector<std::string>{"hello", " world"}));
  EXPECT_EQ(tokenizer->pieces("2024"), (std::vector<std::string>{"2", "0", "2", "4"}));
  EXPECT_EQ(tokenizer->pieces("I'LL go!!\n\nnow  "),
            (std::vector<std::string>{"I", "'LL", " go", "!!\n\n", "now", "  "}));
  // Marker-like text gets no special treatment and is split like ordinary text.
  EXPECT_EQ(tokenizer->pieces("<|im_start|>"), (std::vector<std::string>{"<|", "im", "_start", "|>"}));
  // One id per byte with no merges; the second piece starts with the blank.
  EXPECT_EQ(tokenizer->encode("hi yo"), (std::vector<int64_t>{'h', 'i', 32, 'y', 'o'}));
  EXPECT_EQ(tokenizer->encode("\xC3\xA9"), (std::vector<int64_t>{0xC3, 0xA9}));
}

TEST(NeuTtsBpeTokenizerTest, MergesGoByRankAndEitherWritingGivesTheSameRanks) {
  const auto vocab = Json{{"a", 1}, {"b", 2}, {"c", 3}, {"ab", 4}, {"bc", 5}};
  const std::vector<std::string> abc{"a", "b", "c"};
  // "a b" has rank 0 and merges first, which uses up "b", so "b c" can no longer form and "c"
  // stays alone.
  EXPECT_EQ(make(vocab, {"a b", "b c"})->bpe(abc), (std::vector<std::string>{"ab", "c"}));
  EXPECT_EQ(make(vocab, {"b c"})->bpe(abc), (std::vector<std::string>{"a", "bc"}));
  // With the order reversed, "bc" forms first and encode maps "a" to 1 and "bc" to 5.
  EXPECT_EQ(make(vocab, {"b c", "a b"})->encode("abc"), (std::vector<int64_t>{1, 5}));

  const auto written = make(vocab, {"a b", "b c", "c a"});
  const auto paired = make(vocab, Json::parse(R"([["a","b"],["b","c"],["c","a"]])"));
  EXPECT_EQ(written->mergeRanks(), paired->mergeRanks());
  // Entries of another shape are skipped but keep their position; a later
  // duplicate takes the rank.
  const auto mixed = make(vocab, Json::parse(R"([["a","b"],["x","y","z"],"b c",7,["a","b"]])"));
  // A rank is the entry's index in the list: "b c" sits at 2, and the second ["a","b"] at 4
  // overrides the first at 0. The three-element array at 1 and the number 7 at 3 are skipped.
  EXPECT_EQ(mixed->mergeRanks(), (std::unordered_map<std::string, int64_t>{{"b c", 2}, {"a b", 4}}));
  // Rank 2 for "b c" beats rank 4 for "a b", so "bc" forms.
  EXPECT_EQ(mixed->bpe(abc), (std::vector<std::string>{"a", "bc"}));

  // Equal ranks: the leftmost pair merges first ("a a a" → "aa", "a").
  EXPECT_EQ(make(vocab, {"a a"})->bpe({"a", "a", "a"}), (std::vector<std::string>{"aa", "a"}));
  // Symbols without an id are dropped; added tokens get no special handling.
  const auto tokenizer = make(Json{{"a", 1}, {"<|x|>", 99}}, Json::array(),
                              Json{{"added_tokens", Json::array({Json{{"id", 99}, {"content", "<|x|>"}}})}});
  // Without merges only single bytes are symbols, and only "a" has an id, so the "<|x|>" content
  // is never matched whole.
  EXPECT_EQ(tokenizer->encode("a<|x|>b"), (std::vector<int64_t>{1}));
}

TEST(NeuTtsBpeTokenizerTest, TheQueueMergesAsThePlainLoopDoes) {
  // A fixed seed makes every failing round reproducible from the printed round number and merges.
  std::mt19937 generator(59);
  for (int round = 0; round < 300; ++round) {
    const int letters = 2 + static_cast<int>(generator() % 5);
    std::vector<std::string> alphabet;
    for (int i = 0; i < letters; ++i) alphabet.emplace_back(1, static_cast<char>('a' + i));
    // Merges over the letters and some of their joins, with repeats.
    std::vector<std::string> known(alphabet);
    Json merges = Json::array();
    const int mergeCount = static_cast<int>(generator() % 30);
    for (int m = 0; m < mergeCount; ++m) {
      const auto& left = known[generator() % known.size()];
      const auto& right = known[generator() % known.size()];
      merges.push_back(left + " " + right);
      // The cap at 40 symbols keeps later merges drawn from a bounded pool.
      if (known.size() < 40) known.push_back(left + right);
    }
    // An empty vocab is enough here, since bpe works on symbol strings and never looks up ids.
    const auto tokenizer = make(Json::object(), merges);
    std::vector<std::string> symbols;
    const std::size_t length = generator() % 60;
    for (std::size_t i = 0; i < length; ++i) symbols.push_back(alphabet[generator() % alphabet.size()]);
    ASSERT_EQ(tokenizer->bpe(symbols), test::rescanningBpe(symbols, tokenizer->mergeRanks())) << round << " " << merges.dump();
  }
}

TEST(NeuTtsBpeTokenizerTest, ThePatternComesFromASplitPreTokenizer) {
  const Json digitsTogether = {{"type", "Split"}, {"pattern", {{"Regex", "\\p{N}+|\\S"}}}};
  struct Case {
    Json preTokenizer;
    std::string pattern;
  };
  // In order: a Split with a Regex is used directly, a Sequence is searched for its Split, and a
  // plain-string pattern, a "String" pattern or a non-object all fall back to the default.
  for (const Case& c : std::vector<Case>{
           {digitsTogether, "\\p{N}+|\\S"},
           {Json{{"type", "Sequence"}, {"pretokenizers", Json::array({Json{{"type", "ByteLevel"}}, digitsTogether})}},
            "\\p{N}+|\\S"},
           {Json{{"type", "Split"}, {"pattern", "\\s+"}}, std::string(NeuTtsBpeTokenizer::defaultPattern)},
           {Json{{"type", "Split"}, {"pattern", {{"String", " "}}}}, std::string(NeuTtsBpeTokenizer::defaultPattern)},
           {Json::array(), std::string(NeuTtsBpeTokenizer::defaultPattern)}}) {
    EXPECT_EQ(make(byteVocab(), Json::array(), Json{{"pre_tokenizer", c.preTokenizer}})->splitPattern(), c.pattern)
        << c.preTokenizer.dump();
  }
  const auto digits = make(byteVocab(), Json::array(), Json{{"pre_tokenizer", digitsTogether}});
  // The blank matches neither alternative and yields no piece, while "\p{N}+" keeps the digits
  // together.
  EXPECT_EQ(digits->pieces("ab 2024"), (std::vector<std::string>{"a", "b", "2024"}));
}

TEST(NeuTtsBpeTokenizerTest, MalformedFilesAreRefusedWithTheirDetail) {
  const std::string prefix = "Malformed tokenizer.json: ";
  struct Case {
    std::string json;
    std::string message;
  };
  // Each case names the first missing or mistyped part: the root must be an object, model.vocab an
  // object and model.merges an array. A bad regex reports the ICU error name instead.
  for (const Case& c : std::vector<Case>{
           {"[]", prefix + "root is not an object"},
           {"{}", prefix + "missing model.vocab"},
           {R"({"model": []})", prefix + "missing model.vocab"},
           {R"({"model": {"vocab": []}})", prefix + "missing model.vocab"},
           {R"({"model": {"vocab": {}}})", prefix + "missing model.merges"},
           {R"({"model": {"vocab": {}, "merges": {}}})", prefix + "missing model.merges"},
           {R"({"model": {"vocab": {}, "merges": []}, "pre_tokenizer": {"type": "Split", "pattern": {"Regex": "(a"}}})",
            "Invalid split pattern: U_REGEX_MISMATCHED_PAREN"}}) {
    EXPECT_EQ(errorText([&] { NeuTtsBpeTokenizer::fromJson(c.json); }), c.message) << c.json;
  }
  // Truncated JSON surfaces as the parser's own exception and is not wrapped.
  EXPECT_THROW(NeuTtsBpeTokenizer::fromJson("{\"model\""), nlohmann::json::parse_error);
  // Values that are not whole numbers are skipped, not refused.
  const auto tokenizer = NeuTtsBpeTokenizer::fromJson(R"({"model": {"vocab": {"a": 1.5, "b": "2", "c": 3}, "merges": []}})");
  // Only "c" has a whole-number id, so "a" and "b" are left out.
  EXPECT_EQ(tokenizer->vocab().size(), 1u);
  EXPECT_EQ(tokenizer->encode("abc"), (std::vector<int64_t>{3}));

  tolvane::test::TemporaryFolder folder;
  // Building from a path throws std::system_error when the file is absent.
  EXPECT_THROW(NeuTtsBpeTokenizer(folder.path() / "tokenizer.json"), std::system_error);
  std::ofstream(folder.path() / "tokenizer.json") << R"({"model": {"vocab": {"h": 7}, "merges": []}})";
  // With no merges, each "h" is looked up on its own and gives 7.
  EXPECT_EQ(NeuTtsBpeTokenizer(folder.path() / "tokenizer.json").encode("hh"), (std::vector<int64_t>{7, 7}));
}

}  // namespace
}  // namespace tessaro
