// Everyday Hindi sentences with words on both sides of their numbers, read
// by both routes: a colon is a clock time only before two-digit minutes,
// else a score or a ratio (बटा); a point is a decimal or, between three or
// more counts, a version; commas group thousands or the Indian way; signs
// are read as their words; Devanagari digits read as ASCII ones.

#include "tests/textnorm/lib/BothLanguageRoutes.h"

// Named: the tests of this folder are compiled as one unit.
namespace hindi_sentences {

using both_language_routes::expectReadings;
using both_language_routes::SentenceCase;

TEST(HindiSentences, AColonIsAClockTimeOnlyBeforeTwoDigitMinutes) {
  const SentenceCase cases[] = {
      {"स्कोर 2:1 था।", "स्कोर do bata ek था।", "स्कोर दो बटा एक था।"},
      {"भारत ने मैच 3:2 से जीता।", "भारत ने मैच teen bata do से जीता।", "भारत ने मैच तीन बटा दो से जीता।"},
      {"स्क्रीन का अनुपात 16:9 है।", "स्क्रीन का अनुपात solah bata nau है।", "स्क्रीन का अनुपात सोलह बटा नौ है।"},
      {"मैच 3:0 से खत्म हुआ।", "मैच teen bata shunya से खत्म हुआ।", "मैच तीन बटा शून्य से खत्म हुआ।"},
      {"मीटिंग 8:30 बजे है।", "मीटिंग aath baj kar tees minat है।", "मीटिंग आठ बजकर तीस मिनट है।"},
      {"बैठक दोपहर 3:45 बजे है।", "बैठक दोपहर teen baj kar paintaalees minat है।",
       "बैठक दोपहर तीन बजकर पैंतालीस मिनट है।"},
      {"कार्यक्रम 20:00 बजे प्रसारित होगा।", "कार्यक्रम bees baje प्रसारित होगा।", "कार्यक्रम बीस बजे प्रसारित होगा।"},
  };
  expectReadings("hi", cases);
}

TEST(HindiSentences, APointIsADecimalOrAVersionAndCommasGroupThousandsOrTheIndianWay) {
  const SentenceCase cases[] = {
      {"संस्करण 2.1.0 जारी हुआ।", "संस्करण do dashmlav ek dashmlav shunya जारी हुआ।",
       "संस्करण दो दशमलव एक दशमलव शून्य जारी हुआ।"},
      {"उसे 98.5 अंक मिले।", "उसे athaanbe dashmlav paanch अंक मिले।", "उसे अट्ठानवे दशमलव पाँच अंक मिले।"},
      {"आबादी 1,234,567 है।", "आबादी baarah lakh chautees hazaar paanch sau sarsath है।",
       "आबादी बारह लाख चौंतीस हज़ार पाँच सौ सड़सठ है।"},
      {"आबादी 12,34,567 है।", "आबादी baarah lakh chautees hazaar paanch sau sarsath है।",
       "आबादी बारह लाख चौंतीस हज़ार पाँच सौ सड़सठ है।"},
      {"कीमत 1.5 लाख है।", "कीमत ek dashmlav paanch लाख है।", "कीमत एक दशमलव पाँच लाख है।"},
      {"Python 3.10 अच्छा है।", "Python teen dashmlav ek shunya अच्छा है।", "Python तीन दशमलव एक शून्य अच्छा है।"},
  };
  expectReadings("hi", cases);
}

TEST(HindiSentences, MoneyPercentAndUnitSignsAreReadAsTheirWords) {
  const SentenceCase cases[] = {
      {"खर्च ₹1,200 हुआ।", "खर्च ek hazaar do sau rupaye हुआ।", "खर्च एक हज़ार दो सौ रुपये हुआ।"},
      {"कीमत ₹1,234,567 है।", "कीमत baarah lakh chautees hazaar paanch sau sarsath rupaye है।",
       "कीमत बारह लाख चौंतीस हज़ार पाँच सौ सड़सठ रुपये है।"},
      {"यह $5.99 का है।", "यह paanch dollar aur ninyaanbe cents का है।", "यह पाँच डॉलर निन्यानवे सेंट का है।"},
      {"शेयर 2.5% ऊपर गया।", "शेयर do dashmlav paanch pratishat ऊपर गया।", "शेयर दो दशमलव पाँच प्रतिशत ऊपर गया।"},
      {"उसने 42.195 km दौड़ लगाई।", "उसने bayaalees dashmlav ek nau paanch kilometre दौड़ लगाई।",
       "उसने बयालीस दशमलव एक नौ पाँच किलोमीटर दौड़ लगाई।"},
      {"तापमान 25°C है।", "तापमान pachchees digri selsiyas है।", "तापमान पच्चीस डिग्री सेल्सियस है।"},
      {"इस कंप्यूटर में 16 GB मेमोरी है।", "इस कंप्यूटर में solah gigabyte मेमोरी है।",
       "इस कंप्यूटर में सोलह गीगाबाइट मेमोरी है।"},
  };
  expectReadings("hi", cases);
}

// A slash is read as a fraction by the grammars; the code route, which has
// no fraction reader, keeps the digits as written.
TEST(HindiSentences, DatesYearsOrdinalsAndFractionsByTheirMarks) {
  const SentenceCase cases[] = {
      {"रेटिंग 8.5/10 है।", "रेटिंग 8.5/10 है।", "रेटिंग आठ दशमलव पाँच बटा दस है।"},
      {"अंतिम तिथि 31/12/2024 है।", "अंतिम तिथि ikattees disambar do hazaar chaubees है।",
       "अंतिम तिथि इकतीस दिसंबर दो हज़ार चौबीस है।"},
      {"वह 1990 में पैदा हुआ।", "वह ek hazaar nau sau nabbe में पैदा हुआ।", "वह उन्नीस सौ नब्बे में पैदा हुआ।"},
      {"उसका 5वां जन्मदिन है।", "उसका paanchvaan जन्मदिन है।", "उसका पाँचवां जन्मदिन है।"},
      {"वह 5वीं कक्षा में है।", "वह paanchveen कक्षा में है।", "वह पाँचवीं कक्षा में है।"},
      {"वह 2री बार आया।", "वह doosri बार आया।", "वह दूसरी बार आया।"},
      {"यह 21वीं सदी है।", "यह ikkeesveen सदी है।", "यह इक्कीसवीं सदी है।"},
  };
  expectReadings("hi", cases);
}

TEST(HindiSentences, DevanagariDigitsReadAsAsciiOnes) {
  const SentenceCase cases[] = {
      {"मैं ३ किताबें लाया।", "मैं teen किताबें लाया।", "मैं तीन किताबें लाया।"},
      {"स्कोर २:१ था।", "स्कोर do bata ek था।", "स्कोर दो बटा एक था।"},
      {"वह ५वें स्थान पर रहा।", "वह paanchven स्थान पर रहा।", "वह पाँचवें स्थान पर रहा।"},
  };
  expectReadings("hi", cases);
}

// An address is read where it stands; the words around it stay words.
TEST(HindiSentences, AnAddressIsOneWrittenWord) {
  const SentenceCase cases[] = {
      {"Kripya info@example.in par likhen.", "Kripya i n f o at e x a m p l e dot i n par likhen.",
       "Kripya i n f o एट e x a m p l e डॉट i n par likhen."},
      {"कृपया info@example.in पर लिखें।", "कृपया i n f o at e x a m p l e dot i n पर लिखें।",
       "कृपया i n f o एट e x a m p l e डॉट i n पर लिखें।"},
  };
  expectReadings("hi", cases);
}

// A telephone number is read digit by digit only where its groups show one;
// two counts joined by a dash are a range.
TEST(HindiSentences, ATelephoneNumberNeedsItsShape) {
  const SentenceCase cases[] = {
      {"फोन 98765-43210 करें।", "फोन nau aath saat chhah paanch, chaar teen do ek shunya करें।",
       "फोन नौ आठ सात छह पाँच चार तीन दो एक शून्य करें।"},
      {"5-10 लोग आए।", "paanch se das लोग आए।", "पाँच से दस लोग आए।"},
  };
  expectReadings("hi", cases);
}

// A number right before the sentence's closing mark is read as anywhere
// else, and the mark stays.
TEST(HindiSentences, ANumberBeforeTheClosingMarkIsRead) {
  const SentenceCase cases[] = {
      {"नतीजा 3:2।", "नतीजा teen bata do।", "नतीजा तीन बटा दो।"},
      {"मूल्य 1.5।", "मूल्य ek dashmlav paanch।", "मूल्य एक दशमलव पाँच।"},
      {"मीटिंग 8:30।", "मीटिंग aath baj kar tees minat।", "मीटिंग आठ बजकर तीस मिनट।"},
  };
  expectReadings("hi", cases);
}

}  // namespace hindi_sentences
