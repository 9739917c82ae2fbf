/*
 * Checks how LuxTtsG2p loads its two inputs: the raw-DEFLATE lexicon, whose tab-separated rows
 * become lookup entries, and the auxiliary JSON, which supplies phrases, word sets and letter
 * names. Each test edits a LuxTtsFixture's lexicon text or JSON, and the fixture's g2p() writes
 * both files and constructs the front end from them. Bad shape, failed decompression and bad
 * encoding are expected as LuxTtsError with the tokenizerFailed kind and a fixed message. A JSON
 * syntax error and an absent file instead surface as library exceptions. The last test builds from
 * a resources folder, which must hold both bundled file names.
 */
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"

#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"
#include "tests/TessaroAudio/TTS/LuxTts/G2p/LuxTtsFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <system_error>

namespace tessaro {
namespace {

using test::LuxTtsFixture;

// Returns the error text when loading throws LuxTtsError, checking its kind as well, and "loaded"
// when loading succeeds; any other exception passes to the caller.
std::string messageOf(const LuxTtsFixture& fixture) {
  try {
    fixture.g2p();
  } catch (const LuxTtsError& error) {
    EXPECT_EQ(error.kind(), LuxTtsError::Kind::tokenizerFailed);
    return error.what();
  }
  return "loaded";
}

TEST(LuxTtsG2pTest, LexiconLinesGiveRowsFieldByField) {
  LuxTtsFixture fixture;
  // A row holds the word and then up to seven fields in the order mid, final, unstr, vowel, pause,
  // start, rvar; any further fields are ignored.
  fixture.lexicon =
      "word\tw\u025C\u02D0d\n"
      "wore\tw\u0254\u02D0\t\tw\u0259\n"
      "full\tm\tf\tu\tv\tp\ts\tr\tignored\n"
      "notab\n"
      "\n"
      "twice\tfirst\n"
      "twice\tsecond\n"
      "blank\t\n"
      " spaced \t m \n";
  const LuxTtsG2p g2p = fixture.g2p();
  // Six entries: the line with no tab and the empty line add none, and the repeated word counts
  // once.
  EXPECT_EQ(g2p.entryCount(), 6u);

  const auto* word = g2p.lookup("word");
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->mid, "w\u025C\u02D0d");
  EXPECT_TRUE(word->final.empty() && word->unstr.empty() && word->rvar.empty());

  const auto* wore = g2p.lookup("wore");
  ASSERT_NE(wore, nullptr);
  // An empty field between two tabs leaves final empty, while the field after it is still read.
  EXPECT_TRUE(wore->final.empty());
  EXPECT_EQ(wore->unstr, "w\u0259");

  const auto* full = g2p.lookup("full");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ((std::vector<std::string_view>{full->mid, full->final, full->unstr, full->vowel, full->pause, full->start,
                                           full->rvar}),
            (std::vector<std::string_view>{"m", "f", "u", "v", "p", "s", "r"}));

  EXPECT_EQ(g2p.lookup("notab"), nullptr);
  ASSERT_NE(g2p.lookup("twice"), nullptr);
  // For a repeated word the later row wins.
  EXPECT_EQ(g2p.lookup("twice")->mid, "second");
  ASSERT_NE(g2p.lookup("blank"), nullptr);
  EXPECT_EQ(g2p.lookup("blank")->mid, "");
  ASSERT_NE(g2p.lookup(" spaced "), nullptr);
  // Neither the word nor its fields are trimmed.
  EXPECT_EQ(g2p.lookup(" spaced ")->mid, " m ");
}

TEST(LuxTtsG2pTest, LookupPrefersTheWordAsWrittenThenItsLowerCase) {
  LuxTtsFixture fixture;
  fixture.lexicon = "Polish\tp\u02C8o\u028Al\u026A\u0283\npolish\tp\u02C8\u0251l\u026A\u0283\ndon't\td\u02C8o\u028Ant\n";
  const LuxTtsG2p g2p = fixture.g2p();
  // The exact spelling is tried first, so capitalised "Polish" keeps its own row.
  EXPECT_EQ(g2p.lookup("Polish")->mid, "p\u02C8o\u028Al\u026A\u0283");
  // With no row for the exact spelling, the lower-cased word is tried.
  EXPECT_EQ(g2p.lookup("POLISH")->mid, "p\u02C8\u0251l\u026A\u0283");
  // The typographic apostrophe U+2019 is looked up as a straight one.
  EXPECT_EQ(g2p.lookup("Don\u2019t")->mid, "d\u02C8o\u028Ant");
  EXPECT_EQ(g2p.lookup("DON'T")->mid, "d\u02C8o\u028Ant");
  // The apostrophe is not dropped, so "dont" finds nothing.
  EXPECT_EQ(g2p.lookup("dont"), nullptr);
}

TEST(LuxTtsG2pTest, AuxiliaryFileGivesPhrasesSetsAndLetters) {
  LuxTtsFixture fixture;
  const LuxTtsG2p g2p = fixture.g2p();
  // The fixture's phrases allow up to five words.
  EXPECT_EQ(g2p.maxPhraseLength(), 5);
  const auto& thankYou = g2p.phrases().at("thank you");
  EXPECT_TRUE(thankYou.atEndOnly);
  EXPECT_EQ(thankYou.flagWords, (std::vector<std::string>{"thank", "you"}));
  EXPECT_FALSE(thankYou.mid.has_value());
  EXPECT_EQ(thankYou.start, "\u03B8\u02C8\u00E6\u014Bkju\u02D0");
  const auto& soLong = g2p.phrases().at("so long");
  EXPECT_FALSE(soLong.mid.has_value()) << "a number is no pronunciation";
  EXPECT_FALSE(soLong.atEndOnly) << "flags that are not a list count as none";
  EXPECT_EQ(g2p.phrases().at("of course").rvar, std::nullopt);
  EXPECT_EQ(g2p.phrases().at("of course").midcap, "\u02C8\u028Cv k\u02C8\u0254\u02D0\u0279s");
  EXPECT_TRUE(g2p.pauseWords().count("and") && g2p.pauseWords().count("but"));
  // Set entries are held in lower case, as the lookup of "nasa" shows.
  EXPECT_TRUE(g2p.allcapsWords().count("nasa"));
  EXPECT_FALSE(g2p.allcapsWords().count("fbi")) << "abbreviations are spelled";
  EXPECT_TRUE(g2p.verbextend().count("not"));
  // Letter names are keyed by lower-case letter, and a letter with no name is absent.
  EXPECT_EQ(g2p.letters().at("x"), "\u02C8\u025Bks");
  EXPECT_EQ(g2p.letters().count("q"), 0u);
}

TEST(LuxTtsG2pTest, AuxiliaryFileShapeIsChecked) {
  // Loads the fixture JSON, applies one edit and returns the edited text.
  const auto edited = [](const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json document = nlohmann::json::parse(test::fixtureText("luxtts_fixture_g2p_aux.json"));
    edit(document);
    return document.dump();
  };
  const std::string malformed = "LuxTTS tokenizer failure: malformed G2P aux JSON";
  // These give the malformed message: a missing letters or phrases key, a flag_set that is not an
  // object, a homograph or phrase entry given as a string, a letter name that is a number, a word
  // set given as a string, and a top-level array. A missing verbextend set or an unknown flag_set
  // key still loads.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {edited([](auto& d) { d.erase("letters"); }), malformed},
      {edited([](auto& d) { d.erase("phrases"); }), malformed},
      {edited([](auto& d) { d["flag_set"] = nlohmann::json::array(); }), malformed},
      {edited([](auto& d) { d["homographs"]["read"] = "r"; }), malformed},
      {edited([](auto& d) { d["phrases"]["of course"] = "x"; }), malformed},
      {edited([](auto& d) { d["letters"]["a"] = 1; }), malformed},
      {edited([](auto& d) { d["flag_set"]["pause"] = "and"; }), malformed},
      {"[]", malformed},
      {edited([](auto& d) { d["flag_set"].erase("verbextend"); }), "loaded"},
      {edited([](auto& d) { d["flag_set"]["unused"] = 5; }), "loaded"},
  };
  for (const auto& [aux, message] : cases) {
    LuxTtsFixture fixture;
    fixture.aux = aux;
    EXPECT_EQ(messageOf(fixture), message) << aux;
  }

  LuxTtsFixture withoutExtend;
  withoutExtend.aux = edited([](auto& d) { d["flag_set"].erase("verbextend"); });
  // The missing set loads as empty.
  EXPECT_TRUE(withoutExtend.g2p().verbextend().empty());

  LuxTtsFixture notJson;
  notJson.aux = "{\"phrases\": ";
  // Invalid JSON is not wrapped, so the parser's own exception reaches the caller.
  EXPECT_THROW(notJson.g2p(), nlohmann::json::parse_error);
}

TEST(LuxTtsG2pTest, LexiconThatDoesNotDecompressOrIsNotUtf8IsRefused) {
  LuxTtsFixture fixture;
  // Built before the lexicon file is overwritten, and checked again at the end.
  const LuxTtsG2p loaded = fixture.g2p();

  test::writeBytes(fixture.lexiconFile(), "plain text, not compressed");
  try {
    LuxTtsG2p(fixture.lexiconFile(), fixture.auxFile());
    FAIL() << "plain text decompressed";
  } catch (const LuxTtsError& error) {
    // Only the fixed prefix is compared; the detail text after it is not.
    EXPECT_EQ(std::string(error.what()).rfind("LuxTTS tokenizer failure: cannot decompress lexicon: ", 0), 0u)
        << error.what();
  }

  const std::string whole = test::deflateRaw(fixture.lexicon);
  // Half of a valid stream decompresses until the input runs out, and that case has its own
  // message.
  test::writeBytes(fixture.lexiconFile(), whole.substr(0, whole.size() / 2));
  try {
    LuxTtsG2p(fixture.lexiconFile(), fixture.auxFile());
    FAIL() << "half a stream loaded";
  } catch (const LuxTtsError& error) {
    EXPECT_EQ(std::string(error.what()),
              "LuxTTS tokenizer failure: cannot decompress lexicon: the compressed stream ends early");
  }

  test::writeBytes(fixture.lexiconFile(), "");
  // An empty file cannot be decompressed either.
  EXPECT_THROW(LuxTtsG2p(fixture.lexiconFile(), fixture.auxFile()), LuxTtsError);

  // A lead byte with no continuation byte after it makes the decompressed text ill-formed UTF-8.
  test::writeBytes(fixture.lexiconFile(), test::deflateRaw("word\tw\xC3\n"));
  try {
    LuxTtsG2p(fixture.lexiconFile(), fixture.auxFile());
    FAIL() << "ill-formed UTF-8 loaded";
  } catch (const LuxTtsError& error) {
    EXPECT_EQ(std::string(error.what()), "LuxTTS tokenizer failure: lexicon is not UTF-8");
  }

  // An absent lexicon file raises std::system_error, not LuxTtsError.
  EXPECT_THROW(LuxTtsG2p(fixture.lexiconFile().parent_path() / "absent.zz", fixture.auxFile()), std::system_error);
  // The front end built earlier still answers after its lexicon file has been overwritten three
  // times.
  EXPECT_NE(loaded.lookup("hello"), nullptr) << "a loaded front end keeps its own copy";
}

TEST(LuxTtsG2pTest, ResourcesFolderMustHoldBothFiles) {
  tolvane::test::TemporaryFolder root;
  const platform::RootedFolders folders(root.path());
  std::filesystem::create_directories(folders.resources());
  // True only when construction throws with the missing-resources message; success, or any other
  // LuxTtsError message, gives false.
  const auto missing = [&] {
    try {
      LuxTtsG2p g2p(folders);
    } catch (const LuxTtsError& error) {
      return std::string(error.what()) == "LuxTTS tokenizer failure: bundled G2P resources missing";
    }
    return false;
  };
  // An empty resources folder counts as missing, and so does one that holds only the lexicon.
  EXPECT_TRUE(missing());
  LuxTtsFixture fixture;
  test::writeBytes(folders.resources() / "luxtts_en_us_lexicon.tsv.zz", test::deflateRaw(fixture.lexicon));
  EXPECT_TRUE(missing());
  test::writeBytes(folders.resources() / "luxtts_en_us_g2p_aux.json", fixture.aux);
  // With both files present under their bundled names, the folder constructor loads them.
  const LuxTtsG2p g2p(folders);
  EXPECT_EQ(g2p.lookup("hello")->mid, "h\u0259l\u02C8o\u028A");
}

}  // namespace
}  // namespace tessaro
