/*
 * Tests the language-selected text normalization entry points: the plain, sentence and max-span
 * calls that take a language code, and the dedicated Hindi and Japanese entries. Codes other than
 * the exact lowercase ones for German, Spanish, French, Hindi, Japanese and Chinese are expected
 * to give the English result. Each language must use only its own taggers and turn blank input
 * into the empty string. Every class of expression must read as expected, both alone and inside
 * sentences. The last two tests check that a word or mark around an expression survives the
 * sentence route, and that concurrent calls give the single-threaded answers.
 */
#include "textnorm/src/lib/EnglishTn.h"
#include "textnorm/src/lib/LanguageTn.h"
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/tn/es/Taggers.h"
#include "textnorm/src/tn/fr/Taggers.h"
#include "textnorm/src/tn/hi/Taggers.h"
#include "textnorm/src/tn/ja/Taggers.h"
#include "textnorm/src/tn/zh/Taggers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using textnorm::lib::tn_normalize;
using textnorm::lib::tn_normalize_lang;
using textnorm::lib::tn_normalize_lang_hi;
using textnorm::lib::tn_normalize_lang_ja;
using textnorm::lib::tn_normalize_sentence_lang;
using textnorm::lib::tn_normalize_sentence_with_max_span;
using textnorm::lib::tn_normalize_sentence_with_max_span_lang;

namespace de = textnorm::tn::de;
namespace es = textnorm::tn::es;
namespace fr = textnorm::tn::fr;
namespace hi = textnorm::tn::hi;
namespace ja = textnorm::tn::ja;
namespace zh = textnorm::tn::zh;

namespace {

// The seven codes the blank-text test runs through; "en" sits with the six other languages so
// English is checked the same way.
constexpr std::array<const char*, 7> kCodes{"en", "de", "es", "fr", "hi", "ja", "zh"};

// One written input paired with its expected spoken form in the named language; shared by the
// single-expression and sentence tests.
struct LanguageCase {
  const char* code;
  std::string written;
  std::string spoken;
};

}  // namespace

TEST(LanguageTn, OtherCodesAreServedInEnglish) {
  const std::vector<std::string> texts{"$5.50", " 3:30 pm ", "Dr.", "123 Main St", "21st", "plain words"};
  // Matching is expected to be exact: upper or mixed case, a trailing space, a region suffix, a
  // three-letter code, an empty code and an unknown code must all give the English output.
  for (const char* code : {"en", "EN", "En", "eng", "", "pt", "fr ", "FR", "zh-CN"}) {
    for (const std::string& text : texts) {
      EXPECT_EQ(tn_normalize_lang(text, code), tn_normalize(text)) << code << " / " << text;
      // The sentence wraps the text in "at" and "now" with a max span of 16 on both sides, so the
      // English fallback is checked on the sentence path as well as the single-expression path.
      EXPECT_EQ(tn_normalize_sentence_with_max_span_lang("at " + text + " now", code, 16),
                tn_normalize_sentence_with_max_span("at " + text + " now", 16))
          << code << " / " << text;
    }
  }
}

TEST(LanguageTn, OnlyTheLanguagesOwnTaggersAreAsked) {
  // English reads the street address, the serial and the word; French has
  // none of those classes and reads the number alone.
  EXPECT_EQ(tn_normalize_sentence_lang("at 123 Main St", "pt"), "at one twenty three Main Street");
  // "pt" reaches English per the previous test, so each pair contrasts English and French on the
  // same input; French reads only the number and "St", leaving "Main" untouched.
  EXPECT_EQ(tn_normalize_sentence_lang("at 123 Main St", "fr"), "at cent vingt-trois Main saint");
  EXPECT_EQ(tn_normalize_sentence_lang("flight B747 mp3", "pt"), "flight B seven four seven mp three");
  // French has no tagger for serials or letter-digit words, so the sentence comes back exactly as
  // written.
  EXPECT_EQ(tn_normalize_sentence_lang("flight B747 mp3", "fr"), "flight B747 mp3");
  // An English fraction stays as it was written in French.
  EXPECT_EQ(tn_normalize_lang("  3/4 ", "fr"), "3/4");
  // The same fraction through English is read, unlike the French result above, which only trims
  // the surrounding spaces.
  EXPECT_EQ(tn_normalize_lang("3/4", "pt"), "three quarters");
}

TEST(LanguageTn, BlankTextGivesTheEmptyTextInEveryLanguage) {
  for (const char* code : kCodes) {
    // The last text mixes tab, newline and the ideographic space U+3000; all must count as blank
    // in every language.
    for (const char* text : {"", " ", "\t\n \u3000"}) {
      EXPECT_EQ(tn_normalize_lang(text, code), "") << code;
      EXPECT_EQ(tn_normalize_sentence_lang(text, code), "") << code;
    }
  }
}

TEST(LanguageTn, OneExpressionPerClass) {
  // One expression per class and language (cardinal, ordinal, decimal, money, measure, date,
  // time), ending with a German text with no expression, which must come back only trimmed.
  const std::vector<LanguageCase> cases{
      {"de", "42", "zweiundvierzig"},
      {"de", "3.", "dritte"},
      {"de", "3,14", "drei komma eins vier"},
      {"es", "21", "veintiuno"},
      {"fr", "1er", "premier"},
      {"fr", "3,5", "trois virgule cinq"},
      {"fr", "3.5", "trois point cinq"},
      {"hi", "25", "pachchees"},
      {"ja", "1234", "sen ni hyaku san juu yon"},
      {"zh", "15", "shi wu"},
      {"zh", "3.14", "san dian yi si"},
      {"de", "5,50 €", "fuenf euro und fuenfzig cent"},
      {"es", "$1.000.000", "un millon dolares"},
      {"fr", "£1", "une livre"},
      {"hi", "₹5", "paanch rupaye"},
      {"ja", "5円", "go en"},
      {"zh", "¥3.5", "san yuan wu jiao"},
      {"de", "5 km/h", "fuenf kilometer pro stunde"},
      {"es", "21 km", "veintiun kilometros"},
      {"fr", "-5 °C", "moins cinq degres celsius"},
      {"hi", "2 h", "do ghante"},
      {"ja", "1.5 kg", "ichi ten go kiroguramu"},
      {"zh", "50%", "bai fen zhi wu shi"},
      {"de", "1.2.2020", "erster februar zweitausendzwanzig"},
      {"es", "5 de marzo", "cinco de marzo"},
      {"fr", "1er janvier", "premier janvier"},
      {"hi", "1990s", "ek hazaar nau sau nabbe ka dashak"},
      {"ja", "2024年3月5日", "ni sen ni juu yon nen san gatsu itsuka"},
      {"zh", "5月", "wu yue"},
      {"de", "14:30", "vierzehn uhr dreissig"},
      {"es", "8:00", "ocho en punto"},
      {"fr", "20h05", "vingt heures cinq"},
      {"hi", "5 baje", "paanch baje"},
      {"ja", "9\u664230\u5206", "ku ji san juppun"},
      {"zh", "8\u70B915\u5206", "ba dian shi wu fen"},
      {"de", "  nichts hier ", "nichts hier"},
  };
  for (const LanguageCase& c : cases) EXPECT_EQ(tn_normalize_lang(c.written, c.code), c.spoken) << c.code << " / " << c.written;
}

// The dedicated entries must match the generic dispatch on a cardinal, a decimal, a plain word and
// an English ordinal.
TEST(LanguageTn, HindiAndJapaneseEntriesAreTheirChains) {
  for (const char* text : {"25", "3.5", "plain", "5th"}) {
    EXPECT_EQ(tn_normalize_lang_hi(text), tn_normalize_lang(text, "hi")) << text;
    EXPECT_EQ(tn_normalize_lang_ja(text), tn_normalize_lang(text, "ja")) << text;
  }
}

TEST(LanguageTn, SentencesKeepEveryWordTheTaggersLeave) {
  // Whole sentences: words and punctuation outside the recognized expressions must come back
  // unchanged around the spoken forms.
  const std::vector<LanguageCase> cases{
      {"de", "Ich habe 42 Hunde.", "Ich habe zweiundvierzig Hunde."},
      {"es", "Tengo 21 perros y 3 gatos.", "Tengo veintiuno perros y tres gatos."},
      {"fr", "J'ai 80 chats.", "J'ai quatre-vingts chats."},
      {"es", "Cuesta 5,50 € hoy.", "Cuesta cinco euros con cincuenta centimos hoy."},
      {"fr", "Il paie 1.000 €!", "Il paie mille euros!"},
      {"hi", "Daam ₹2.5 lakh hai.", "Daam do dashmlav paanch lakh rupaye hai."},
      {"de", "Wir fuhren 60 km/h und 1.000 m weit.", "Wir fuhren sechzig kilometer pro stunde und eintausend meter weit."},
      {"zh", "\u6DA8\u4E86 50%.", "\u6DA8\u4E86 bai fen zhi wu shi."},
      // A date reads only what it can speak whole: the words after it and
      // the final stop stay.
      {"de", "Am 3. maerz 2024 abends.", "Am dritter maerz zweitausendvierundzwanzig abends."},
      {"de", "Seit march 3, soon.", "Seit dritter maerz, soon."},
      {"es", "Fue el 5 de marzo de 2024.", "Fue el cinco de marzo de dos mil veinticuatro."},
      {"hi", "5 march 2024 sunday", "paanch march do hazaar chaubees sunday"},
      {"fr", "Rendez-vous le 1er janvier 2024 a 20h05, pour 3,50 \u20AC.",
       "Rendez-vous le premier janvier deux mille vingt-quatre a vingt heures cinq, pour trois euros et cinquante "
       "centimes."},
      {"es", "Llego a las 14:30 con 2 h de retraso.", "Llego a las catorce treinta con dos horas de retraso."},
  };
  for (const LanguageCase& c : cases) {
    EXPECT_EQ(tn_normalize_sentence_lang(c.written, c.code), c.spoken) << c.code << " / " << c.written;
  }
}

TEST(LanguageTn, AWordOrMarkAddedToAnExpressionIsNeverLost) {
  // Accepted expressions of money, measures, dates and times; with a word or
  // a mark before or after, the whole is no expression of the class, and the
  // sentence keeps what was added.
  struct Expression {
    const char* code;
    // Called directly on a text; an empty optional means the tagger does not accept that text as a
    // whole.
    textnorm::lib::Tagger parse;
    std::string text;
  };
  const std::vector<Expression> expressions{
      {"de", de::money::parse, "5,50 \u20AC"}, {"de", de::measure::parse, "5 km"},
      {"de", de::date::parse, "3. maerz 2024"}, {"de", de::time::parse, "14 uhr"},
      {"es", es::money::parse, "$5"},           {"es", es::measure::parse, "21 km"},
      {"es", es::date::parse, "5 de marzo"},    {"es", es::time::parse, "8:00"},
      {"fr", fr::money::parse, "3,50 \u20AC"}, {"fr", fr::measure::parse, "30 km/h"},
      {"fr", fr::date::parse, "1er janvier"},   {"fr", fr::time::parse, "20h05"},
      {"hi", hi::money::parse, "\u20B95"},     {"hi", hi::measure::parse, "2 h"},
      {"hi", hi::date::parse, "5 march"},       {"hi", hi::time::parse, "5 baje"},
      {"ja", ja::money::parse, "$3.05"},        {"ja", ja::measure::parse, "5 km"},
      {"ja", ja::date::parse, "march 5"},       {"ja", ja::time::parse, "9:30"},
      {"zh", zh::money::parse, "$3"},           {"zh", zh::measure::parse, "3.5 kg"},
      {"zh", zh::date::parse, "may 3"},         {"zh", zh::time::parse, "14:30"},
  };
  // A word, a single letter, four marks and the ellipsis U+2026 are each put before and after
  // every expression.
  const std::vector<std::string> additions{"abends", "x", "!", "?", ";", ",", "\u2026"};
  // Additions found in this string are also attached with no space; "x", "abends" and the ellipsis
  // are not substrings of it, so they are only tried with a space.
  const std::string marks = "!?;,";
  for (const Expression& e : expressions) {
    const std::optional<std::string> spoken = e.parse(e.text);
    // ASSERT stops here because the checks below dereference the spoken form of the bare
    // expression.
    ASSERT_TRUE(spoken) << e.code << " / " << e.text;
    for (const std::string& addition : additions) {
      // For example, German "14 uhr" with "abends" gives "abends 14 uhr" and "14 uhr abends"; with
      // "!" it also gives "14 uhr!".
      std::vector<std::string> texts{addition + " " + e.text, e.text + " " + addition};
      if (marks.find(addition) != std::string::npos) texts.push_back(e.text + addition);
      for (const std::string& text : texts) {
        // The tagger alone must refuse every extended text.
        EXPECT_EQ(e.parse(text), std::nullopt) << e.code << " / " << text;
        const std::string sentence = tn_normalize_sentence_lang(text, e.code);
        // Yet the sentence route must still carry the addition and the bare expression's reading,
        // so it has split the expression from what was added.
        EXPECT_NE(sentence.find(addition), std::string::npos) << e.code << " / " << text << " -> " << sentence;
        EXPECT_NE(sentence.find(*spoken), std::string::npos) << e.code << " / " << text << " -> " << sentence;
      }
    }
  }
}

TEST(LanguageTn, ManyThreadsGetTheSameAnswers) {
  // Six inputs, one per language other than English, each computed once up front and then 20 times
  // in each of 8 threads.
  const std::vector<std::pair<const char*, std::string>> inputs{
      {"de", "Ich habe 42 Hunde."}, {"es", "Tengo 21 perros."}, {"fr", "J'ai 80 chats."},
      {"hi", "25 log"},           {"ja", "1234"},             {"zh", "3.14"},
  };
  std::vector<std::string> expected;
  for (const auto& [code, text] : inputs) expected.push_back(tn_normalize_sentence_lang(text, code));
  // One answer vector per thread, sized before any thread starts, so no two threads push into the
  // same vector and the outer vector never reallocates.
  std::vector<std::vector<std::string>> answers(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < answers.size(); ++t) {
    // t is captured by value because the loop variable keeps changing; everything else is shared
    // by reference and only read, apart from answers[t].
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (const auto& [code, text] : inputs) answers[t].push_back(tn_normalize_sentence_lang(text, code));
      }
    });
  }
  // All threads are joined before the answers are read.
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<std::string>& got : answers) {
    // Each thread pushes the inputs in order each round, so i modulo 6 names the input; answer 7
    // is round one's second input, compared with expected[1].
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i % inputs.size()]);
  }
}
