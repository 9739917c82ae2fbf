/*
 * Checks LuxTtsEnglishNormalizer's rewriting of text: abbreviations and numbers are written out,
 * the text around each match is kept byte for byte, and typographic and full-width punctuation is
 * mapped to ASCII or an ellipsis. It also checks the number-word helpers cardinalWords, ordinalize
 * and ordinalWords. Expected strings write each blank as · and pass through blanks before
 * comparison, because the inserted blanks are hard to count. Abbreviation handling is compared
 * with a reference that runs ICU regular expressions over the whole text, one pattern after
 * another. A last test runs normalize on several threads at once and compares every result with a
 * single-threaded one.
 */
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsEnglishNormalizer.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>

#include <cstdint>
#include <limits>
#include <thread>

namespace tessaro {
namespace {

namespace Normalizer = LuxTtsEnglishNormalizer;

// Cases are written with · for one blank.
std::string blanks(std::string text) {
  // · is two bytes in UTF-8, so each replacement swaps two bytes for one blank; the search
  // restarts at the same offset because a blank cannot begin another ·.
  for (std::size_t at = text.find("\u00B7"); at != std::string::npos; at = text.find("\u00B7", at)) {
    text.replace(at, 2, " ");
  }
  return text;
}

TEST(LuxTtsEnglishNormalizerTest, WritesOutAbbreviationsAndNumbers) {
  // Each reading is wrapped in blanks, and currency adds doubled ones. Grouping commas are
  // dropped, so "1,2,3" reads as 123. Values from 1001 to 2999 read as years in pairs ("1905" as
  // nineteen oh five, "1900" with hundred, 2000 and 2007 with thousand), while 1000 and 3000 stay
  // cardinals. A denominator of 2 or 4 becomes half or quarter, plural when the numerator exceeds
  // 1, and any other becomes a bare ordinal. Leading zeros drop, as in "007", and only the first
  // percent sign is read.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Mr. Smith", "mister. Smith"},
      {"DR Who", "doctor Who"},
      {"Mrs Dr St Co Jr Maj Gen Drs", "misess doctor saint company junior major general doctors"},
      {"Rev LT hon sgt Capt esq Ltd COL ft etc btw",
       "reverend lieutenant honorable sergeant captain esquire limited colonel fort et cetera by the way"},
      {"mrsx xdr", "mrsx xdr"},
      {"1st", "·first·"},
      {"1,000", "·one·thousand·"},
      {"1000", "·one·thousand·"},
      {"3000", "·three·thousand·"},
      {"1,234,567", "·one·million,·two·hundred·thirty-four·thousand,·five·hundred·sixty-seven·"},
      {"$5.50", "··five··dollars,··fifty··cents·"},
      {"$1", "··one··dollar·"},
      {"$0.00", "·zero·dollars·"},
      {"$0", "·zero·dollars·"},
      {"$0.01", "··one··cent·"},
      {"$1.2.3", "··one··point··two·.·three··dollars·"},
      // One cents digit counts tens of cents; longer cents pieces are read as written.
      {"$1.5", "··one··dollar,··fifty··cents·"},
      {"$1.05", "··one··dollar,··five··cents·"},
      {"$2.005", "··two··dollars,··five··cents·"},
      {"$.5", "··fifty··cents·"},
      {"£5", "·five··pounds"},
      {"£1,200", "·twelve·hundred··pounds"},
      {"3/4", "·three·quarters·"},
      {"1/2", "·one·half·"},
      {"1/4", "·one·quarter·"},
      {"5/2", "·five·halves·"},
      {"2/3", "·two·third·"},
      {"3/8", "·three·eighth·"},
      {"1/0", "·one·zeroth·"},
      {"3.14", "·three··point··fourteen·"},
      {"3.5%", "·three··point··five··percent"},
      {"50%", "·fifty··percent"},
      {"2024", "·twenty·twenty-four·"},
      {"2000", "·two·thousand·"},
      {"2007", "·two·thousand·seven·"},
      {"1999", "·nineteen·ninety-nine·"},
      {"1905", "·nineteen·oh·five·"},
      {"1900", "·nineteen·hundred·"},
      {"1001", "·ten·oh·one·"},
      {"2999", "·twenty-nine·ninety-nine·"},
      {"21st", "·twenty-first·"},
      {"100th", "·one·hundredth·"},
      {"12th", "·twelfth·"},
      {"0", "·zero·"},
      {"007", "·seven·"},
      {"3 dogs", "·three··dogs"},
      // Matches next to letters and to one another.
      {"12th21st", "·twelfth··twenty-first·"},
      {"a1st", "a·first·"},
      {"x3/4y", "x·three·quarters·y"},
      {"5%%", "·five··percent%"},
      {"1,2,3", "·one·hundred·twenty-three·"},
      {"$1,000.5", "··one·thousand··dollars,··fifty··cents·"},
  };
  // The input is passed as written; only the expected side has its · marks turned into blanks.
  for (const auto& [input, expected] : cases) EXPECT_EQ(Normalizer::normalize(input), blanks(expected)) << input;
}

TEST(LuxTtsEnglishNormalizerTest, DigitsBeyondSixtyFourBitsAreReadOneByOne) {
  // Twenty nines exceed the largest 64-bit signed value, so each digit is read as its own word.
  const std::string nines(20, '9');
  std::string expected = " ";
  for (int i = 0; i < 20; ++i) expected += i == 0 ? "nine" : " nine";
  EXPECT_EQ(Normalizer::normalize(nines), expected + " ");
  // The largest 64-bit signed value itself still reads as a cardinal; trillion is the highest
  // scale word here, so the leading nine counts millions of trillions.
  EXPECT_EQ(Normalizer::normalize("9223372036854775807"),
            " nine million, two hundred twenty-three thousand, three hundred seventy-two trillion, thirty-six "
            "billion, eight hundred fifty-four million, seven hundred seventy-five thousand, eight hundred seven ");
  // A numerator too long for 64 bits is read digit by digit, while the denominator still becomes
  // an ordinal.
  EXPECT_EQ(Normalizer::normalize("12345678901234567890/3"),
            " one two three four five six seven eight nine zero one two three four five six seven eight nine zero "
            "third ");
}

// The abbreviations replaced by ICU over the whole text, pattern after pattern
// (the texts below hold no digits, so the number passes leave them alone).
std::string abbreviationsOverWholeText(const std::string& text) {
  // Rows are applied in table order, each over the text already rewritten by the rows before it.
  const std::vector<std::pair<const char*, const char*>> table = {
      {"mrs", "misess"},    {"mr", "mister"},     {"dr", "doctor"},    {"st", "saint"},      {"co", "company"},
      {"jr", "junior"},     {"maj", "major"},     {"gen", "general"},  {"drs", "doctors"},   {"rev", "reverend"},
      {"lt", "lieutenant"}, {"hon", "honorable"}, {"sgt", "sergeant"}, {"capt", "captain"}, {"esq", "esquire"},
      {"ltd", "limited"},   {"col", "colonel"},   {"ft", "fort"},      {"etc", "et cetera"}, {"btw", "by the way"}};
  // ICU works on UTF-16 text with its own word-boundary and case-insensitive rules, which fixes
  // the reference behaviour next to accents, combining marks, CJK letters and other letters
  // outside ASCII.
  icu::UnicodeString current = icu::UnicodeString::fromUTF8(text);
  for (const auto& [abbreviation, expansion] : table) {
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(icu::UnicodeString::fromUTF8(std::string("\\b") + abbreviation + "\\b"), current,
                              UREGEX_CASE_INSENSITIVE, status);
    // replaceAll returns a new string, so the next pattern's matcher is built on the rewritten
    // text.
    current = matcher.replaceAll(icu::UnicodeString::fromUTF8(expansion), status);
  }
  std::string out;
  current.toUTF8String(out);
  return out;
}

TEST(LuxTtsEnglishNormalizerTest, AbbreviationsMatchAsOverTheWholeText) {
  // The texts test boundaries next to underscores, hyphens, slashes, quotes and brackets, mixed
  // case, letters outside ASCII, and words that only begin with an abbreviation.
  for (const std::string text : {
           "Mr. and Mrs. Smith met Dr. Jones, Jr. at St. Paul's with Capt. Cook, Sgt. Pepper and Col. Mustard.",
           "XMr mr_ _mr mrX (mr) 'Mr' MR. mR-dr st/co etc.,btw",
           "\u017Ft. Louis and \uFB06 here",
           "\u00E9mr mr\u00E9 mr\u0301 \u0301mr \u65E5mr\u65E5 \u00A3dr",
           "Gen. Maj. Rev. Lt. Hon. Esq. Ltd. Ft. Drs. DRS drs.",
           "co-op coach cost ltd.ltd.ltd etc etc etc",
       }) {
    // Whatever ICU's pass produces, normalize must produce the same text.
    EXPECT_EQ(Normalizer::normalize(text), abbreviationsOverWholeText(text)) << text;
  }
}

TEST(LuxTtsEnglishNormalizerTest, TextAroundMatchesStaysByteForByte) {
  // Accented, CJK, emoji and combining characters around each reading pass unchanged, while curly
  // quotes still become straight ones.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"caf\u00E9 5 na\u00EFve", "caf\u00E9··five··na\u00EFve"},
      {"\u65E5\u672C2024\u5E74", "\u65E5\u672C·twenty·twenty-four·\u5E74"},
      {"\U0001F600 $5 \U0001F600", "\U0001F600···five··dollars··\U0001F600"},
      {"e\u0301 St. 12th", "e\u0301·saint.··twelfth·"},
      {"\u201CMr.\u201D", "\"mister.\""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(Normalizer::normalize(input), blanks(expected)) << input;
}

TEST(LuxTtsEnglishNormalizerTest, MapsTypographicAndFullWidthPunctuation) {
  // Full-width and CJK marks become ASCII, the ideographic comma becomes a plain comma, and
  // three-dot runs of several kinds become one ellipsis; four periods give an ellipsis and a
  // period, and two middle dots stay as they are.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\u4F60\u597D\uFF0C\u4E16\u754C\u3002\uFF01\uFF1F\uFF1B\uFF1A\u3001", "\u4F60\u597D,\u4E16\u754C.!?;:,"},
      {"\u2018a\u2019 \u201Cb\u201D", "'a' \"b\""},
      {"\u22EF \u00B7\u00B7\u00B7 \u30FB\u30FB\u30FB ...", "\u2026 \u2026 \u2026 \u2026"},
      {"....", "\u2026."},
      {"\u2026", "\u2026"},
      {"\u00B7\u00B7", "\u00B7\u00B7"},
  };
  // These expected strings do not go through blanks, so the · in them are real middle dots.
  for (const auto& [input, expected] : cases) EXPECT_EQ(Normalizer::mapPunctuations(input), expected) << input;
  // normalize applies the same punctuation mapping.
  EXPECT_EQ(Normalizer::normalize("...."), "\u2026.");
}

TEST(LuxTtsEnglishNormalizerTest, CardinalOrdinalWords) {
  // Scale groups are joined by ", " with no "and", and 10^15 is read as one thousand trillion.
  const std::vector<std::pair<std::int64_t, std::string>> cardinals = {
      {0, "zero"},
      {19, "nineteen"},
      {20, "twenty"},
      {42, "forty-two"},
      {305, "three hundred five"},
      {1000, "one thousand"},
      {1'234'567, "one million, two hundred thirty-four thousand, five hundred sixty-seven"},
      {1'000'000'000'000'000, "one thousand trillion"},
      {-5, "minus five"},
  };
  for (const auto& [n, words] : cardinals) EXPECT_EQ(Normalizer::cardinalWords(n), words) << n;
  // The most negative value has no positive counterpart in 64 bits, yet the result still begins
  // with "minus" and its leading group.
  EXPECT_EQ(Normalizer::cardinalWords(std::numeric_limits<std::int64_t>::min()).rfind("minus nine million, ", 0), 0u);

  // ordinalize changes only the last word and keeps the rest; it handles the irregular twelve,
  // eight and twenty, and drops a leading blank.
  const std::vector<std::pair<std::string, std::string>> ordinals = {
      {"twenty-one", "twenty-first"}, {"twenty", "twentieth"},     {"one hundred", "one hundredth"},
      {"zero", "zeroth"},             {"two thousand, twenty", "two thousand, twentieth"},
      {"twelve", "twelfth"},          {"eight", "eighth"},         {" nine", "ninth"}};
  for (const auto& [words, ordinal] : ordinals) EXPECT_EQ(Normalizer::ordinalize(words), ordinal) << words;

  // The suffix is not checked against the number, so "1th" reads as first; a token with no digits,
  // or one too long for 64 bits, comes back unchanged.
  const std::vector<std::pair<std::string, std::string>> tokens = {
      {"21st", "twenty-first"}, {"2nd", "second"}, {"11th", "eleventh"},
      {"1th", "first"},         {"st", "st"},      {"99999999999999999999th", "99999999999999999999th"}};
  for (const auto& [token, words] : tokens) EXPECT_EQ(Normalizer::ordinalWords(token), words) << token;
}

TEST(LuxTtsEnglishNormalizerTest, ThreadsShareThePatterns) {
  const std::string text = "Dr. Who paid $3.50 for 2 1/2 pies on the 21st of May 1999.";
  const std::string expected = Normalizer::normalize(text);
  // Each thread adds only to its own slot, so the counters need no locking.
  std::vector<int> mismatches(6, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      // Each round adds a comparison result of 0 or 1, so a slot counts the differing outputs out
      // of 50.
      for (int round = 0; round < 50; ++round) mismatches[t] += Normalizer::normalize(text) != expected;
    });
  }
  // Joining first makes every count final before it is checked.
  for (auto& thread : threads) thread.join();
  for (int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace tessaro
