// Loading custom vocabularies: the sanitizer's warnings and their order, JSON
// files with their logged warnings and defaults, plain term lists line by
// line, the choice between the two formats, and CTC token ids from the
// models fetched from the loopback hub.

#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyContext.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/ScriptedCtcModels.h"
#include "tests/support/ErrorText.h"

using namespace tessaro;
using tolvane::test::errorText;
namespace fs = std::filesystem;
using Warnings = std::vector<std::string>;

namespace {

// Tests vocabulary loading. sanitizeVocabularyTerm removes control characters and reports warnings
// in a fixed order: control, diacritics, numbers, unusual. JSON files turn tabs and line breaks
// between words into spaces, log warnings for each term, and skip terms that end up empty. Plain
// lists are split into lines, take aliases after a colon, and are sanitized without logging.
// loadVocabularyFile reads JSON when the first non-blank byte after an optional byte-order mark is
// "{". loadWithCtcTokens also fetches CTC models from the loopback hub to tokenize each term.
const std::string control = "contains control characters";
const std::string diacritics = "contains diacritics - consider adding ASCII alias";
const std::string numbers = "contains numbers";
const std::string unusual = "contains unusual characters";

// Warnings follow the fixed order whatever the position of the characters, as "Zoë\n2" shows. A
// decomposed accent counts as a diacritic like a precomposed one, and CJK text draws no warning.
// Control characters are removed with no replacement, so "Tess\r\naro" joins into "Tessaro".
TEST(CustomVocabularySanitizerTests, WarningsComeInOrderAndOnlyControlTextChanges) {
  const struct {
    std::string raw;
    std::string sanitized;
    Warnings warnings;
  } cases[] = {
      {"Aurora", "Aurora", {}},
      {"O'Neil-Smith", "O'Neil-Smith", {}},
      // A tab is a control character itself, so it never survives.
      {"two  words\tand tab", "two  wordsand tab", {control}},
      {"two  words", "two  words", {}},
      {"\t", "", {control}},
      {"Tess\naro", "Tessaro", {control}},
      {"Tess\r\naro two", "Tessaro two", {control}},
      // Without a control character nothing is removed, not even a line separator.
      {"Tess\u2028aro", "Tess\u2028aro", {unusual}},
      {"a\u00A0b\tc\x01", "abc\x01", {control, unusual}},
      {"zero\u200Bwidth", "zero\u200Bwidth", {control, unusual}},
      {"Café", "Café", {diacritics}},
      {"Cafe\u0301", "Cafe\u0301", {diacritics}},
      {"GPT-4o", "GPT-4o", {numbers, unusual}},
      {"C++", "C++", {unusual}},
      {"Zoë\n2", "Zoë2", {control, diacritics, numbers, unusual}},
      {"東京", "東京", {}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    const auto result = CustomVocabularyContext::sanitizeVocabularyTerm(c.raw);
    EXPECT_EQ(result.sanitized, c.sanitized) << c.raw;
    EXPECT_EQ(result.warnings, c.warnings) << c.raw;
  }
}

// files are written into the hub test's folder. texts lists the loaded terms' texts in order, and
// expectDefaults holds the thresholds a vocabulary gets when it sets none.
class CustomVocabularyContextTests : public test::HubTest {
protected:
  fs::path file(const std::string& name, const std::string& bytes) {
    const fs::path path = folder / name;
    write(path, bytes);
    return path;
  }

  static std::vector<std::string> texts(const CustomVocabularyContext& context) {
    std::vector<std::string> result;
    for (const auto& term : context.terms()) result.push_back(term.text());
    return result;
  }

  static void expectDefaults(const CustomVocabularyContext& context) {
    EXPECT_EQ(context.alpha(), 0.5f);
    EXPECT_EQ(context.minCtcScore(), -12.0f);
    EXPECT_EQ(context.minSimilarity(), 0.52f);
    EXPECT_EQ(context.minCombinedConfidence(), 0.54f);
    EXPECT_EQ(context.minTermLength(), 3);
  }
};

// A term that sanitizes to empty is logged twice, first its warnings and then the skip, under its
// raw text, and is dropped. Aliases are sanitized too, and only those that come out empty are
// removed, so a single space stays. "Plain" draws no log, minSimilarity is clamped as in the
// config, and an alias list that ends up empty becomes absent, not an empty list.
TEST_F(CustomVocabularyContextTests, JsonTermsAreSanitizedWithTheirWarningsLogged) {
  const auto context = CustomVocabularyContext::load(file("v.json", R"({"terms": [
      {"text": "\t"},
      {"text": "Café", "aliases": ["", " ", "caf\u00e9\n"]},
      {"text": "GPT-4o", "weight": 3, "tokenIds": [9], "minSimilarity": 1.7},
      {"text": "Plain", "aliases": ["", "\t"], "minSimilarity": -0.2},
      {"text": "Plain"}]})"));
  EXPECT_EQ(texts(context), (std::vector<std::string>{"Café", "GPT-4o", "Plain", "Plain"}));
  expectDefaults(context);
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Term '\t': contains control characters"));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Term '\t' is empty after sanitization, skipping"));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Term 'Café': contains diacritics - consider adding ASCII alias"));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Term 'GPT-4o': contains numbers, contains unusual characters"));
  EXPECT_FALSE(log->contains("Term 'Plain'"));
  // Only empty results are dropped: a single space stays an alias.
  EXPECT_EQ(context.terms()[0].aliases(), (std::vector<std::string>{" ", "café"}));
  EXPECT_EQ(context.terms()[1].weight(), 3.0f);
  EXPECT_EQ(context.terms()[1].tokenIds(), (std::vector<std::int64_t>{9}));
  EXPECT_EQ(context.terms()[1].minSimilarity(), 1.0f);
  EXPECT_EQ(context.terms()[1].textLowercased(), "gpt-4o");
  EXPECT_EQ(context.terms()[2].aliases(), std::nullopt);
  EXPECT_EQ(context.terms()[2].minSimilarity(), 0.0f);
}

// A tab or a line break between a term's words is one space, as in a plain
// list; blanks around the words are still the sanitizer's to drop.
TEST_F(CustomVocabularyContextTests, JsonTabsAndLineBreaksBetweenWordsAreSpaces) {
  const auto context = CustomVocabularyContext::load(file("v.json", R"({"terms": [
      {"text": "New\tYork", "aliases": ["Noo\nYork", "\tNY\r\n"]},
      {"text": "San\r\nJose"},
      {"text": "Tess\t\taro"},
      {"text": "Rio \n de\u2028Janeiro\n"},
      {"text": "Los Angeles"},
      {"text": "\n\t"}]})"));
  EXPECT_EQ(texts(context),
            (std::vector<std::string>{"New York", "San Jose", "Tess  aro", "Rio   de Janeiro", "Los Angeles"}));
  EXPECT_EQ(context.terms()[0].aliases(), (std::vector<std::string>{"Noo York", "NY"}));
  EXPECT_FALSE(log->contains("Term 'New"));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Term 'Rio \n de\u2028Janeiro\n': contains control characters"));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Term '\n\t' is empty after sanitization, skipping"));
}

// File-level thresholds are taken as given, even values like minCombinedConfidence 2 and
// minTermLength -1, with no clamping.
TEST_F(CustomVocabularyContextTests, JsonThresholdsReplaceTheDefaults) {
  const auto context = CustomVocabularyContext::load(file(
      "v.json", R"({"terms": [], "alpha": 0.1, "minCtcScore": -3, "minSimilarity": 0.9, "minCombinedConfidence": 2,
                   "minTermLength": -1})"));
  EXPECT_TRUE(context.terms().empty());
  EXPECT_EQ(context.alpha(), 0.1f);
  EXPECT_EQ(context.minCtcScore(), -3.0f);
  EXPECT_EQ(context.minSimilarity(), 0.9f);
  EXPECT_EQ(context.minCombinedConfidence(), 2.0f);
  EXPECT_EQ(context.minTermLength(), -1);
}

// Decoder errors are prefixed with the file path, and a missing file throws filesystem_error
// instead of a vocabulary error.
TEST_F(CustomVocabularyContextTests, BadJsonFilesFailNamingTheFile) {
  const fs::path noTerms = file("none.json", R"({"alpha": 0.5})");
  EXPECT_EQ(errorText([&] { CustomVocabularyContext::load(noTerms); }),
            noTerms.string() + ": Invalid custom vocabulary: terms is missing");
  EXPECT_EQ(errorText([&] { CustomVocabularyContext::load(file("null.json", "null")); }),
            (folder / "null.json").string() + ": Invalid custom vocabulary: the file must hold a JSON object");
  EXPECT_THROW(CustomVocabularyContext::load(folder / "absent.json"), fs::filesystem_error);
}

TEST_F(CustomVocabularyContextTests, PlainListLines) {
  const std::string list =
      "# a comment\n"
      "   # an indented comment\n"
      "C#\n"
      "  Aurora  : or roar a , aurorah, \r\n"
      "Tessaro:\n"
      ": orphan alias\n"
      "Kubernetes: , \t,\n"
      "url: http://x, y\n"
      "\t\n"
      "\n\n"
      "Vertical\vForm\fNext\u0085Line\u2028Para\u2029End\rCR";
  const auto context = CustomVocabularyContext::loadFromSimpleFormat(file("list.txt", list));
  EXPECT_EQ(texts(context), (std::vector<std::string>{"C#", "Aurora", "Tessaro", "Kubernetes", "url", "Vertical",
                                                       "Form", "Next", "Line", "Para", "End", "CR"}));
  expectDefaults(context);
  EXPECT_EQ(context.terms()[1].aliases(), (std::vector<std::string>{"or roar a", "aurorah"}));
  EXPECT_EQ(context.terms()[2].aliases(), std::nullopt);
  EXPECT_EQ(context.terms()[3].aliases(), std::nullopt);
  EXPECT_EQ(context.terms()[4].aliases(), (std::vector<std::string>{"http://x", "y"}));
  for (const auto& term : context.terms()) {
    EXPECT_EQ(term.weight(), 10.0f);
    EXPECT_EQ(term.tokenIds(), std::nullopt);
    EXPECT_EQ(term.minSimilarity(), std::nullopt);
  }
  EXPECT_FALSE(log->contains("Term '"));
}

// Plain-list terms and aliases keep bytes such as \x01 and \x1f and log nothing. One invalid UTF-8
// sequence anywhere rejects the whole list.
TEST_F(CustomVocabularyContextTests, PlainListTermsAreSanitizedSilently) {
  const auto context = CustomVocabularyContext::fromSimpleFormat("\x01\nTess\x01\x1f aro: \x02\n");
  EXPECT_EQ(texts(context), (std::vector<std::string>{"\x01", "Tess\x01\x1f aro"}));
  EXPECT_EQ(context.terms()[1].aliases(), (std::vector<std::string>{"\x02"}));
  EXPECT_EQ(errorText([] { CustomVocabularyContext::fromSimpleFormat("ok\n\xC3\x28\n"); }),
            "Invalid custom vocabulary: the list is not UTF-8 text");
}

// A leading byte-order mark is dropped. Each tab inside a term or alias becomes a space, and tabs
// at the ends are trimmed.
TEST_F(CustomVocabularyContextTests, PlainListMarksAndTabsAreNoPartOfATerm) {
  const auto context = CustomVocabularyContext::loadVocabularyFile(
      file("bom.txt", "\xEF\xBB\xBFNew\tYork: Noo\tYork,\tNY\t\nTess\t\taro\n"));
  EXPECT_EQ(texts(context), (std::vector<std::string>{"New York", "Tess  aro"}));
  EXPECT_EQ(context.terms()[0].aliases(), (std::vector<std::string>{"Noo York", "NY"}));
}

// Empty or blank-only input gives no terms. Leading blanks and a byte-order mark are skipped when
// looking for "{". Text that starts any other way is read as a list even if later lines hold JSON,
// and it is split at the colon. A JSON file whose terms is not an array throws
// CustomVocabularyError.
TEST_F(CustomVocabularyContextTests, FormatIsChosenByTheFirstNonBlankByte) {
  const struct {
    std::string bytes;
    std::vector<std::string> terms;
  } cases[] = {
      {"", {}},
      {" \t\r\n ", {}},
      {" \n\r\t{\"terms\": [{\"text\": \"Json\"}]}", {"Json"}},
      // A byte-order mark at the start says nothing about the format.
      {"\xEF\xBB\xBF{\"terms\": [{\"text\": \"Marked\"}]}", {"Marked"}},
      {"\xEF\xBB\xBF\r\n {\"terms\": []}", {}},
      {"Plain\n{\"terms\": []}", {"Plain", "{\"terms\""}},
  };
  for (const auto& c : cases) {
    const auto context = CustomVocabularyContext::loadVocabularyFile(file("any", c.bytes));
    EXPECT_EQ(texts(context), c.terms) << c.bytes;
    expectDefaults(context);
  }
  EXPECT_THROW(CustomVocabularyContext::loadVocabularyFile(file("bad.json", "{\"terms\": 1}")), CustomVocabularyError);
}

// The scripted CTC model files are published on the loopback hub under the 110m repository, so
// loadWithCtcTokens downloads them and tokenizes with them. The loaded term has ctcTokenIds filled
// and no tokenIds, although the file gave [5, 6], while aliases, weight and minSimilarity pass
// through.
TEST_F(CustomVocabularyContextTests, CtcTokensComeFromTheVariantsTokenizer) {
  tolvane::test::TemporaryFolder source;
  test::writeScriptedCtcFolder(source.path());
  for (const auto& entry : fs::recursive_directory_iterator(source.path()))
    if (entry.is_regular_file())
      hub.addFile("TessaroInference/parakeet-ctc-110m-coreml",
                  fs::relative(entry.path(), source.path()).generic_string(), read(entry.path()));
  const fs::path vocabulary = file("v.json", R"({"terms": [
      {"text": "Aurora", "tokenIds": [5, 6], "aliases": ["or roar a"], "weight": 2, "minSimilarity": 0.6},
      {"text": "at"}], "minTermLength": 2})");

  const auto loaded = CustomVocabularyContext::loadWithCtcTokens(vocabulary.string(), CtcModelVariant::ctc110m);
  ASSERT_EQ(loaded.vocab.terms().size(), 2u);
  const auto& aurora = loaded.vocab.terms()[0];
  // "▁ a" merges first, then "u r", which leaves no "r o" pair: ▁a ur o r a.
  EXPECT_EQ(aurora.ctcTokenIds(), (std::vector<std::int64_t>{27, 28, 15, 18, 1}));
  EXPECT_EQ(aurora.tokenIds(), std::nullopt);
  EXPECT_EQ(aurora.aliases(), (std::vector<std::string>{"or roar a"}));
  EXPECT_EQ(aurora.weight(), 2.0f);
  EXPECT_EQ(aurora.minSimilarity(), 0.6f);
  EXPECT_EQ(loaded.vocab.terms()[1].ctcTokenIds(), (std::vector<std::int64_t>{27, 20}));
  EXPECT_EQ(loaded.vocab.minTermLength(), 2);
  EXPECT_EQ(loaded.models.vocabulary.size(), 4u);
  EXPECT_NE(loaded.models.encoder, nullptr);

  // A missing vocabulary path throws filesystem_error on this route as well.
  EXPECT_THROW(CustomVocabularyContext::loadWithCtcTokens((folder / "absent.txt").string(), CtcModelVariant::ctc110m),
               fs::filesystem_error);
  // Removes the downloaded models from the default cache directory of the variant.
  fs::remove_all(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m));
}

}  // namespace
