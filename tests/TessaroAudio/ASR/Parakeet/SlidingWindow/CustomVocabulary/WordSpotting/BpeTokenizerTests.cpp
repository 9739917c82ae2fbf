// Byte-pair encoding from a small tokenizer.json: symbols, case and
// compatibility forms, unknown symbols, added tokens, merge priority, the
// file's errors, and the indexed merge search against the plain one.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/BpeTokenizer.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <random>

using namespace tessaro;
using nlohmann::json;
using tolvane::test::errorText;

namespace {

// The word-boundary symbol: each space becomes it, and it leads the text when encode's third
// argument is true; as the first vocabulary entry it gets id 10.
const std::string marker = "\u2581";

// One id per symbol of "▁helowrd" and a few merged pieces; "<unk>" only where a case puts it.
json tokenizerJson(const json& merges = json::array(), const json& added = json::array()) {
  json vocab = json::object();
  // Ids count up from 10 in listing order: ▁ 10, h 11, e 12, l 13, o 14, w 15, r 16, d 17, a 18.
  // The expected id lists below depend on this order.
  std::int64_t id = 10;
  for (const std::string& symbol : {marker, std::string("h"), std::string("e"), std::string("l"), std::string("o"),
                                   std::string("w"), std::string("r"), std::string("d"), std::string("a")})
    vocab[symbol] = id++;
  // Merged pieces get ids 40 to 42, apart from the single symbols, and appear only when a merge
  // rule produces them.
  vocab["aa"] = 40;
  vocab[marker + "h"] = 41;
  vocab["ll"] = 42;
  return json{{"version", "1.0"},
              {"normalizer", nullptr},
              {"model", {{"type", "BPE"}, {"vocab", vocab}, {"merges", merges}}},
              {"added_tokens", added}};
}

// Parses from the JSON text, as a file would be read, rather than from a parsed object.
std::shared_ptr<const BpeTokenizer> make(const json& description) { return BpeTokenizer::fromJson(description.dump()); }

TEST(BpeTokenizerTests, HelloWorldSplitsIntoLowerCaseSymbolsWithMarkers) {
  // There are no merges here, so every character stays its own symbol and maps straight to its
  // vocabulary id.
  const auto tokenizer = make(tokenizerJson());
  // ▁ h e l l o ▁ w o r l d
  EXPECT_EQ(tokenizer->encode("Hello World", false, true),
            (std::vector<std::int64_t>{10, 11, 12, 13, 13, 14, 10, 15, 14, 16, 13, 17}));
  // Without merges, the second flag makes no difference to this text.
  EXPECT_EQ(tokenizer->encode("Hello World", true, true), tokenizer->encode("Hello World", false, true));
  EXPECT_EQ(tokenizer->encode("hello", false, false), (std::vector<std::int64_t>{11, 12, 13, 13, 14}));
  // Empty text gives no ids unless the marker is asked for; then the marker alone (10) comes out.
  EXPECT_TRUE(tokenizer->encode("", false, false).empty());
  EXPECT_EQ(tokenizer->encode("", false, true), (std::vector<std::int64_t>{10}));
}

TEST(BpeTokenizerTests, LowerCasingComesBeforeCompatibilityComposition) {
  const auto tokenizer = make(tokenizerJson());
  // Full-width capital A lower-cases to full-width a, which NFKC makes "a".
  EXPECT_EQ(tokenizer->encode("\uFF21"), (std::vector<std::int64_t>{18}));
  // A letter with a combining mark is one symbol.
  json description = tokenizerJson();
  // é is added as one precomposed symbol. "E" plus a combining acute lower-cases to "e" plus the
  // mark, and composition then joins them into é, id 50.
  description["model"]["vocab"]["\u00E9"] = 50;
  EXPECT_EQ(make(description)->encode("E\u0301"), (std::vector<std::int64_t>{50}));
}

TEST(BpeTokenizerTests, UnknownSymbolsTakeTheUnknownIdOrZero) {
  json description = tokenizerJson();
  // "?" is in no table. With no <unk> anywhere it gets 0, then the vocabulary's <unk> 3, then an
  // added <unk> 7, which outranks the vocabulary's.
  EXPECT_EQ(make(description)->encode("h?"), (std::vector<std::int64_t>{11, 0}));
  description["model"]["vocab"]["<unk>"] = 3;
  EXPECT_EQ(make(description)->encode("h?"), (std::vector<std::int64_t>{11, 3}));
  description["added_tokens"] = json::array({{{"content", "<unk>"}, {"id", 7}}});
  EXPECT_EQ(make(description)->encode("h?"), (std::vector<std::int64_t>{11, 7}));
}

TEST(BpeTokenizerTests, AddedTokensWinOverTheVocabulary) {
  // Only complete entries count. "e" has no id, the third entry has no content and "d" has a text
  // id, so e and d fall back to the vocabulary (12, 17). The second "h" replaces the first, which
  // leaves one added token, id 91.
  const json added = json::array({{{"content", "h"}, {"id", 90}, {"special", false}},
                                  {{"content", "e"}},
                                  {{"id", 5}},
                                  {{"content", "d"}, {"id", "7"}},
                                  {{"content", "h"}, {"id", 91}}});
  const auto tokenizer = make(tokenizerJson(json::array(), added));
  EXPECT_EQ(tokenizer->encode("hed"), (std::vector<std::int64_t>{91, 12, 17}));
  EXPECT_EQ(tokenizer->addedTokens().size(), 1u);
}

TEST(BpeTokenizerTests, OverlappingEqualPairsMergeLeftFirst) {
  const auto tokenizer = make(tokenizerJson(json::array({"a a"})));
  // In aaa the leftmost pair merges and takes the middle a, which leaves aa a = 40 18; aaaa
  // becomes two aa pieces in a single round.
  EXPECT_EQ(tokenizer->encode("aaa"), (std::vector<std::int64_t>{40, 18}));
  EXPECT_EQ(tokenizer->encode("aaaa"), (std::vector<std::int64_t>{40, 40}));
}

TEST(BpeTokenizerTests, EarlierMergesWinAndTheMarkerMergesLikeAnySymbol) {
  // "l l" ranks before "▁ h", so both apply; "h e" never becomes reachable
  // once "▁h" took the h.
  const auto tokenizer = make(tokenizerJson(json::array({"l l", marker + " h", "h e"})));
  // For ▁ h e l l o, round one merges ll (rank 0). In round two ▁ h (rank 1) beats h e (rank 2).
  // No rule then fits ▁h e ll o, so the result is 41 12 42 14.
  EXPECT_EQ(tokenizer->encode("hello", false, true), (std::vector<std::int64_t>{41, 12, 42, 14}));
}

TEST(BpeTokenizerTests, MergeTextsSplitAtTheFirstSpaceAfterTheLeftSymbol) {
  // Leading spaces are skipped, and the first space after the left symbol splits the text, so "c
  // d" keeps a space in its right symbol; "e", "f ", "" and "   " lack a side and are dropped.
  const auto tokenizer = make(tokenizerJson(json::array({"  a b", "c  d", "e", "f ", "", "   "})));
  // Only two of the six texts survive as merges.
  ASSERT_EQ(tokenizer->merges().size(), 2u);
  EXPECT_EQ(tokenizer->merges()[0], (BpeTokenizer::Merge{"a", "b"}));
  EXPECT_EQ(tokenizer->merges()[1], (BpeTokenizer::Merge{"c", " d"}));
}

TEST(BpeTokenizerTests, FileErrorsSayWhatIsWrong) {
  json wrongType = tokenizerJson();
  wrongType["model"]["type"] = "WordPiece";
  // The type match is case sensitive: "bpe" is rejected like any other type.
  json lowerType = tokenizerJson();
  lowerType["model"]["type"] = "bpe";
  json noMerges = tokenizerJson();
  noMerges["model"].erase("merges");
  json pairMerges = tokenizerJson(json::array({json::array({"a", "a"})}));
  json noVocab = tokenizerJson();
  noVocab["model"].erase("vocab");
  json textIds = tokenizerJson();
  // A single text id makes the whole vocabulary count as missing, just as a number for model.type
  // or an array pair in merges counts as a missing field.
  textIds["model"]["vocab"]["x"] = "1";
  json typeNumber = tokenizerJson();
  typeNumber["model"]["type"] = 1;
  const struct {
    json description;
    std::string text;
  } cases[] = {
      {json::array(), "Invalid JSON: Root is not a dictionary"},
      {json{{"added_tokens", json::array()}}, "Missing required field: model"},
      {json{{"model", "BPE"}}, "Missing required field: model"},
      {json{{"model", json::object()}}, "Missing required field: model.type"},
      {typeNumber, "Missing required field: model.type"},
      {wrongType, "Unsupported tokenizer type: WordPiece. Only 'BPE' is supported."},
      {lowerType, "Unsupported tokenizer type: bpe. Only 'BPE' is supported."},
      {noVocab, "Missing required field: model.vocab"},
      {textIds, "Missing required field: model.vocab"},
      {noMerges, "Missing required field: model.merges"},
      {pairMerges, "Missing required field: model.merges"},
  };
  // errorText returns the thrown error's text, and the dumped description shows which case failed.
  for (const auto& c : cases) EXPECT_EQ(errorText([&] { make(c.description); }), c.text) << c.description.dump();
  // Malformed JSON comes out as the JSON library's parse error, not as one of these messages.
  EXPECT_THROW(BpeTokenizer::fromJson("{\"model\": "), json::parse_error);
}

TEST(BpeTokenizerTests, LoadReadsTheFolderFile) {
  tolvane::test::TemporaryFolder folder;
  // A folder without the file fails with the full path that was searched.
  EXPECT_EQ(errorText([&] { BpeTokenizer::load(folder.path()); }),
            "tokenizer.json not found at " + (folder / "tokenizer.json").string());
  // The temporary stream closes at the end of the statement, so the file is complete before load
  // reads it.
  std::ofstream(folder / "tokenizer.json") << tokenizerJson(json::array({"a a"})).dump();
  // "aa" becomes id 40 through the rule "a a".
  EXPECT_EQ(BpeTokenizer::load(folder.path())->encode("aa"), (std::vector<std::int64_t>{40}));
}

// The merge rounds exactly as described: every round scans the whole merge
// list for every adjacent pair.
std::vector<std::int64_t> literalEncode(const BpeTokenizer& tokenizer, const std::string& text, bool prepend) {
  // Same order as encode: lower-case first, then compatibility composition, then each space
  // becomes a marker, with one leading marker when prepend is set.
  std::string marked = prepend ? marker : "";
  for (char c : UnicodeText::nfkc(UnicodeText::lowercased(text))) marked += c == ' ' ? marker : std::string(1, c);
  std::vector<std::string> symbols;
  for (auto character : UnicodeText::characters(marked)) symbols.emplace_back(character);
  const auto& merges = tokenizer.merges();
  // Rounds continue until fewer than two symbols remain or no adjacent pair has a rule.
  while (symbols.size() >= 2) {
    std::optional<std::size_t> best;
    std::size_t bestRank = 0;
    // For each pair the inner scan stops at its lowest-ranked rule; the strict comparison keeps
    // the leftmost pair among equal ranks, though only the rank is used afterwards.
    for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
      for (std::size_t rank = 0; rank < merges.size(); ++rank) {
        if (merges[rank].first == symbols[i] && merges[rank].second == symbols[i + 1]) {
          if (!best || rank < bestRank) {
            best = i;
            bestRank = rank;
          }
          break;
        }
      }
    }
    if (!best) break;
    // The chosen rule applies left to right at every non-overlapping place in the same round, so
    // aaaa becomes aa aa at once.
    const auto pair = merges[bestRank];
    std::vector<std::string> next;
    for (std::size_t i = 0; i < symbols.size();) {
      if (i + 1 < symbols.size() && symbols[i] == pair.first && symbols[i + 1] == pair.second) {
        next.push_back(pair.first + pair.second);
        i += 2;
      } else {
        next.push_back(symbols[i++]);
      }
    }
    symbols = next;
  }
  std::vector<std::int64_t> ids;
  for (const auto& symbol : symbols) {
    // Id lookup goes added token, vocabulary, added <unk>, vocabulary <unk>, then 0, the order the
    // unknown-symbol test shows.
    if (auto f = tokenizer.addedTokens().find(symbol); f != tokenizer.addedTokens().end()) ids.push_back(f->second);
    else if (auto v = tokenizer.vocab().find(symbol); v != tokenizer.vocab().end()) ids.push_back(v->second);
    else if (auto u = tokenizer.addedTokens().find("<unk>"); u != tokenizer.addedTokens().end()) ids.push_back(u->second);
    else if (auto w = tokenizer.vocab().find("<unk>"); w != tokenizer.vocab().end()) ids.push_back(w->second);
    else ids.push_back(0);
  }
  return ids;
}

TEST(BpeTokenizerTests, IndexedMergesEncodeLikeTheLiteralLoop) {
  // A fixed seed makes the merge table and the 500 texts the same on every run.
  std::mt19937 random(2801);
  // Upper case, a space, composed and decomposed é, a full-width capital and the marker itself
  // test normalisation as well as merging.
  const std::vector<std::string> alphabet{"a", "b", "c", "A", " ", "\u00E9", "e\u0301", "\uFF22", marker};
  std::vector<std::string> pieces{"a", "b", "c", marker, "\u00E9"};
  // Random merges over pieces that earlier merges can produce, duplicates included.
  json merges = json::array();
  json vocab = json::object();
  for (int i = 0; i < 40; ++i) {
    // Rules draw from pieces, and two in three add their product to pieces, so later rules can
    // build on earlier ones; repeated draws give duplicate rules.
    const std::string left = pieces[random() % pieces.size()];
    const std::string right = pieces[random() % pieces.size()];
    merges.push_back(left + " " + right);
    if (random() % 3 != 0) pieces.push_back(left + right);
  }
  // About one piece in four gets no id and must fall back to <unk> 999.
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (random() % 4 != 0) vocab[pieces[i]] = static_cast<std::int64_t>(i + 1);
  vocab["<unk>"] = 999;
  // There are no added tokens, so lookup uses only the vocabulary and <unk>.
  const auto tokenizer = make(json{{"model", {{"type", "BPE"}, {"vocab", vocab}, {"merges", merges}}}});
  for (int round = 0; round < 500; ++round) {
    std::string text;
    // From 0 to 11 symbols, so empty text is included.
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    const bool prepend = random() % 2 == 0;
    // ASSERT stops at the first mismatch and prints the text that caused it.
    ASSERT_EQ(tokenizer->encode(text, false, prepend), literalEncode(*tokenizer, text, prepend)) << text;
  }
}

}  // namespace
