// The lexicon and auxiliary file the build writes into the program's
// resources folder.

#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsEnglishNormalizer.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsTokenizer.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace tessaro {
namespace {

const std::vector<std::string> kSentences = {
    "The quick brown fox jumps over the lazy dog.",
    "Hello, world! How are you today?",
    "I can't believe we waited until 2024 to read that book again.",
    "Dr. Smith paid $3.50 for two cups of coffee on the 21st of May.",
    "She said: \"Thank you, everyone\" and left the meeting early.",
    "Well-known writers often spend years on a single novel; some never finish.",
    "NASA launched another rocket from Florida.",
};

// Reads the whole file as raw bytes, with no text-mode newline translation, so the compressed
// lexicon reaches zlib unchanged.
std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Undoes a raw DEFLATE stream in a single inflate call; the negative window bits mean no zlib
// header or checksum. The output buffer is eight times the input, so a text that expands further
// never reaches Z_STREAM_END and the second expectation fails.
std::string inflateRaw(const std::string& compressed) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
  std::string out(compressed.size() * 8, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  // total_out counts the bytes written, so the buffer is trimmed to the text.
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

class LuxTtsBundledResourcesTest : public ::testing::Test {
protected:
  // The folder the build fills, which holds the two bundled G2P files.
  std::filesystem::path resources_ = platform::XdgFolders::shared().resources();
  // Collects the log messages written during the test; the tokenizer warnings are checked below.
  test::CapturedLog log_;
};

TEST_F(LuxTtsBundledResourcesTest, LoadsAndFindsEveryWordOfCommonSentences) {
  const LuxTtsG2p g2p;
  // A lower bound on rows, and exactly one letter name per Latin letter, mark these as the full
  // bundled files rather than a small fixture.
  EXPECT_GT(g2p.entryCount(), 50000u);
  EXPECT_EQ(g2p.letters().size(), 26u);
  // Runs of letters with inner apostrophe parts, so "can't" is looked up as one word.
  const std::regex word("[A-Za-z]+('[A-Za-z]+)*");
  for (const auto& sentence : kSentences) {
    // Normalizing first turns "2024", "$3.50" and "21st" into words, and each of those words must
    // then be in the lexicon.
    const std::string normalized = LuxTtsEnglishNormalizer::normalize(sentence);
    for (std::sregex_iterator it(normalized.begin(), normalized.end(), word), end; it != end; ++it) {
      EXPECT_NE(g2p.lookup(it->str()), nullptr) << it->str() << " in " << sentence;
    }
  }
}

TEST_F(LuxTtsBundledResourcesTest, SentencesMapToIdsWithoutSkippedSymbols) {
  // A vocabulary of the lexicon's own symbols, the letter names' and the
  // marks the pipeline writes.
  std::set<std::string> symbols = {"_", " ", ",", ".", "!", "?", ";", ":"};
  // Each code point of a text becomes a one-scalar symbol in the vocabulary.
  const auto addScalars = [&](std::string_view text) {
    for (char32_t scalar : UnicodeText::codePoints(text)) {
      std::string symbol;
      UnicodeText::appendUtf8(symbol, scalar);
      symbols.insert(symbol);
    }
  };
  std::istringstream lines(inflateRaw(readAll(resources_ / "luxtts_en_us_lexicon.tsv.zz")));
  for (std::string line; std::getline(lines, line);) {
    const auto tab = line.find('\t');
    // Everything after the first tab is pronunciation fields; a line with no tab adds nothing.
    if (tab != std::string::npos) addScalars(std::string_view(line).substr(tab + 1));
  }
  const auto aux = nlohmann::json::parse(readAll(resources_ / "luxtts_en_us_g2p_aux.json"));
  for (const auto& [letter, name] : aux["letters"].items()) addScalars(name.get<std::string>());
  // The tabs between a row's later fields were added as symbols too; a tab cannot stand in
  // tokens.txt, whose own columns are tab-separated.
  symbols.erase("\t");
  // Adds the code points of one further fixed phoneme string to the vocabulary.
  addScalars("d\u02C8\u0251\u02D0t\u02C8\u025Bkskl\u0259m\u02CCe\u026A\u0283\u0259n");

  tolvane::test::TemporaryFolder folder;
  {
    std::ofstream tokens(folder / "tokens.txt");
    int id = 0;
    // The set is sorted and holds each symbol once, so ids run from 0 with no gaps or repeats.
    for (const auto& symbol : symbols) tokens << symbol << '\t' << id++ << '\n';
  }
  const LuxTtsTokenizer tokenizer(folder / "tokens.txt");
  const LuxTtsG2p g2p;
  for (const auto& sentence : kSentences) {
    const std::string phonemes = g2p.phonemize(sentence);
    // Each sentence's phonemes must contain at least one U+02C8 mark.
    EXPECT_NE(phonemes.find("\u02C8"), std::string::npos) << sentence << ": " << phonemes;
    const auto ids = tokenizer.tokenIds(phonemes);
    // One id per code point: a scalar missing from the vocabulary would be dropped and shorten the
    // list.
    EXPECT_EQ(ids.size(), UnicodeText::codePoints(phonemes).size()) << sentence << ": " << phonemes;
  }
  // No warning tagged LuxTtsTokenizer may be logged while the sentences are tokenized.
  EXPECT_TRUE(log_.messages(platform::LogLevel::warning, "LuxTtsTokenizer").empty());
  EXPECT_EQ(g2p.phonemize("Hello, world!"), "h\u0259l\u02C8o\u028A, w\u02C8\u025C\u02D0ld!");
}

}  // namespace
}  // namespace tessaro
