/*
 * Drives the C interface end to end: each export that returns a text hands back a new string the
 * caller releases with dive_free_string, and every such result here goes into a Result so it is
 * released when its check ends. The checks cover refusal (null, ill-formed UTF-8, over-long texts
 * and unknown codes give a null result), copies of text with nothing to read, the length limit,
 * and whole texts against their sentences one at a time. They also cover flags and spans as they
 * cross the interface, and the rule list, which is shared state: the tests that use it clear it
 * first and leave it empty.
 */
#include "textnorm/dive.h"

#include "textnorm/src/lib/ExportWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// These three are defined in the C file and compiled as C, so reaching them here shows the
// header's functions link under their C names.
extern "C" int dive_round_trip_from_c(const char* text, const char* lang);
extern "C" const char* dive_version_from_c(void);
extern "C" int dive_call_every_export_from_c(void);

namespace {

// Deleter for Result: an export's text is released through dive_free_string rather than delete.
struct DiveString {
  void operator()(char* s) const { dive_free_string(s); }
};
using Result = std::unique_ptr<char, DiveString>;

// The grammar route for one language code; a null Result means the text or the code was refused.
Result tn(const char* text, const char* lang) { return Result(dive_tn_fst(text, lang)); }

// The codes the grammar route answers; codes outside this list, such as pt, are refused by it.
constexpr const char* kLanguages[] = {"en", "de", "es", "fr", "hi", "ja", "zh"};

TEST(Dive, RefusesMissingTextsAndUnknownCodes) {
  struct Case {
    const char* label;
    const char* text;
    const char* lang;
  };
  // The literal "e\0n" ends at its NUL, so the export sees the one-letter code "e".
  const Case cases[] = {
      {"no text", nullptr, "en"},
      {"no code", "text", nullptr},
      {"upper case", "text", "EN"},
      {"three letters", "text", "eng"},
      {"other language", "text", "pt"},
      {"empty code", "text", ""},
      {"code with a NUL after the first letter", "text", "e\0n"},
      {"truncated text", "caf\xC3", "en"},
      {"overlong text", "\xC0\xAF", "de"},
      {"surrogate in text", "a\xED\xA0\x80", "zh"},
      {"ill-formed code", "text", "e\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A Result compared with nullptr compares its pointer, so a refusal is checked without reading
    // any string.
    EXPECT_EQ(tn(c.text, c.lang), nullptr);
  }
}

// Text with nothing to speak comes back equal to the input but in a new allocation, which the
// caller frees without touching its own buffer; the same holds when called from C.
TEST(Dive, EachLanguageReturnsAnEqualNewCopyOfWhatItCannotRead) {
  // Nothing in it to be spoken otherwise than written, in any language.
  const std::string text = "Nothing to read here. \xE6\x88\x91\xE6\x9C\x89 \xE6\x9C\xAC\xE4\xB9\xA6\xC2\xA0 ";
  for (const char* lang : kLanguages) {
    SCOPED_TRACE(lang);
    Result spoken = tn(text.c_str(), lang);
    ASSERT_NE(spoken, nullptr);
    // Same contents at another address: the export made a copy rather than returning its argument.
    EXPECT_NE(spoken.get(), text.c_str());
    EXPECT_EQ(std::string(spoken.get()), text);
    // The C side compares the grammar route's answer with the input byte for byte and frees it
    // itself; 1 means they were equal.
    EXPECT_EQ(dive_round_trip_from_c(text.c_str(), lang), 1);
  }
}

// An empty text is not refused: the answer is a non-null empty string, which still has to be
// freed.
TEST(Dive, AnEmptyTextGivesANewEmptyString) {
  Result spoken = tn("", "en");
  ASSERT_NE(spoken, nullptr);
  EXPECT_STREQ(spoken.get(), "");
}

TEST(Dive, TextsAreLimitedToOneMebibyte) {
  // Every export takes texts up to the same limit. The one-expression
  // normalizer shows a whole mebibyte getting through; the grammar route
  // stops far earlier, at its state budget (EnglishGrammarInvariants).
  const std::string longest(textnorm::lib::kMaxTextBytes, 'a');
  // The plain code route returns as many bytes as it was given, so a text of exactly kMaxTextBytes
  // is accepted whole.
  Result spoken(dive_tn_normalize(longest.c_str()));
  ASSERT_NE(spoken, nullptr);
  EXPECT_EQ(std::string(spoken.get()).size(), longest.size());
  // One byte over the limit is refused, whether it arrives as the text or as the language code.
  const std::string tooLong = longest + "a";
  EXPECT_EQ(tn(tooLong.c_str(), "en"), nullptr);
  EXPECT_EQ(tn("text", tooLong.c_str()), nullptr);
}

// About 100 KB of sentences of many kinds, with numbers that change from
// one sentence to the next.
std::vector<std::string> variedSentences() {
  // Each # becomes the number 2 + i % 97, so shape 1 at i = 1 reads "30 minutes" and shape 2 at i
  // = 2 reads "194"; after 97 sentences the numbers repeat.
  const std::vector<std::string> shapes{
      "I paid $# on Jan 3, 2020 and kept the receipt.",
      "Call me at 3:30 pm on May 21st if the train is #0 minutes late.",
      "She grew up in the 1980s and moved away in 19#.",
      "Add 0.5 cups of sugar and # grams of flour, then bake it.",
      "Dr. Smith weighed # kg, or so he said!",
      "Is the room really # sq ft?",
      "World War II ended in 1945, and Henry VIII died in 1547.",
      "He scored # in a row and then left for Chapter IV.",
      "Prices rose by #% to $#.50.",
      "Visit www.example.com or write to jane.doe@example.com today.",
      "The \"quick\" fox ran #.5 km (about # mi) in 2 hours.",
      "We met on 12/25/05, not on the #th.",
      "Plain words with no numbers at all make up this sentence.",
      "The score was #-# at half time; nobody expected it.",
  };
  std::vector<std::string> sentences;
  std::size_t bytes = 0;
  // Stops once the sentences, plus one byte each for the space that joins them, pass 100 KiB.
  for (int i = 0; bytes < 100 * 1024; ++i) {
    std::string sentence = shapes[static_cast<std::size_t>(i) % shapes.size()];
    // Each replacement holds only digits, so every search from the start finds a new #, and the
    // loop ends when none is left.
    for (std::size_t at = sentence.find('#'); at != std::string::npos; at = sentence.find('#')) {
      sentence.replace(at, 1, std::to_string(2 + i % 97));
    }
    bytes += sentence.size() + 1;
    sentences.push_back(std::move(sentence));
  }
  return sentences;
}

// For the code route and the English grammar route, normalizing the space-joined text must equal
// normalizing each sentence alone and joining the answers with one space.
TEST(Dive, ALongTextIsAnsweredAsItsSentencesAreOneAtATime) {
  const std::vector<std::string> sentences = variedSentences();
  std::string text;
  for (const std::string& sentence : sentences) text += (text.empty() ? "" : " ") + sentence;
  const std::function<char*(const char*)> routes[] = {
      [](const char* t) { return dive_tn_normalize_sentence(t); },
      [](const char* t) { return dive_tn_fst(t, "en"); },
  };
  for (const auto& route : routes) {
    std::string expected;
    for (const std::string& sentence : sentences) {
      Result spoken(route(sentence.c_str()));
      ASSERT_NE(spoken, nullptr) << sentence;
      expected += (expected.empty() ? "" : " ") + std::string(spoken.get());
    }
    Result whole(route(text.c_str()));
    ASSERT_NE(whole, nullptr);
    const std::string answer(whole.get());
    const auto [at, unused] = std::mismatch(answer.begin(), answer.end(), expected.begin(), expected.end());
    // The failure context starts up to 80 bytes before the first differing byte, clamped at 0: a
    // mismatch at 30 starts at 0, one at 500 starts at 420.
    const std::size_t from = static_cast<std::size_t>(at - answer.begin()) - std::min<std::size_t>(80, at - answer.begin());
    EXPECT_EQ(answer.size(), expected.size());
    // Compared with == rather than EXPECT_EQ so a failure prints only 160 bytes around the
    // difference, not two strings of about 100 KB.
    EXPECT_TRUE(answer == expected) << "first difference after: " << answer.substr(from, 160) << "\nexpected: "
                                    << expected.substr(from, 160);
  }
}

// Blank lines, and spaces at either end, come through the grammar route as written; only the
// readings between them change.
TEST(Dive, TheGrammarRouteKeepsTheWhiteSpaceBetweenSentences) {
  EXPECT_STREQ(tn("I paid $5.\n\nThen $6 here.", "en").get(), "I paid five dollars.\n\nThen six dollars here.");
  EXPECT_STREQ(tn(" It costs $10.50. Call 555-1234. ", "en").get(),
               " It costs ten dollars fifty cents. Call five five five, one two three four. ");
}

// About 64 KiB of repeated German sentences; each language must answer with more than half that
// length, so an empty or cut-short answer fails.
TEST(Dive, EveryLanguageAnswersATextOfAnyAcceptedLength) {
  std::string text;
  while (text.size() < 64 * 1024) text += "Es waren 12 Leute am 3. M\u00e4rz 2024 da. ";
  for (const char* lang : kLanguages) {
    SCOPED_TRACE(lang);
    Result spoken = tn(text.c_str(), lang);
    ASSERT_NE(spoken, nullptr);
    EXPECT_GT(std::string(spoken.get()).size(), text.size() / 2);
  }
  // A single word of kMaxTextBytes digits through the sentence code route must still get an answer
  // rather than a null.
  std::string word(textnorm::lib::kMaxTextBytes, '7');
  Result sentence(dive_tn_normalize_sentence(word.c_str()));
  ASSERT_NE(sentence, nullptr);
}

// Every call, from C++ and from C, returns the same pointer, so the version is a static string and
// not a new copy.
TEST(Dive, FreeIgnoresNullAndVersionIsStatic) {
  dive_free_string(nullptr);
  EXPECT_STREQ(dive_version(), "0.3.0");
  EXPECT_EQ(dive_version(), dive_version());
  EXPECT_EQ(dive_version_from_c(), dive_version());
}

// The lone-expression export trims the outer spaces; the sentence exports keep the words around
// each reading.
TEST(Dive, EnglishCodeRouteExports) {
  EXPECT_STREQ(Result(dive_tn_normalize("  $5.50 ")).get(), "five dollars fifty cents");
  EXPECT_STREQ(Result(dive_tn_normalize(" plain ")).get(), "plain");
  EXPECT_STREQ(Result(dive_tn_normalize_sentence("It costs $5 at 123 Main St")).get(),
               "It costs five dollars at one twenty three Main Street");
  // A span of 0 counts as 1, so the address is read word by word; the
  // street's type still follows its name.
  EXPECT_STREQ(Result(dive_tn_normalize_sentence_with_max_span("at 123 Main St", 0)).get(),
               "at one hundred and twenty three Main Street");
  EXPECT_STREQ(Result(dive_tn_normalize_sentence_with_max_span("at 123 Main St", 3)).get(),
               "at one twenty three Main Street");
  // Null or ill-formed input gives null from each variant, with or without a span.
  EXPECT_EQ(Result(dive_tn_normalize(nullptr)), nullptr);
  EXPECT_EQ(Result(dive_tn_normalize_sentence("caf\xC3")), nullptr);
  EXPECT_EQ(Result(dive_tn_normalize_sentence_with_max_span(nullptr, 4)), nullptr);
}

TEST(Dive, LanguageCodeRouteExports) {
  // A well-formed code no language uses (pt) is answered in English by the code route.
  EXPECT_STREQ(Result(dive_tn_normalize_lang(" 42 ", "de")).get(), "zweiundvierzig");
  EXPECT_STREQ(Result(dive_tn_normalize_lang("$5.50", "pt")).get(), "five dollars fifty cents");
  EXPECT_STREQ(Result(dive_tn_normalize_sentence_lang("Ich habe 42 Hunde.", "de")).get(),
               "Ich habe zweiundvierzig Hunde.");
  EXPECT_STREQ(Result(dive_tn_normalize_sentence_with_max_span_lang("tengo 21 perros", "es", 0)).get(),
               "tengo veintiuno perros");
  // A null or ill-formed code is refused, unlike an unknown but well-formed one.
  EXPECT_EQ(Result(dive_tn_normalize_lang("42", nullptr)), nullptr);
  EXPECT_EQ(Result(dive_tn_normalize_lang("42", "d\xC3")), nullptr);
  EXPECT_EQ(Result(dive_tn_normalize_sentence_lang(nullptr, "fr")), nullptr);
  EXPECT_EQ(Result(dive_tn_normalize_sentence_with_max_span_lang("1", nullptr, 3)), nullptr);
}

// A non-zero third argument of dive_normalize_with_options leaves "second" as a word, where 0
// writes 2nd; 7 as the second argument still gives 120 for "one twenty".
TEST(Dive, EnglishInverseNormalizationExports) {
  EXPECT_STREQ(Result(dive_normalize("  twenty one ")).get(), "21");
  EXPECT_STREQ(Result(dive_normalize("second")).get(), "2nd");
  // Any non-zero flag is true.
  EXPECT_STREQ(Result(dive_normalize_with_options("second", 0, 2)).get(), "second");
  EXPECT_STREQ(Result(dive_normalize_with_options("second", 0, -1)).get(), "second");
  EXPECT_STREQ(Result(dive_normalize_with_options("one twenty", 7, 0)).get(), "120");
  EXPECT_STREQ(Result(dive_normalize_sentence("I am twenty one")).get(), "I am 21");
  // Through C a span of 0 is the default 16, not one token.
  EXPECT_STREQ(Result(dive_normalize_sentence_with_options("I am twenty one", 0, 0, 0)).get(), "I am 21");
  // A window of one token cannot hold the whole number, and no part of it
  // is written alone.
  EXPECT_STREQ(Result(dive_normalize_sentence_with_options("I am twenty one", 0, 1, 0)).get(), "I am twenty one");
  // A window of one token holds "twenty" alone, so it is written, while "twenty one" needs two
  // tokens and stays.
  EXPECT_STREQ(Result(dive_normalize_sentence_with_options("I am twenty", 0, 1, 0)).get(), "I am 20");
  EXPECT_EQ(Result(dive_normalize(nullptr)), nullptr);
  EXPECT_EQ(Result(dive_normalize_with_options("caf\xC3", 1, 1)), nullptr);
  EXPECT_EQ(Result(dive_normalize_sentence(nullptr)), nullptr);
  EXPECT_EQ(Result(dive_normalize_sentence_with_options(nullptr, 0, 4, 0)), nullptr);
}

// The rule list is shared by all callers, so it is cleared before counting.
TEST(Dive, CustomRuleExports) {
  dive_clear_rules();
  dive_add_rule("Tolvane Voice", "TolvaneVoice");
  EXPECT_EQ(dive_rule_count(), 1u);
  EXPECT_STREQ(Result(dive_normalize_sentence("I use tolvane voice daily")).get(), "I use TolvaneVoice daily");
  // A null or ill-formed phrase or replacement adds no rule, so the count stays at 1.
  dive_add_rule("other", nullptr);
  dive_add_rule("other", "caf\xC3");
  dive_add_rule(nullptr, "x");
  dive_add_rule("caf\xC3", "x");
  EXPECT_EQ(dive_rule_count(), 1u);
  EXPECT_EQ(dive_remove_rule(nullptr), 0);
  EXPECT_EQ(dive_remove_rule("no such rule"), 0);
  // The upper-case form removes the rule added in mixed case and returns 1; a null or unknown name
  // returns 0.
  EXPECT_EQ(dive_remove_rule("TOLVANE VOICE"), 1);
  EXPECT_EQ(dive_rule_count(), 0u);
  dive_add_rule("a", "1");
  dive_clear_rules();
  EXPECT_EQ(dive_rule_count(), 0u);
}

// Every export that returns a text, each of its text arguments in turn given
// a NULL, an ill-formed or an over-long text, while the other is good.
TEST(Dive, EveryTextExportRefusesEachBadArgument) {
  using Call = std::function<char*(const char* text, const char* lang)>;
  // One export fitted to a common (text, lang) signature; takesLang marks those whose code
  // argument is also checked.
  struct Export {
    const char* name;
    Call call;
    bool takesLang;
  };
  const Export exports[] = {
      {"dive_tn_fst", dive_tn_fst, true},
      {"dive_tn_normalize", [](const char* t, const char*) { return dive_tn_normalize(t); }, false},
      {"dive_tn_normalize_lang", dive_tn_normalize_lang, true},
      {"dive_tn_normalize_sentence", [](const char* t, const char*) { return dive_tn_normalize_sentence(t); }, false},
      {"dive_tn_normalize_sentence_lang", dive_tn_normalize_sentence_lang, true},
      {"dive_tn_normalize_sentence_with_max_span",
       [](const char* t, const char*) { return dive_tn_normalize_sentence_with_max_span(t, 4); }, false},
      {"dive_tn_normalize_sentence_with_max_span_lang",
       [](const char* t, const char* l) { return dive_tn_normalize_sentence_with_max_span_lang(t, l, 4); }, true},
      {"dive_normalize", [](const char* t, const char*) { return dive_normalize(t); }, false},
      {"dive_normalize_with_options", [](const char* t, const char*) { return dive_normalize_with_options(t, 1, 1); },
       false},
      {"dive_normalize_sentence", [](const char* t, const char*) { return dive_normalize_sentence(t); }, false},
      {"dive_normalize_sentence_with_options",
       [](const char* t, const char*) { return dive_normalize_sentence_with_options(t, 1, 4, 1); }, false},
  };
  // Each export must accept "five" in English, refuse each bad value as its text, and, where it
  // takes a code, refuse each bad value as the code.
  const std::string tooLong(textnorm::lib::kMaxTextBytes + 1, 'a');
  // Null, a cut sequence, an overlong encoding, an encoded surrogate, and one byte past
  // kMaxTextBytes.
  const char* const bad[] = {nullptr, "caf\xC3", "\xC0\xAF", "a\xED\xA0\x80", tooLong.c_str()};
  for (const Export& e : exports) {
    SCOPED_TRACE(e.name);
    EXPECT_NE(Result(e.call("five", "en")), nullptr);
    for (const char* text : bad) EXPECT_EQ(Result(e.call(text, "en")), nullptr);
    if (!e.takesLang) continue;
    for (const char* lang : bad) EXPECT_EQ(Result(e.call("five", lang)), nullptr);
  }
}

// A code no language uses is served in English by the code route (the
// grammar route refuses it).
TEST(Dive, CodeRouteServesOtherCodesInEnglish) {
  // For codes the grammar route refuses, including the empty, upper-case and one-letter ones, each
  // code route export must equal its English-only counterpart.
  const char* const texts[] = {"$5.50", "It costs $5 at 123 Main St", "Ich habe 42 Hunde."};
  for (const char* code : {"pt", "", "EN", "d"}) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(code) + ": " + text);
      EXPECT_STREQ(Result(dive_tn_normalize_lang(text, code)).get(), Result(dive_tn_normalize(text)).get());
      EXPECT_STREQ(Result(dive_tn_normalize_sentence_lang(text, code)).get(),
                   Result(dive_tn_normalize_sentence(text)).get());
      EXPECT_STREQ(Result(dive_tn_normalize_sentence_with_max_span_lang(text, code, 3)).get(),
                   Result(dive_tn_normalize_sentence_with_max_span(text, 3)).get());
    }
  }
  // The grammar route, by contrast, refuses pt outright.
  EXPECT_EQ(Result(dive_tn_fst("$5.50", "pt")), nullptr);
}

// Any non-zero flag is true, and the two span rules: 0 is 16 for spoken to
// written, 1 for written to spoken.
TEST(Dive, FlagsAndSpansAsTheyCrossTheInterface) {
  // Each non-zero value, including INT_MIN and INT_MAX, must act as 1; only 0 gives 2nd.
  for (int flag : {1, 2, -1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(flag);
    EXPECT_STREQ(Result(dive_normalize_with_options("second", 0, flag)).get(), "second");
    EXPECT_STREQ(Result(dive_normalize_with_options("one twenty", flag, 0)).get(), "120");
    EXPECT_STREQ(Result(dive_normalize_sentence_with_options("one twenty", flag, 0, 0)).get(),
                 Result(dive_normalize_sentence_with_options("one twenty", 1, 0, 0)).get());
  }
  EXPECT_STREQ(Result(dive_normalize_with_options("second", 0, 0)).get(), "2nd");
  // On the spoken-to-written side a span of 0 must equal a span of 16 and the plain sentence call.
  const char* const sentences[] = {"I am twenty one", "it costs five dollars and fifty cents on january fifth",
                                   "call one two three four five six seven"};
  for (const char* sentence : sentences) {
    SCOPED_TRACE(sentence);
    EXPECT_STREQ(Result(dive_normalize_sentence_with_options(sentence, 0, 0, 0)).get(),
                 Result(dive_normalize_sentence_with_options(sentence, 0, 16, 0)).get());
    EXPECT_STREQ(Result(dive_normalize_sentence_with_options(sentence, 0, 0, 0)).get(),
                 Result(dive_normalize_sentence(sentence)).get());
  }
  // On the written-to-spoken side a span of 0 must equal a span of 1, in English and in German.
  for (const char* text : {"at 123 Main St", "It costs $5 on Jan 3, 2020"}) {
    SCOPED_TRACE(text);
    EXPECT_STREQ(Result(dive_tn_normalize_sentence_with_max_span(text, 0)).get(),
                 Result(dive_tn_normalize_sentence_with_max_span(text, 1)).get());
    EXPECT_STREQ(Result(dive_tn_normalize_sentence_with_max_span_lang(text, "de", 0)).get(),
                 Result(dive_tn_normalize_sentence_with_max_span_lang(text, "de", 1)).get());
  }
}

// The C checks return 0 or the number of the first failed one, and must leave the rule list empty.
TEST(Dive, EveryExportAnswersFromC) {
  EXPECT_EQ(dive_call_every_export_from_c(), 0);
  EXPECT_EQ(dive_rule_count(), 0u);
}

}  // namespace
