// Written to spoken in German, Spanish, French, Hindi, Japanese and Chinese,
// both routes: every written number of every class, drawn into everyday
// sentences, comes back with the value it has as written or stays as it was
// written, and no reading keeps a point, colon or slash between words.

#include "textnorm/dive.h"
#include "textnorm/src/lib/GrammarNumberWords.h"
#include "textnorm/src/lib/LanguageItn.h"
#include "textnorm/src/tn/SpokenReadBack.h"
#include "textnorm/src/tn/WrittenNumbers.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Named: the tests of this folder are compiled as one unit.
namespace written_numbers_read_back {

namespace tn = textnorm::tn;

using Values = std::vector<tn::WrittenValue>;

std::string fromC(char* text) {
  std::string out = text == nullptr ? std::string("(null)") : std::string(text);
  dive_free_string(text);
  return out;
}

// A sentence around a number: the number stands between `before` and
// `after`; an `after` of "." puts it at the sentence's end.
struct Frame {
  std::string_view before;
  std::string_view after;
};

struct Language {
  const char* code;
  std::vector<Frame> frames;
  char groupMark;                     // the mark that groups thousands as the language writes them
  std::string_view dateOrder;         // "dmy" or "ymd"
  char dateMark;                      // between a date's numbers
  std::string_view ordinalEnding;     // after an ordinal's digits ("" for none)
  std::string_view ordinalPrefix;     // before them (第)
  std::string_view money;             // "{} €": {} the amount
  std::string_view percent;
  std::string_view measure;
  const tn::RouteWords& (*words)();
  const tn::RouteForms& (*codeForms)();
  // The grammars' own words for each number, for what the spoken-to-written
  // route cannot write back: the code route's, said with accents, or the
  // grammars' words for each number alone.
  const tn::RouteForms& (*grammarForms)();
};

const std::vector<Language>& languages() {
  static const std::vector<Language> kLanguages{
      {"de",
       {{"Wir haben gestern ", " gesehen."}, {"Laut dem Bericht waren es ", " im ganzen Land."},
        {"Das Ergebnis war ", "."}},
       '.', "dmy", '.', ".", "", "{} €", "{} %", "{} kg", tn::de::route_words, tn::de::read_back_forms, tn::de::read_back_forms},
      {"es",
       {{"Ayer vimos ", " en la tienda."}, {"Según el informe fueron ", " en todo el país."},
        {"El resultado fue ", "."}},
       '.', "dmy", '/', ".º", "", "{} €", "{} %", "{} kg", tn::es::route_words, tn::es::read_back_forms, tn::es::read_back_forms},
      {"fr",
       {{"Hier nous avons vu ", " dans le magasin."}, {"Selon le rapport il y en avait ", " dans le pays."},
        {"Le résultat était ", "."}},
       ' ', "dmy", '/', "e", "", "{} €", "{} %", "{} kg", tn::fr::route_words, tn::fr::read_back_forms, tn::fr::read_back_forms},
      {"hi",
       {{"कल हमने ", " देखे थे।"}, {"रिपोर्ट के अनुसार ", " लोग आए।"}, {"परिणाम था ", "।"}},
       ',', "dmy", '/', "", "", "{} रुपये", "{}%", "{} किलो", tn::hi::route_words, tn::hi::read_back_forms, textnorm::lib::hindi_grammar_forms},
      {"ja",
       {{"昨日は", "でした。"}, {"報告によると", "だったそうです。"}, {"結果は", "。"}},
       ',', "ymd", '/', "", "第", "{}円", "{}%", "{}キロ", tn::ja::route_words, tn::ja::read_back_forms, textnorm::lib::japanese_grammar_forms},
      {"zh",
       {{"昨天是", "的时候。"}, {"报告说一共有", "个人。"}, {"结果是", "。"}},
       ',', "ymd", '/', "", "第", "{}元", "{}%", "{}公斤", tn::zh::route_words, tn::zh::read_back_forms, textnorm::lib::chinese_grammar_forms},
  };
  return kLanguages;
}

// A drawn number as written, and the values it stands for.
struct Drawn {
  std::string className;
  std::string written;
  Values values;
};

// One number of one or more pieces ("3.2.1": 3, 2 and 1), each a value.
Values counted(std::initializer_list<std::int64_t> pieces) {
  Values out;
  for (std::int64_t n : pieces) out.push_back({std::to_string(n), false, !out.empty()});
  return out;
}

// A count and its decimals, or the hour and minutes of a time: the digits
// after the first count as written.
Values withExactPart(std::string first, std::string second) {
  return {{std::move(first), false, false}, {std::move(second), true, true}};
}

std::string grouped(std::int64_t value, char mark) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), 1, mark);
  }
  return digits;
}

std::string twoDigits(std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string replaced(std::string_view pattern, const std::string& number) {
  std::string out(pattern);
  return out.replace(out.find("{}"), 2, number);
}

class Draw {
 public:
  explicit Draw(std::uint32_t seed) : random_(seed) {}

  std::int64_t between(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
  }

  // One number of each class in turn.
  Drawn next(const Language& l, std::size_t index) {
    switch (index % 12) {
      case 0: {
        const std::int64_t n = between(0, 999);
        return {"plain integer", std::to_string(n), counted({n})};
      }
      case 1: {
        const std::int64_t n = between(1000, 9'999'999);
        return {"grouped integer", grouped(n, l.groupMark), counted({n})};
      }
      case 2:
      case 3: {
        // One or two decimals: three after a mark would group thousands.
        const std::int64_t whole = between(0, 99);
        const std::string decimals =
            between(0, 1) == 0 ? std::to_string(between(1, 9)) : twoDigits(between(1, 99));
        const char mark = index % 12 == 2 ? '.' : ',';
        return {std::string("decimal with ") + mark, std::to_string(whole) + mark + decimals,
                withExactPart(std::to_string(whole), decimals)};
      }
      case 4: {
        const std::int64_t a = between(1, 12), b = between(0, 30), c = between(0, 9);
        return {"version",
                std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c), counted({a, b, c})};
      }
      case 5: {
        const std::int64_t h = between(0, 23), m = between(0, 59);
        return {"time", std::to_string(h) + ":" + twoDigits(m), withExactPart(std::to_string(h), twoDigits(m))};
      }
      case 6: {
        const std::int64_t a = between(0, 20), b = between(0, 9);
        return {"score or ratio", std::to_string(a) + ":" + std::to_string(b),
                withExactPart(std::to_string(a), std::to_string(b))};
      }
      case 7: {
        const std::int64_t d = between(1, 28), m = between(1, 12), y = between(1950, 2030);
        const std::string mark(1, l.dateMark);
        if (l.dateOrder == "ymd") {
          return {"date", std::to_string(y) + mark + std::to_string(m) + mark + std::to_string(d), counted({y, m, d})};
        }
        return {"date", twoDigits(d) + mark + twoDigits(m) + mark + std::to_string(y), counted({d, m, y})};
      }
      case 8: {
        const std::int64_t n = between(1, 40);
        return {"ordinal", std::string(l.ordinalPrefix) + std::to_string(n) + std::string(l.ordinalEnding),
                counted({n})};
      }
      case 9: {
        const std::int64_t n = between(1, 500);
        return {"money", replaced(l.money, std::to_string(n)), counted({n})};
      }
      case 10: {
        const std::int64_t n = between(1, 99);
        return {"percentage", replaced(l.percent, std::to_string(n)), counted({n})};
      }
      default: {
        const std::int64_t whole = between(1, 20), decimal = between(1, 9);
        return {"measure", replaced(l.measure, std::to_string(whole) + "," + std::to_string(decimal)),
                withExactPart(std::to_string(whole), std::to_string(decimal))};
      }
    }
  }

 private:
  std::mt19937 random_;
};

// The reading of the number in `output`, the frame's words around it taken
// off; nothing where the frame's words did not come through.
std::optional<std::string> readingIn(std::string_view output, const Frame& frame) {
  if (!output.starts_with(frame.before)) return std::nullopt;
  output.remove_prefix(frame.before.size());
  // The frame's closing mark may go with the number ("30." read "dreißig.").
  std::string_view after = frame.after;
  if (output.ends_with(after)) return std::string(output.substr(0, output.size() - after.size()));
  const std::string_view mark = after.size() <= 3 ? after : std::string_view();
  if (!mark.empty() && !output.ends_with(mark)) return std::string(output);
  return std::nullopt;
}

// What is wrong with `reading` for `drawn`, or "" when nothing is.
std::string faultOf(const Language& l, const Drawn& drawn, std::string_view written, const std::string& reading,
                    bool grammarRoute) {
  if (reading == drawn.written) return "";
  if (tn::markBetweenWords(reading)) return "a mark between words";
  if (grammarRoute) {
    const std::string back = textnorm::lib::normalize_with_lang(reading, l.code);
    if (tn::writtenValues(back, l.words().months) == drawn.values) return "";
    if (tn::saysNumbersOf(written, reading, l.grammarForms())) return "";
    return "written back as \"" + back + "\"";
  }
  if (tn::saysNumbersOf(written, reading, l.codeForms())) return "";
  return "not the value's words";
}

TEST(WrittenNumbersReadBack, EveryNumberComesBackWithItsValueOrStaysAsWritten) {
  constexpr std::size_t kDrawsPerLanguage = 144;
  Draw draw(20261214);
  for (const Language& l : languages()) {
    for (std::size_t i = 0; i < kDrawsPerLanguage; ++i) {
      const Drawn drawn = draw.next(l, i);
      const Frame& frame = l.frames[i / 12 % l.frames.size()];
      const std::string sentence = std::string(frame.before) + drawn.written + std::string(frame.after);
      // The written word with the sentence's closing mark, where it ends
      // the sentence, as the routes see it.
      const std::string written = frame.after.size() <= 3 ? drawn.written + std::string(frame.after) : drawn.written;
      for (const bool grammarRoute : {false, true}) {
        const std::string output = fromC(grammarRoute ? dive_tn_fst(sentence.c_str(), l.code)
                                                      : dive_tn_normalize_sentence_lang(sentence.c_str(), l.code));
        const char* route = grammarRoute ? "grammar" : "code";
        EXPECT_FALSE(tn::markBetweenWords(output)) << l.code << " " << route << " / " << sentence << " -> " << output;
        const std::optional<std::string> reading = readingIn(output, frame);
        if (!reading) {
          ADD_FAILURE() << l.code << " " << route << " lost the words around the " << drawn.className << " / "
                        << sentence << " -> " << output;
          continue;
        }
        const std::string fault = faultOf(l, drawn, written, *reading, grammarRoute);
        EXPECT_EQ(fault, "") << l.code << " " << route << " " << drawn.className << " / " << sentence << " -> "
                             << output;
      }
    }
  }
}

// The grammars copy the words around a number, which line the written and
// the spoken text up; a copied word they speak inside the number's reading
// lines nothing up, and the number is checked with it.
TEST(WrittenNumbersReadBack, AWordSpokenInsideANumbersReadingLinesNothingUp) {
  struct Case {
    const char* code;
    const char* written;
    const char* spoken;
  };
  const std::vector<Case> cases{
      {"de", "Der Zug fährt um 14:05 Uhr ab Gleis 3.", "Der Zug fährt um vierzehn Uhr fünf ab Gleis drei."},
      {"de", "Wir treffen uns um 9:30 Uhr am Bahnhof.", "Wir treffen uns um neun Uhr dreißig am Bahnhof."},
  };
  for (const Case& c : cases) EXPECT_EQ(fromC(dive_tn_fst(c.written, c.code)), c.spoken) << c.written;
}

// The classes as written, against the values the test drew them from.
TEST(WrittenNumbersReadBack, WrittenValuesFollowTheMarksBetweenDigits) {
  struct Case {
    const char* written;
    Values values;
  };
  const std::vector<Case> cases{
      {"12.500", counted({12500})},
      {"12 500", counted({12500})},
      {"1.384,89", withExactPart("1384", "89")},
      {"1.5", withExactPart("1", "5")},
      {"2,05", withExactPart("2", "05")},
      {"3.141", counted({3141})},
      {"3.2.1", counted({3, 2, 1})},
      {"12.05.1990", counted({12, 5, 1990})},
      {"8:30", withExactPart("8", "30")},
      {"16:9", withExactPart("16", "9")},
      {"0800-123", {{"0800", true, false}, {"123", true, true}}},
      {"5,00 €", counted({5})},
      {"30, 3", {{"30", false, false}, {"3", false, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(tn::writtenValues(c.written), c.values) << c.written;
  EXPECT_NE(tn::writtenValues("2,05"), tn::writtenValues("2,5"));
  EXPECT_NE(tn::writtenValues("30,3"), tn::writtenValues("30, 3"));
  EXPECT_EQ(tn::writtenValues("6:02"), tn::writtenValues("6時2分"));
  EXPECT_EQ(tn::writtenValues("1989/9/15"), tn::writtenValues("1989年9月15日"));
  EXPECT_EQ(tn::writtenValues("12.05.1990"), tn::writtenValues("12. Mai 1990", tn::de::route_words().months));
  EXPECT_EQ(tn::writtenValues("24.12."), tn::writtenValues("24. Dez.", tn::de::route_words().months));
  EXPECT_TRUE(tn::markBetweenWords("zwei.neunzehn"));
  EXPECT_TRUE(tn::markBetweenWords("二:一"));
  EXPECT_FALSE(tn::markBetweenWords("zwei. Neunzehn"));
}

}  // namespace written_numbers_read_back
