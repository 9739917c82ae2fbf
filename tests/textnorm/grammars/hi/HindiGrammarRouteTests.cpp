// The Hindi grammars through the grammar route: sentences in Devanagari,
// the post-processor, texts with nothing to speak, and the round trip of
// generated sentences through the Hindi inverse normalizer, whose passes
// rewrite every spoken number of a text in Devanagari digits.

#include "tests/textnorm/grammars/GrammarRouteChecks.h"
#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace textnorm::fst {
namespace {

// Ten Hindi classes and their field names, used by expectSpoken and by the token test.
const checks::Vocabulary kHindi{
    {"cardinal", "date", "decimal", "electronic", "fraction", "measure", "money", "ordinal", "telephone", "time"},
    {"country_code", "currency_maj", "currency_min", "day", "denominator", "domain", "era", "extension",
     "fractional_part", "hours", "integer", "integer_part", "minutes", "month", "morphosyntactic_features", "name",
     "negative", "number_part", "numerator", "path", "protocol", "quantity", "seconds", "units", "username", "year"},
    true};

// Covers money with ₹ and paise, a date with a time, ordinals with a suffix, a number grouped in
// the Indian way (12,34,556), a decimal, fractions, a unit and a year spoken in hundreds.
TEST(HindiGrammarRoute, SpeaksSentencesInDevanagari) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"मेरे पास ₹500 हैं।", "मेरे पास पाँच सौ रुपये हैं।"},
      {"कीमत ₹12.50 है।", "कीमत बारह रुपये पचास पैसे है।"},
      {"मेरे पास 5 रुपये हैं।", "मेरे पास पाँच रुपये हैं।"},
      {"3 मार्च 2024 को 10:30 बजे मिलो।", "तीन मार्च दो हज़ार चौबीस को दस बजकर तीस मिनट मिलो।"},
      {"3:00 बजे आओ", "तीन बजे आओ"},
      {"वह 21वां था और 1ला भी।", "वह इक्कीसवां था और पहला भी।"},
      {"कुल 12,34,556 लोग।", "कुल बारह लाख चौंतीस हज़ार पाँच सौ छप्पन लोग।"},
      {"पाई 3.14 है।", "पाई तीन दशमलव एक चार है।"},
      {"3/4 हिस्सा और 2 3/4 कप।", "तीन बटा चार हिस्सा और दो पूर्णांक तीन बटा चार कप।"},
      {"वह 12 km दौड़ा।", "वह बारह किलोमीटर दौड़ा।"},
      {"मैं 1999 में पैदा हुआ।", "मैं उन्नीस सौ निन्यानवे में पैदा हुआ।"},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(hi::normalize(written), spoken) << written;
}

using Cases = std::vector<std::pair<std::string, std::string>>;

// Checks the spoken text of each pair and the tokens of the written text against kHindi.
void expectSpoken(const Cases& cases) {
  for (const auto& [written, spoken] : cases) {
    EXPECT_EQ(hi::normalize(written), spoken) << written;
    checks::expectWellFormed(hi::CLASSIFY, hi::VERBALIZE, written, kHindi);
  }
}

TEST(HindiGrammarRoute, SpeaksNumericDatesWithTheMonthsName) {
  // Day, month and year, separated by "/" or "-", with or without leading zeros; the month is
  // spoken as its name.
  expectSpoken({
      {"25/12/2024 को आना।", "पच्चीस दिसंबर दो हज़ार चौबीस को आना।"},
      {"5-3-2024", "पाँच मार्च दो हज़ार चौबीस"},
      {"05/03/1999", "पाँच मार्च उन्नीस सौ निन्यानवे"},
      // No thirty-second day.
      {"32/01/2024", "32/01/2024"},
  });
}

TEST(HindiGrammarRoute, SpeaksTelephoneNumbersDigitByDigit) {
  // Mobile numbers come in groups of five, with or without +91; a landline has an area code that
  // starts with 0, given after a hyphen or in parentheses. The extension after "ext." is spoken as
  // one number, not digit by digit.
  expectSpoken({
      {"मेरा नंबर 98765 43210 है।", "मेरा नंबर नौ आठ सात छह पाँच चार तीन दो एक शून्य है।"},
      {"+91 98765 43210", "प्लस नौ एक नौ आठ सात छह पाँच चार तीन दो एक शून्य"},
      {"011-23456789 ext. 25", "शून्य एक एक दो तीन चार पाँच छह सात आठ नौ एक्सटेंशन पच्चीस"},
      {"(011) 2345 6789", "शून्य एक एक दो तीन चार पाँच छह सात आठ नौ"},
      // Two numbers, and a mobile number must begin with 6 to 9.
      {"12345 67890", "बारह हज़ार तीन सौ पैंतालीस सड़सठ हज़ार आठ सौ नब्बे"},
  });
}

TEST(HindiGrammarRoute, SpellsElectronicAddresses) {
  // Letters are spelled one by one, marks become words such as डॉट and एट, and a digit inside a
  // path is spoken, as in "c_1".
  expectSpoken({
      {"ईमेल ram.kumar@example.in पर भेजें।", "ईमेल r a m डॉट k u m a r एट e x a m p l e डॉट i n पर भेजें।"},
      {"https://abc.in", "h t t p s कोलन स्लैश स्लैश a b c डॉट i n"},
      {"देखें https://abc.in/a-b/c_1 और www.abc.co.in।",
       "देखें h t t p s कोलन स्लैश स्लैश a b c डॉट i n स्लैश a डैश b स्लैश c अंडरस्कोर एक और w w w डॉट a b c डॉट c o डॉट i n।"},
  });
}

TEST(HindiGrammarRoute, PostProcessorJoinsMarksToTheWordBefore) {
  // The post-processor runs alone here and removes the space before । , ? and ) and after (.
  EXPECT_EQ(engine::apply(hi::POST.get(), "तीन । ( चार ) , पाँच ?"), "तीन। (चार), पाँच?");
}

TEST(HindiGrammarRoute, ATextWithNothingToSpeakComesBackByteForByte) {
  // Covers the empty string, whitespace and digits glued to Latin letters: nothing is classified
  // and the text comes back unchanged.
  for (const char* input : {"कुछ नहीं।", "", "  नमस्ते \t", "A380 और 3D"}) {
    EXPECT_EQ(engine::apply(hi::CLASSIFY.get(), input), std::nullopt) << input;
    EXPECT_EQ(hi::normalize(input), input);
  }
}

// Sentences holding expressions of every class, from random values.
std::vector<std::string> generatedSentences() {
  static const std::vector<std::string> kMonths{"जनवरी", "मार्च", "अप्रैल", "मई",    "जून",    "जुलाई",
                                                "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};
  // Units drawn for the measure sentence, including %.
  static const std::vector<std::string> kUnits{"km", "m", "kg", "g", "l", "%"};
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  // Draws from 0 up to one of four limits, so zero and numbers of up to eleven digits occur.
  auto number = [&] {
    const std::uint64_t limits[] = {99, 99999, 9999999, 99999999999};
    return std::to_string(between(0, limits[between(0, 3)]));
  };
  // Pads to two digits, for example 7 gives "07"; used for paise and minutes.
  auto two = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::vector<std::string> sentences;
  for (int i = 0; i < 120; ++i) {
    // Paise run from 01 to 99 and are never 00.
    sentences.push_back("मेरे पास " + number() + " किताबें और ₹" + number() + "." + two(between(1, 99)) + " हैं।");
    // A date with its month name and a time; hours 1 to 23 and minutes 01 to 59, so neither is
    // ever zero.
    sentences.push_back(std::to_string(between(1, 28)) + " " + kMonths[between(0, kMonths.size() - 1)] + " " +
                        std::to_string(between(1100, 2199)) + " को " + std::to_string(between(1, 23)) + ":" +
                        two(between(1, 59)) + " बजे मिलो।");
    // Whole parts below an arab: the inverse normalizer's decimal pass
    // splits a decimal holding "अरब".
    sentences.push_back("वह " + std::to_string(between(5, 999)) + "वीं बार " + std::to_string(between(0, 999999999)) + "." +
                        std::to_string(between(0, 999)) + " " + kUnits[between(0, kUnits.size() - 1)] + " चला।");
    // Numerator 1 to 99 over denominator 2 to 99, followed by an amount in rupees.
    sentences.push_back(std::to_string(between(1, 99)) + "/" + std::to_string(between(2, 99)) + " हिस्सा " + number() +
                        " रुपये में।");
  }
  return sentences;
}

// Sentences holding numeric dates and telephone numbers, each with the
// digits the inverse normalizer writes back (a numeric date comes back with
// its month's name: its day and year).
std::vector<std::pair<std::string, std::string>> generatedDatesAndNumbers() {
  // Same seed as generatedSentences, but a generator of its own, so the two lists are drawn
  // independently.
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  // Returns count random ASCII digits; leading zeros are allowed.
  auto digits = [&](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + between(0, 9));
    return text;
  };
  std::vector<std::pair<std::string, std::string>> sentences;
  for (int i = 0; i < 100; ++i) {
    const std::string separator = between(0, 1) ? "/" : "-";
    // Days from 10 to 28 exist in every month and have two digits.
    const std::string day = std::to_string(between(10, 28));
    const std::string year = std::to_string(between(1100, 2199));
    // The month is spoken as its name and comes back as one, so the expected digits are the day
    // and the year, for example "21/8/1999" gives "211999".
    sentences.emplace_back(day + separator + std::to_string(between(1, 12)) + separator + year + " को मिलो।", day + year);
    // Begins with 6 to 9, as a mobile number must, followed by five digits after a space.
    const std::string mobile = std::to_string(between(6, 9)) + digits(4) + " " + digits(5);
    // Half of the numbers get +91, a quarter are a bare mobile number, and a quarter are a
    // landline such as "011-23456789".
    const std::string number = between(0, 1) ? "+91 " + mobile : between(0, 1) ? mobile : "0" + std::to_string(between(1, 9)) + digits(1) + "-" + digits(8);
    // The expected digits are those of the number as written, including the 91 of the prefix.
    sentences.emplace_back("मेरा नंबर " + number + " है।", checks::digitsOf(number));
  }
  return sentences;
}

TEST(HindiGrammarRoute, GeneratedDatesAndTelephoneNumbersComeBackWithTheirDigits) {
  for (const auto& [written, digits] : generatedDatesAndNumbers()) {
    const std::string spoken = hi::normalize(written);
    // The spoken text is read back by the Hindi inverse normalizer.
    const std::string back = lib::normalize_with_lang(spoken, "hi");
    EXPECT_EQ(checks::digitsOf(back), digits) << written << " -> " << spoken << " -> " << back;
  }
}

TEST(HindiGrammarRoute, GeneratedSentencesComeBackWithTheirDigits) {
  for (const std::string& written : generatedSentences()) {
    const std::string spoken = hi::normalize(written);
    const std::string back = lib::normalize_with_lang(spoken, "hi");
    EXPECT_EQ(checks::digitsOf(back), checks::digitsOf(written)) << written << " -> " << spoken << " -> " << back;
  }
}

TEST(HindiGrammarRoute, TokensUseOnlyHindiClassesAndFieldsAndAreAllVerbalized) {
  // Both generated lists are checked, so that dates and telephone numbers are covered as well.
  for (const std::string& written : generatedSentences()) checks::expectWellFormed(hi::CLASSIFY, hi::VERBALIZE, written, kHindi);
  for (const auto& [written, digits] : generatedDatesAndNumbers()) {
    checks::expectWellFormed(hi::CLASSIFY, hi::VERBALIZE, written, kHindi);
  }
}

TEST(HindiGrammarRoute, DevanagariDigitsReadAsAsciiOnes) {
  // Devanagari digits ०–९ are read like ASCII digits, and a number mixing both scripts is still
  // one number.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"मेरे पास ₹५०० हैं।", "मेरे पास पाँच सौ रुपये हैं।"},
      {"कुल १२,३४,५५६ लोग, २१वां और १ला।", "कुल बारह लाख चौंतीस हज़ार पाँच सौ छप्पन लोग, इक्कीसवां और पहला।"},
      {"३ मार्च २०२४ को १०:३० बजे", "तीन मार्च दो हज़ार चौबीस को दस बजकर तीस मिनट"},
      // One number in both scripts is still one number.
      {"1२3 किताबें", "एक सौ तेईस किताबें"},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(hi::normalize(written), spoken) << written;
  // A number glued to letters stays a word, in either script.
  EXPECT_EQ(hi::normalize("क१२ और A३८०"), "क१२ और A३८०");
}

TEST(HindiGrammarRoute, GeneratedSentencesInDevanagariDigitsAreSpokenAsInAscii) {
  for (const std::string& written : generatedSentences()) {
    // Rewrites the digits in the block starting at U+0966, DEVANAGARI DIGIT ZERO; the spoken text
    // must be the same as for the ASCII original.
    const std::string devanagari = checks::withDigitsFrom(written, U'\u0966', false);
    EXPECT_EQ(hi::normalize(devanagari), hi::normalize(written)) << devanagari;
  }
}

}  // namespace
}  // namespace textnorm::fst
