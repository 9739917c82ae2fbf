#include "textnorm/src/lib/GrammarReadBack.h"

#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/itn/GrammarReaders.h"
#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/lib/GrammarNumberWords.h"
#include "textnorm/src/lib/LanguageItn.h"
#include "textnorm/src/tn/SpokenReadBack.h"
#include "textnorm/src/tn/WrittenNumbers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace textnorm::lib {

namespace {

struct Language {
  std::string_view code;
  bool spaced;  // words are spaced, so whole words line the texts up
  const tn::RouteWords& (*words)();
  // The route's own words for each number, for what the spoken-to-written
  // route does not write back: in German, Spanish and French the code
  // route's, which are the grammars' without their accents (an ordinal
  // alone: "dritte", "tercero"); in Hindi, Japanese and Chinese the
  // grammars' words for each number alone (a score 三対二, a version
  // 一点二点三, a whole hour 二十時).
  const tn::RouteForms& (*ownForms)();
  // Where the spoken-to-written route reads its numbers back with the
  // grammars (Hindi, Japanese, Chinese: itn/GrammarReaders.h), the
  // grammars' kept reading of plain digits, which that read-back takes as
  // their words: a number of plain digits read so passes without the round
  // trip, which would ask the same reading again. nullptr elsewhere.
  std::string (*plainReading)(std::string_view digits);
};

constexpr std::array<Language, 6> kLanguages{{
    {"de", true, tn::de::route_words, tn::de::read_back_forms, nullptr},
    {"es", true, tn::es::route_words, tn::es::read_back_forms, nullptr},
    {"fr", true, tn::fr::route_words, tn::fr::read_back_forms, nullptr},
    {"hi", true, tn::hi::route_words, hindi_grammar_forms, itn::GrammarReaders<fst::hi::normalize>::read},
    {"ja", false, tn::ja::route_words, japanese_grammar_forms, itn::GrammarReaders<fst::ja::normalize>::read},
    {"zh", false, tn::zh::route_words, chinese_grammar_forms, itn::GrammarReaders<fst::zh::normalize>::read},
}};

bool isPlainDigits(std::string_view text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool hasDigit(std::string_view text) { return !itn::digitRuns(text).empty(); }

// A stretch of the written text: a word (or, where words are not spaced,
// the text between two numbers), and whether it holds a number.
struct Item {
  std::size_t begin;
  std::size_t end;
  bool number;
  bool digits = number;  // holds a digit (a word like "Windows98" is no number but has one)
};

std::vector<Item> itemsOf(std::string_view written, bool spaced) {
  std::vector<Item> items;
  if (spaced) {
    std::size_t at = 0;
    while (at < written.size()) {
      if (const std::size_t space = unicode::whiteSpaceLengthAt(written, at)) {
        at += space;
        continue;
      }
      std::size_t end = at;
      while (end < written.size() && unicode::whiteSpaceLengthAt(written, end) == 0) ++end;
      const std::string_view word = written.substr(at, end - at);
      // A word of letters and digits ("Windows98:", "OS/2", "32Bit-Code")
      // is mostly copied as written, and then lines the texts up like any
      // other word; where it was not, it is checked as a number.
      const bool letters = std::any_of(word.begin(), word.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      });
      const bool digits = hasDigit(word);
      items.push_back({at, end, !letters && digits, digits});
      at = end;
    }
    return items;
  }
  std::size_t at = 0;
  for (std::string_view run : itn::digitRuns(written)) {
    const auto begin = static_cast<std::size_t>(run.data() - written.data());
    if (begin > at) items.push_back({at, begin, false});
    items.push_back({begin, begin + run.size(), true});
    at = begin + run.size();
  }
  if (at < written.size()) items.push_back({at, written.size(), false});
  return items;
}

// True when `said` keeps the mark of a decimal of `numbers` as it is ("तीस,
// तीन" for 30,3): a pause there parts two numbers, where the written mark
// joins a number to its decimals.
bool saysDecimalMarkAsPause(std::string_view numbers, std::string_view said) {
  for (std::string_view run : itn::digitRuns(numbers)) {
    const tn::WrittenNumber number = tn::readWritten(run);
    if (number.kind != tn::WrittenKind::decimal || number.pieces.size() != 2) continue;
    const char mark = *(number.pieces[1].data() - 1);
    if (said.find(mark) != std::string_view::npos) return true;
  }
  return false;
}

bool isCopiedMark(char c) { return std::string_view("()[]{}\"'.,;:!?").find(c) != std::string_view::npos; }

bool isSpaceAt(std::string_view text, std::size_t at) {
  return at >= text.size() || unicode::whiteSpaceLengthAt(text, at) > 0;
}

bool spaceBefore(std::string_view text, std::size_t at) {
  return at == 0 || text[at - 1] == ' ' || text[at - 1] == '\t' || text[at - 1] == '\n';
}

// Where `word` stands as a whole word in `spoken` from `from`.
std::optional<std::size_t> findWord(std::string_view spoken, std::string_view word, std::size_t from) {
  for (std::size_t at = spoken.find(word, from); at != std::string_view::npos; at = spoken.find(word, at + 1)) {
    if (spaceBefore(spoken, at) && isSpaceAt(spoken, at + word.size())) return at;
  }
  return std::nullopt;
}

class Checker {
 public:
  // With `joinFollowing`, the word right after a number is read with it:
  // the grammars may speak a word they copy inside a number's reading
  // ("14:05 Uhr" "vierzehn Uhr fünf"), where it lines up nothing.
  Checker(std::string_view written, std::string_view spoken, const Language& language, bool joinFollowing)
      : written_(written),
        spoken_(spoken),
        language_(language),
        months_(language.words().months),
        joinFollowing_(joinFollowing) {}

  // The spoken text with the numbers that do not read back as written;
  // nothing where spoken words stand that no written stretch accounts for
  // (the texts were not lined up).
  std::optional<std::string> run() {
    bool afterNumber = false;
    for (const Item& item : itemsOf(written_, language_.spaced)) {
      if (item.number || (joinFollowing_ && afterNumber)) {
        hold(item.begin, item.end, item.digits);
        afterNumber = item.number;
        continue;
      }
      afterNumber = false;
      anchor(item);
    }
    flush(spoken_.size());
    if (unaccounted_) return std::nullopt;
    return std::move(out_);
  }

  // The whole text at once: the reading, or the text as written.
  static std::string whole(std::string_view written, std::string_view spoken, const Language& language) {
    const Checker checker(written, spoken, language, false);
    return std::string(checker.readsBack(written, unicode::trim(spoken)) ? spoken : written);
  }

 private:
  // Copied text found in the spoken one: what came before it there is the
  // reading of the numbers held since the last such text.
  void anchor(const Item& item) {
    const std::string_view text = written_.substr(item.begin, item.end - item.begin);
    if (language_.spaced) {
      if (const std::optional<std::size_t> at = findWord(spoken_, text, from_)) {
        place(*at, text.size());
      } else {
        // Not copied: what the grammars read of it is checked like a number.
        hold(item.begin, item.end, item.digits);
      }
      return;
    }
    // Where words are not spaced, the counters of a date or a time after a
    // number are read with it (2024年5月3日 as one date), and other
    // characters right after it may be too (% as 百分之 before it): the
    // longest tail of the stretch that was copied lines the texts up.
    std::size_t counters = 0;
    while (isCounterAt(text, counters)) counters += 3;
    for (std::size_t cut = counters; cut < text.size(); ++cut) {
      if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) continue;
      const std::size_t at = spoken_.find(text.substr(cut), from_);
      if (at == std::string_view::npos) continue;
      if (cut > 0) hold(item.begin, item.begin + cut, false);
      place(at, text.size() - cut);
      return;
    }
    hold(item.begin, item.end, false);
  }

  static bool isCounterAt(std::string_view text, std::size_t at) {
    static constexpr std::string_view kCounters[] = {"\u5E74", "\u6708", "\u65E5", "\u6642", "\u5206", "\u79D2"};
    return std::any_of(std::begin(kCounters), std::end(kCounters),
                       [&](std::string_view c) { return text.substr(at).starts_with(c); });
  }

  void hold(std::size_t begin, std::size_t end, bool number) {
    if (!held_) held_ = std::pair{begin, end};
    held_->second = end;
    heldNumber_ = heldNumber_ || number;
  }

  void place(std::size_t at, std::size_t length) {
    flush(at);
    out_ += spoken_.substr(at, length);
    from_ = at + length;
  }

  // The spoken text from the last anchor to `end`, or the held numbers as
  // written where their reading there does not read back.
  void flush(std::size_t end) {
    const std::string_view reading = spoken_.substr(from_, end - from_);
    if (held_ && heldNumber_) {
      const std::string_view numbers = written_.substr(held_->first, held_->second - held_->first);
      const std::string_view said = unicode::trim(reading);
      if (readsBack(numbers, said)) {
        out_ += reading;
      } else {
        const auto lead = static_cast<std::size_t>(said.data() - reading.data());
        out_ += reading.substr(0, lead);
        out_ += numbers;
        out_ += reading.substr(lead + said.size());
      }
    } else {
      unaccounted_ = unaccounted_ || (!held_ && !unicode::trim(reading).empty());
      out_ += reading;
    }
    held_.reset();
    heldNumber_ = false;
    from_ = end;
  }

  bool readsBack(std::string_view numbers, std::string_view said) const {
    if (said == numbers) return true;
    // Brackets, quotes and stops the grammars copied around the numbers
    // ("(8.5.2015)") are no part of their reading.
    while (!numbers.empty() && !said.empty() && numbers.front() == said.front() && isCopiedMark(said.front())) {
      numbers.remove_prefix(1);
      said.remove_prefix(1);
    }
    while (!numbers.empty() && !said.empty() && numbers.back() == said.back() && isCopiedMark(said.back())) {
      numbers.remove_suffix(1);
      said.remove_suffix(1);
    }
    if (tn::markBetweenWords(said) && !tn::markBetweenWords(numbers)) return false;
    if (language_.plainReading != nullptr && isPlainDigits(numbers) && said == language_.plainReading(numbers)) {
      return true;
    }
    // The route's own words first: they decide most numbers without
    // running the spoken-to-written route over the reading.
    if (!saysDecimalMarkAsPause(numbers, said) && tn::saysNumbersOf(numbers, said, language_.ownForms())) return true;
    const std::string back = written_with_lang(said, language_.code);
    return tn::writtenValues(numbers, months_) == tn::writtenValues(back, months_);
  }

  std::string_view written_;
  std::string_view spoken_;
  const Language& language_;
  std::span<const std::string_view> months_;
  std::string out_;
  std::size_t from_ = 0;
  std::optional<std::pair<std::size_t, std::size_t>> held_;
  bool heldNumber_ = false;
  bool joinFollowing_;
  bool unaccounted_ = false;
};

}  // namespace

std::string keepNumbersThatReadBack(std::string_view written, std::string_view spoken, std::string_view code) {
  const auto* language =
      std::find_if(kLanguages.begin(), kLanguages.end(), [&](const Language& l) { return l.code == code; });
  if (language == kLanguages.end() || spoken == written || !hasDigit(written)) return std::string(spoken);
  for (const bool joinFollowing : {false, true}) {
    if (std::optional<std::string> checked = Checker(written, spoken, *language, joinFollowing).run()) return *checked;
  }
  return Checker::whole(written, spoken, *language);
}

}  // namespace textnorm::lib
