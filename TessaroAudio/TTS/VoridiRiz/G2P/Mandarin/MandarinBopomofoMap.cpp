/*
 * Spells one pinyin syllable as a bopomofo token. encode rewrites the zero-initial y/w spellings,
 * splits off the first initial in initialOrder that prefixes the text, and adjusts the final. It
 * then joins the initial symbol, the final symbol, an optional ㄦ and a tone digit. The tables are
 * function-local statics that are built on the first call and only read after that.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBopomofoMap.h"

namespace tessaro::MandarinBopomofoMap {

const std::unordered_map<std::string, std::string>& initialMap() {
  static const std::unordered_map<std::string, std::string> table{
      {"b", "ㄅ"},  {"p", "ㄆ"},  {"m", "ㄇ"},  {"f", "ㄈ"}, {"d", "ㄉ"}, {"t", "ㄊ"}, {"n", "ㄋ"},
      {"l", "ㄌ"},  {"g", "ㄍ"},  {"k", "ㄎ"},  {"h", "ㄏ"}, {"j", "ㄐ"}, {"q", "ㄑ"}, {"x", "ㄒ"},
      {"zh", "ㄓ"}, {"ch", "ㄔ"}, {"sh", "ㄕ"}, {"r", "ㄖ"}, {"z", "ㄗ"}, {"c", "ㄘ"}, {"s", "ㄙ"},
  };
  return table;
}

// Two-letter initials must come first because encode stops at the first prefix that matches. If
// "z" came before "zh", then "zhi" would split as z + "hi", the final lookup would fail, and
// encode would return nothing.
const std::vector<std::string>& initialOrder() {
  static const std::vector<std::string> order{"zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l",
                                              "g",  "k",  "h",  "j", "q", "x", "r", "z", "c", "s"};
  return order;
}

const std::unordered_map<std::string, std::string>& finalMap() {
  static const std::unordered_map<std::string, std::string> table{
      {"a", "ㄚ"},    {"o", "ㄛ"},   {"e", "ㄜ"},   {"ie", "ㄝ"},   {"ai", "ㄞ"},   {"ei", "ㄟ"},  {"ao", "ㄠ"},
      {"ou", "ㄡ"},   {"an", "ㄢ"},  {"en", "ㄣ"},  {"ang", "ㄤ"},  {"eng", "ㄥ"},  {"er", "ㄦ"},  {"i", "ㄧ"},
      {"u", "ㄨ"},    {"v", "ㄩ"},   {"ii", "ㄭ"},  {"iii", "十"},  {"ve", "月"},   {"ia", "压"},  {"ian", "言"},
      {"iang", "阳"}, {"iao", "要"}, {"in", "阴"},  {"ing", "应"},  {"iong", "用"}, {"iou", "又"}, {"ong", "中"},
      {"ua", "穵"},   {"uai", "外"}, {"uan", "万"}, {"uang", "王"}, {"uei", "为"},  {"uen", "文"}, {"ueng", "瓮"},
      {"uo", "我"},   {"van", "元"}, {"vn", "云"},
  };
  return table;
}

const std::unordered_set<std::string>& allowedPunctuation() {
  static const std::unordered_set<std::string> set{";",      ":",  ",", ".", "!",      "?",      "/", "\u2014",
                                                   "\u2026", "\"", "(", ")", "\u201C", "\u201D", " "};
  return set;
}

// Only an exact match on the whole syllable is rewritten, so "yuan" becomes "van". Text that
// starts with an initial, such as "jia", is returned unchanged.
std::string normalizePinyinForLookup(std::string_view pinyin) {
  static const std::unordered_map<std::string_view, std::string_view> table{
      {"yi", "i"},      {"ya", "ia"},     {"ye", "ie"},    {"yao", "iao"},   {"you", "iou"}, {"yan", "ian"},
      {"yin", "in"},    {"yang", "iang"}, {"ying", "ing"}, {"yong", "iong"}, {"wu", "u"},    {"wa", "ua"},
      {"wo", "uo"},     {"wai", "uai"},   {"wei", "uei"},  {"wan", "uan"},   {"wen", "uen"}, {"wang", "uang"},
      {"weng", "ueng"}, {"yu", "v"},      {"yue", "ve"},   {"yuan", "van"},  {"yun", "vn"},
  };
  const auto row = table.find(pinyin);
  return std::string(row == table.end() ? pinyin : row->second);
}

// Only a final that is exactly "i" is changed. For example, "si" ends as s + "ii", "shi" as sh +
// "iii", and "ji" keeps "i".
void sibilantIFix(std::string_view initial, std::string& final) {
  if (final != "i") return;
  if (initial == "z" || initial == "c" || initial == "s") {
    final = "ii";
  } else if (initial == "zh" || initial == "ch" || initial == "sh" || initial == "r") {
    final = "iii";
  }
}

// Example: encode("hua", 1, true) finds initial h and final "ua", looks up both symbols, then
// appends ㄦ and the digit '1'.
std::optional<std::string> encode(std::string_view syllable, int tone, bool erhua) {
  // An empty syllable gives nothing before any table is read.
  if (syllable.empty()) return std::nullopt;
  const std::string text = normalizePinyinForLookup(syllable);
  std::string initial;
  std::string final = text;
  // When no initial matches, the initial stays empty and the whole normalized text is the final,
  // as with "an", or with "ia" that came from "ya".
  for (const std::string& candidate : initialOrder()) {
    if (text.starts_with(candidate)) {
      initial = candidate;
      final = text.substr(candidate.size());
      break;
    }
  }
  sibilantIFix(initial, final);
  // After j, q and x a written u is ü: ju, jue, juan, jun.
  if ((initial == "j" || initial == "q" || initial == "x") && final.starts_with('u')) final[0] = 'v';

  std::string token;
  // The contracted finals are expanded only after an initial, and only after the j/q/x rule has
  // run. So "gui" becomes g + "uei", "jiu" becomes j + "iou", and "jun" has already turned into v
  // + "vn".
  if (!initial.empty()) {
    if (final == "ui") {
      final = "uei";
    } else if (final == "un") {
      final = "uen";
    } else if (final == "iu") {
      final = "iou";
    }
    const auto symbol = initialMap().find(initial);
    if (symbol == initialMap().end()) return std::nullopt;
    token += symbol->second;
  }
  if (!final.empty()) {
    const auto symbol = finalMap().find(final);
    if (symbol == finalMap().end()) return std::nullopt;
    token += symbol->second;
  }
  if (erhua) token += "ㄦ";
  // A tone outside 1 to 5, such as 0, adds no digit. A valid tone adds one ASCII character from
  // '1' to '5'.
  if (tone >= 1 && tone <= 5) token += char('0' + tone);
  if (token.empty()) return std::nullopt;
  return token;
}

}  // namespace tessaro::MandarinBopomofoMap
