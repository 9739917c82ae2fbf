// Derives from Debian's word lists the ordinary Chinese and Japanese words
// that hold a numeral character (统一, 一般, 一緒, 同一) and writes them as C++
// source for the text-normalization library, whose spoken-to-written routes
// keep such a word as it is instead of writing its numeral as digits.
//
//   gen_numeral_words <output.cpp> <jieba dict.txt> <ipadic csv folder>
//
// Chinese comes from the segmenter's dictionary (one "word frequency tag" a
// line), Japanese from the morphological analyser's IPA dictionary (EUC-JP
// CSV files, "surface,left,right,cost,part of speech,...").

#include "WholeFile.h"
#include "textnorm/src/unicode/Utf8.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using textnorm::unicode::toCodePoints;
using textnorm::unicode::toUtf8;

// The numeral characters of each route's reader.
const std::u32string kChineseNumerals = U"〇零一壹二两兩貳贰三叁參四肆五伍六陆陸七柒八捌九玖十拾百佰千仟万萬亿億";
const std::u32string kJapaneseNumerals = U"〇零一二三四五六七八九十百千万億兆";

// A Chinese word heard less often than this is left out: the list stays
// small and the rare word is as likely a name as a common one.
constexpr long kFewestChineseUses = 100;
// Sayings (十全十美, 一石二鸟, 一路顺风) are rarer each, and their numerals are never a
// number: they are kept from this many uses.
constexpr long kFewestChineseSayingUses = 10;
// A Chinese word tagged as a number is an ordinary word only when it is at
// least this many times as common as all the other numbers said with the
// same word around them: 一起 (nobody says 两起 for "together"), 一下 "a
// moment" beside 两下 and 三下, but not 一个 beside 两个 and 三个. A numeral
// before a clock or calendar mark is a word only in the commonest of its
// kind: 一点 "a little" beside 两点 and 三点, 十分 "very" beside 三分 and 五分.
// Whether a listed word's numeral is a number after all (一点钟, 十分钟) is
// the context's to tell, when the text is read.
constexpr long kIdiomShare = 3;
// A Japanese name costs the analyser less than this when it is common; the
// dictionary's costs rise as words grow rarer.
constexpr long kMostJapaneseNameCost = 7000;
// A word after at least this many different numerals is a counter or unit.
constexpr std::size_t kFewestCountedNumerals = 5;

// A numeral before one of these is mostly a time or a date (三点, 五日), and
// a word only where the dictionary says so: by use in Chinese, by part of
// speech in Japanese (十分 "enough" is an adverb).
const std::u32string kChineseClockMarks = U"点點时時分秒日号號月年";
const std::u32string kJapaneseClockMarks = U"時分秒日月年";
// A Chinese word of numerals alone that begins with a bare hundred,
// thousand, ten thousand or hundred million (千万 "by all means", 万一 "in
// case", 亿万 "countless"): a number says its multiplier first (一千万).
const std::u32string kChineseBareUnits = U"百佰千仟万萬亿億";

bool isIn(const std::u32string& set, char32_t c) { return set.find(c) != std::u32string::npos; }

// The length of the numeral run the word begins with.
std::size_t leadingNumerals(const std::u32string& word, const std::u32string& numerals) {
  std::size_t i = 0;
  while (i < word.size() && isIn(numerals, word[i])) ++i;
  return i;
}

// True for a word that begins with a numeral run and a clock or calendar
// mark (一点, 十分, 二日月).
bool numberBeforeMark(const std::u32string& word, const std::u32string& numerals, const std::u32string& marks) {
  const std::size_t i = leadingNumerals(word, numerals);
  return i > 0 && i < word.size() && isIn(marks, word[i]);
}

// True when the word holds a numeral and something else besides: a word of
// numerals alone is a number's business, not this list's.
bool mixesNumerals(const std::u32string& word, const std::u32string& numerals) {
  const auto numeral = [&](char32_t c) { return isIn(numerals, c); };
  return std::any_of(word.begin(), word.end(), numeral) && !std::all_of(word.begin(), word.end(), numeral);
}

// The word with each run of numerals made one '#': 一个 and 三十个 share "#个".
std::u32string shapeOf(const std::u32string& word, const std::u32string& numerals) {
  std::u32string shape;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (!isIn(numerals, word[i])) {
      shape += word[i];
    } else if (i == 0 || !isIn(numerals, word[i - 1])) {
      shape += U'#';
    }
  }
  return shape;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct ChineseLists {
  std::set<std::u32string> words;
  std::set<std::u32string> counters;
};

ChineseLists chineseLists(const fs::path& dictionary) {
  struct Entry {
    std::u32string word;
    long uses;
    std::string tag;
  };
  std::vector<Entry> entries;
  std::vector<std::u32string> numeralsAlone;
  std::istringstream lines(readFile(dictionary));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    Entry entry;
    std::string word;
    if (!(fields >> word >> entry.uses >> entry.tag)) continue;
    entry.word = toCodePoints(word);
    if (mixesNumerals(entry.word, kChineseNumerals)) {
      entries.push_back(std::move(entry));
    } else if (entry.word.size() >= 2 && leadingNumerals(entry.word, kChineseNumerals) == entry.word.size() &&
               isIn(kChineseBareUnits, entry.word.front()) && entry.uses >= kFewestChineseUses) {
      numeralsAlone.push_back(std::move(entry.word));
    }
  }
  if (entries.empty()) throw std::runtime_error("no word with a numeral in " + dictionary.string());
  std::map<std::u32string, std::vector<const Entry*>> byShape;
  for (const Entry& entry : entries) byShape[shapeOf(entry.word, kChineseNumerals)].push_back(&entry);

  std::set<std::u32string> words(numeralsAlone.begin(), numeralsAlone.end());
  for (const Entry& entry : entries) {
    // Idioms ("i") and set phrases ("l": 一路顺风, 一言为定).
    const bool saying = entry.tag == "i" || entry.tag == "l" ||
                        shapeOf(entry.word, kChineseNumerals).find(U'#', 1) != std::u32string::npos;
    if (entry.uses < (saying ? kFewestChineseSayingUses : kFewestChineseUses) || entry.word.front() == U'第') continue;
    const auto& sameShape = byShape[shapeOf(entry.word, kChineseNumerals)];
    if (numberBeforeMark(entry.word, kChineseNumerals, kChineseClockMarks)) {
      const bool commonest = std::none_of(sameShape.begin(), sameShape.end(), [&](const Entry* other) {
        return other != &entry && other->uses >= entry.uses;
      });
      if (!commonest) continue;
    } else if (entry.tag == "m" || entry.tag == "mq" || entry.tag == "q" || entry.tag == "t") {
      long others = 0;
      for (const Entry* other : sameShape) {
        if (other != &entry) others += other->uses;
      }
      if (others * kIdiomShare > entry.uses) continue;
    }
    words.insert(entry.word);
  }
  // Counters and units of two characters or more (公斤, 公里, 个月): the
  // words that follow many different numerals in the dictionary.
  std::map<std::u32string, std::set<std::u32string>> numeralsBefore;
  for (const Entry& entry : entries) {
    const std::size_t numerals = leadingNumerals(entry.word, kChineseNumerals);
    if (numerals > 0 && entry.word.size() - numerals >= 2) {
      numeralsBefore[entry.word.substr(numerals)].insert(entry.word.substr(0, numerals));
    }
  }
  std::set<std::u32string> counters;
  for (const auto& [counter, numerals] : numeralsBefore) {
    if (numerals.size() >= kFewestCountedNumerals) counters.insert(counter);
  }
  return {words, counters};
}

std::string fromEucJp(const std::string& bytes) {
  iconv_t convert = iconv_open("UTF-8", "EUC-JP");
  if (convert == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no EUC-JP converter");
  std::string out(bytes.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  const std::size_t result = iconv(convert, &in, &inLeft, &to, &toLeft);
  iconv_close(convert);
  if (result == static_cast<std::size_t>(-1)) throw std::runtime_error("a dictionary file is not EUC-JP");
  out.resize(out.size() - toLeft);
  return out;
}

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  return fields;
}

struct JapaneseLists {
  std::set<std::u32string> words;
  std::set<std::u32string> counters;
};

JapaneseLists japaneseLists(const fs::path& folder) {
  struct Entry {
    std::u32string word;
    std::string pos;
    std::string detail;
    std::string detail2;
    long cost;
  };
  std::vector<Entry> entries;
  std::set<std::u32string> counters;
  for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
    if (file.path().extension() != ".csv") continue;
    std::istringstream lines(fromEucJp(readFile(file.path())));
    std::string line;
    while (std::getline(lines, line)) {
      const std::vector<std::string> fields = splitFields(line);
      if (fields.size() < 7) continue;
      Entry entry{toCodePoints(fields[0]), fields[4], fields[5], fields[6], std::stol(fields[3])};
      if (entry.pos == "名詞" && entry.detail == "接尾" && entry.detail2 == "助数詞") counters.insert(entry.word);
      entries.push_back(std::move(entry));
    }
  }
  if (counters.empty()) throw std::runtime_error("no counter word in " + folder.string());

  // The numerals each shape is written with (#字路: only 十).
  std::map<std::u32string, std::set<std::u32string>> numeralsOfShape;
  for (const Entry& entry : entries) {
    const std::size_t numerals = leadingNumerals(entry.word, kJapaneseNumerals);
    if (numerals > 0) numeralsOfShape[shapeOf(entry.word, kJapaneseNumerals)].insert(entry.word.substr(0, numerals));
  }

  std::set<std::u32string> words;
  for (const Entry& entry : entries) {
    const bool adverb = entry.pos == "副詞" || entry.detail == "形容動詞語幹";
    // Numerals alone said as an adverb: 千万 "by all means", 万一 "in case".
    if (entry.pos == "副詞" && entry.word.size() >= 2 &&
        leadingNumerals(entry.word, kJapaneseNumerals) == entry.word.size()) {
      words.insert(entry.word);
      continue;
    }
    if (!mixesNumerals(entry.word, kJapaneseNumerals) || entry.word.front() == U'第') continue;
    // 十分 "enough", 一時 "for a while"; 三時 and 五日 are times and dates.
    if (numberBeforeMark(entry.word, kJapaneseNumerals, kJapaneseClockMarks) && !adverb) continue;
    if (entry.detail == "数" || entry.detail2 == "助数詞") continue;
    // Of the names only the common places and people (九州, 千葉, 五十嵐):
    // there are thousands, most never dictated; organisations not at all.
    if (entry.detail == "固有名詞") {
      if (entry.detail2 != "組織" && entry.cost < kMostJapaneseNameCost) words.insert(entry.word);
      continue;
    }
    const std::size_t numerals = leadingNumerals(entry.word, kJapaneseNumerals);
    // A numeral before a counter is a count (一人, 三本, 二日月), unless the
    // word is an adverb or a conjunction (一体), a saying with numerals of
    // its own (一石二鳥), a longer word built on the count (一人暮らし), or
    // a word that goes on past its counter and is written with this numeral
    // alone (十字路: nobody says 九字路).
    bool counted = false;
    bool pastCounter = false;
    for (std::size_t length = 1; numerals > 0 && numerals + length <= entry.word.size(); ++length) {
      if (counters.count(entry.word.substr(numerals, length)) == 0) continue;
      counted = true;
      pastCounter = pastCounter || numerals + length < entry.word.size();
    }
    const std::u32string shape = shapeOf(entry.word, kJapaneseNumerals);
    const bool saying = shape.find(U'#', 1) != std::u32string::npos;
    const bool longer = entry.word.size() - numerals >= 3;
    const bool onlyNumeral = pastCounter && numeralsOfShape[shape].size() == 1;
    // 一番 "most", 一部 "part", 一方 "on the other hand": nouns said as adverbs.
    const bool adverbial = entry.pos == "副詞" || entry.pos == "接続詞" || entry.detail == "副詞可能";
    if (counted && !adverbial && !saying && !longer && !onlyNumeral) continue;
    words.insert(entry.word);
  }
  // Counters of two characters or more (番目, 週間, 丁目): a numeral before
  // one is a count even where a word seems to begin (一番目, 一週間).
  std::set<std::u32string> longCounters;
  for (const std::u32string& counter : counters) {
    if (counter.size() >= 2) longCounters.insert(counter);
  }
  return {words, longCounters};
}

void writeList(std::ostream& out, const char* name, const std::set<std::u32string>& words) {
  out << "const std::string_view " << name << " =\n";
  std::size_t onLine = 0;
  out << "    \"";
  for (const std::u32string& word : words) {
    if (onLine == 16) {
      out << "\"\n    \"";
      onLine = 0;
    }
    for (char c : toUtf8(word)) {
      if (c == '"' || c == '\\') out << '\\';
      out << c;
    }
    out << "\\n";
    ++onLine;
  }
  out << "\";\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gen_numeral_words <output.cpp> <jieba dict.txt> <ipadic csv folder>\n");
    return 2;
  }
  try {
    std::ostringstream out;
    out << "// Generated by gen_numeral_words from Debian's word lists. Do not edit.\n"
        << "#include \"textnorm/src/itn/NumeralWords.h\"\n\n"
        << "namespace textnorm::itn {\n\n";
    const ChineseLists chinese = chineseLists(argv[2]);
    writeList(out, "kChineseNumeralWords", chinese.words);
    writeList(out, "kChineseCounterWords", chinese.counters);
    const JapaneseLists japanese = japaneseLists(argv[3]);
    writeList(out, "kJapaneseNumeralWords", japanese.words);
    writeList(out, "kJapaneseCounterWords", japanese.counters);
    out << "}  // namespace textnorm::itn\n";

    tolvane::tools::writeWholeFile(argv[1], out.str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gen_numeral_words: %s\n", error.what());
    return 1;
  }
  return 0;
}
