#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/UnitCandidates.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/SentenceContext.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/Utf8.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>
#include <vector>

namespace textnorm::tn::en::measure {

namespace {

struct UnitInfo {
  std::string_view singular;
  std::string_view plural;
};

using UnitTable = tn::UnitTable<UnitInfo>;

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const UnitTable& UNITS() {
  static const UnitTable table{
      {"mm", {"millimeter", "millimeters"}},
      {"cm", {"centimeter", "centimeters"}},
      {"m", {"meter", "meters"}},
      {"km", {"kilometer", "kilometers"}},
      {"in", {"inch", "inches"}},
      {"ft", {"foot", "feet"}},
      {"yd", {"yard", "yards"}},
      {"mi", {"mile", "miles"}},
      {"mg", {"milligram", "milligrams"}},
      {"g", {"gram", "grams"}},
      {"kg", {"kilogram", "kilograms"}},
      {"lb", {"pound", "pounds"}},
      {"lbs", {"pound", "pounds"}},
      {"oz", {"ounce", "ounces"}},
      {"t", {"ton", "tons"}},
      {"ml", {"milliliter", "milliliters"}},
      {"l", {"liter", "liters"}},
      {"L", {"liter", "liters"}},
      {"gal", {"gallon", "gallons"}},
      {"km/h", {"kilometer per hour", "kilometers per hour"}},
      {"kmh", {"kilometer per hour", "kilometers per hour"}},
      {"kph", {"kilometer per hour", "kilometers per hour"}},
      {"mph", {"mile per hour", "miles per hour"}},
      {"m/s", {"meter per second", "meters per second"}},
      {"mbps", {"megabit per second", "megabits per second"}},
      {"gbps", {"gigabit per second", "gigabits per second"}},
      {"kbps", {"kilobit per second", "kilobits per second"}},
      {"s", {"second", "seconds"}},
      {"sec", {"second", "seconds"}},
      {"min", {"minute", "minutes"}},
      {"h", {"hour", "hours"}},
      {"hr", {"hour", "hours"}},
      {"hrs", {"hour", "hours"}},
      {"\u00B0C", {"degree Celsius", "degrees Celsius"}},
      {"C", {"degree Celsius", "degrees Celsius"}},
      {"\u00B0F", {"degree Fahrenheit", "degrees Fahrenheit"}},
      {"F", {"degree Fahrenheit", "degrees Fahrenheit"}},
      {"\u00B0K", {"kelvin", "kelvin"}},
      {"KB", {"kilobyte", "kilobytes"}},
      {"MB", {"megabyte", "megabytes"}},
      {"GB", {"gigabyte", "gigabytes"}},
      {"TB", {"terabyte", "terabytes"}},
      {"sq ft", {"square foot", "square feet"}},
      {"sq m", {"square meter", "square meters"}},
      {"sq km", {"square kilometer", "square kilometers"}},
      {"mm\u00B3", {"cubic millimeter", "cubic millimeters"}},
      {"cm\u00B3", {"cubic centimeter", "cubic centimeters"}},
      {"m\u00B3", {"cubic meter", "cubic meters"}},
      {"km\u00B3", {"cubic kilometer", "cubic kilometers"}},
      {"Hz", {"hertz", "hertz"}},
      {"kHz", {"kilohertz", "kilohertz"}},
      {"MHz", {"megahertz", "megahertz"}},
      {"GHz", {"gigahertz", "gigahertz"}},
      {"psi", {"p s i", "p s i"}},
      {"atm", {"atmosphere", "atmospheres"}},
      {"%", {"percent", "percent"}},
  };
  return table;
}

// The written forms of an area or volume after a dimension ("10x20 m²"),
// with their spoken names for any count and before a noun.
struct DimensionUnit {
  std::string_view written;
  std::string_view spoken;
  std::string_view describing;
};

constexpr std::array<DimensionUnit, 12> kDimensionUnits{{{"m2", "square meters", "square meter"},
                                                         {"m\u00B2", "square meters", "square meter"},
                                                         {"km2", "square kilometers", "square kilometer"},
                                                         {"km\u00B2", "square kilometers", "square kilometer"},
                                                         {"cm2", "square centimeters", "square centimeter"},
                                                         {"cm\u00B2", "square centimeters", "square centimeter"},
                                                         {"mm2", "square millimeters", "square millimeter"},
                                                         {"mm\u00B2", "square millimeters", "square millimeter"},
                                                         {"ft2", "square feet", "square foot"},
                                                         {"m3", "cubic meters", "cubic meter"},
                                                         {"m\u00B3", "cubic meters", "cubic meter"},
                                                         {"km3", "cubic kilometers", "cubic kilometer"}}};

// How a count agrees with its unit: in number ("5 kilograms"), or in the
// singular whatever the count, as a measure before the noun it describes
// ("a 5 kilogram bag").
enum class Agreement { count, describing };

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string withoutCommas(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ',') out += c;
  }
  return out;
}

// number_to_words_and of an unsigned 128-bit count; nothing when the text is
// no such count or the count is past the reading's range.
std::optional<std::string> countWords(std::string_view digits) {
  const std::optional<unsigned __int128> value = parse_digits_u128(digits);
  if (!value || *value >= kNumberWordsAndLimit) return std::nullopt;
  return number_to_words_and(*value);
}

// "2.5-inch", "1.5x".
std::optional<std::string> suffixedDecimal(std::string_view s) {
  std::string_view number;
  std::string_view unit;
  const std::size_t hyphen = s.find('-');
  if (hyphen != std::string_view::npos) {
    number = s.substr(0, hyphen);
    unit = s.substr(hyphen + 1);
    if (unit.empty() || !std::all_of(unit.begin(), unit.end(), isLetter)) return std::nullopt;
  } else {
    if (s.back() != 'x' && s.back() != 'X') return std::nullopt;
    unit = "x";
    number = s.substr(0, s.size() - 1);
  }
  const std::size_t point = number.find('.');
  if (point == std::string_view::npos) return std::nullopt;
  const std::string_view fraction = number.substr(point + 1);
  if (!is_ascii_digits(fraction)) return std::nullopt;
  const std::optional<std::string> whole = countWords(withoutCommas(number.substr(0, point)));
  if (!whole) return std::nullopt;
  return *whole + " point " + spell_digits(fraction) + " " + std::string(unit);
}

std::string_view unitName(const UnitInfo& unit, bool one, Agreement agreement) {
  return one || agreement == Agreement::describing ? unit.singular : unit.plural;
}

std::optional<std::string> scaledNumber(std::string_view number, const UnitInfo& unit, Agreement agreement) {
  // The last white-space character of the number text, by byte position.
  std::size_t lastSpace = std::string_view::npos;
  std::size_t lastSpaceLength = 0;
  for (std::size_t i = 0; i < number.size();) {
    const auto lead = static_cast<unsigned char>(number[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::u32string character = unicode::toCodePoints(number.substr(i, length));
    if (character.size() == 1 && unicode::isWhiteSpace(character.front())) {
      lastSpace = i;
      lastSpaceLength = length;
    }
    i += length;
  }
  if (lastSpace == std::string_view::npos) return std::nullopt;
  const std::string word = edit::asciiLower(number.substr(lastSpace + lastSpaceLength));
  if (word != "thousand" && word != "million" && word != "billion" && word != "trillion") return std::nullopt;
  const std::optional<std::string> head = countWords(withoutCommas(number.substr(0, lastSpace)));
  if (!head) return std::nullopt;
  return *head + " " + word + " " + std::string(unitName(unit, false, agreement));
}

std::optional<std::string> plainNumber(std::string_view number, const UnitInfo& unit, Agreement agreement) {
  const bool negative = number.starts_with('-');
  if (negative) number = unicode::trim(number.substr(1));
  std::string digits = withoutCommas(number);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return isDigit(c) || c == '.'; })) {
    return std::nullopt;
  }
  const std::string sign = negative ? "minus " : "";
  const std::size_t point = digits.find('.');
  // A point with no digit after it ("1. kg") says no decimals.
  if (point + 1 == digits.size()) digits.pop_back();
  if (point != std::string::npos && point < digits.size()) {
    std::int64_t whole = 0;
    if (point > 0) {
      const std::optional<std::int64_t> value = parse_integer(std::string_view(digits).substr(0, point));
      if (!value) return std::nullopt;
      whole = *value;
    }
    return sign + number_to_words_and(static_cast<unsigned __int128>(whole)) + " point " +
           spell_digits(std::string_view(digits).substr(point + 1)) + " " +
           std::string(unitName(unit, false, agreement));
  }
  const std::optional<unsigned __int128> value = parse_digits_u128(digits);
  if (!value || *value >= kNumberWordsAndLimit) return std::nullopt;
  return sign + number_to_words_and(*value) + " " + std::string(unitName(unit, *value == 1, agreement));
}

// "5 kg", "20°C", "5 million m".
std::optional<std::string> unitTable(std::string_view s, Agreement agreement) {
  for (const auto& [symbol, info] : unit_candidates(s, UNITS())) {
    const std::string_view number = unicode::trim(s.substr(0, s.size() - symbol.size()));
    if (number.empty()) continue;
    // "1990 s" is a decade, not seconds.
    if (symbol == "s" && number.size() == 4 && is_ascii_digits(number) && number.back() == '0') continue;
    if (std::optional<std::string> answer = scaledNumber(number, *info, agreement)) return answer;
    if (std::optional<std::string> answer = plainNumber(number, *info, agreement)) return answer;
  }
  return std::nullopt;
}

std::optional<std::string> parseAgreeing(std::string_view text, Agreement agreement);

// "5 kg/m", "5/h".
std::optional<std::string> perUnit(std::string_view s, Agreement agreement) {
  const std::size_t slash = s.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view left = unicode::trim(s.substr(0, slash));
  const std::string_view right = unicode::trim(s.substr(slash + 1));
  const UnitTable& units = UNITS();
  const auto unit = units.find(right);
  if (unit == units.end()) return std::nullopt;
  const std::string per = " per " + std::string(unit->second.singular);
  if (std::optional<std::string> measured = parseAgreeing(left, agreement)) return *measured + per;
  const std::optional<std::string> count = countWords(withoutCommas(left));
  if (!count) return std::nullopt;
  return *count + per;
}

// Units a text abbreviates with a full stop ("5 ft.", "2 lbs.").
constexpr std::string_view kUnitsWithAStop[]{"ft", "in", "oz", "lb", "lbs"};

// The words after "in" that show it to be the unit, not the preposition:
// the things a size in inches is given for ("a 15 in screen", "a 65 in
// TV", "a 3 in pipe") and "of", which never follows the preposition ("2 in
// of rain"). Any other word leaves the preposition ("5 in favor", "2 in
// overtime").
constexpr std::string_view kWordsShowingInches[]{
    "of", "screen", "screens", "display", "displays", "monitor", "monitors", "tv", "tvs", "hdtv", "television",
    "lcd", "led", "oled", "hd", "uhd", "crt", "laptop", "laptops", "notebook", "tablet", "tablets", "phone",
    "smartphone", "pipe", "pipes", "tube", "tubes", "hose", "board", "boards", "plank", "planks", "pizza", "pizzas",
    "pan", "pans", "skillet", "cake", "plate", "plates", "bowl", "pot", "ruler", "blade", "blades", "knife",
    "knives", "wheel", "wheels", "tire", "tires", "tyre", "tyres", "rim", "rims", "speaker", "speakers", "woofer",
    "subwoofer", "fan", "fans", "frame", "frames", "canvas", "print", "prints", "photo", "photos", "lens",
    "mirror", "telescope", "bolt", "bolts", "screw", "screws", "nail", "nails", "tile", "tiles", "strip",
    "strips", "slab", "squares", "cube", "cubes", "heel", "heels", "waist", "inseam", "gap", "margin",
    "margins", "cut", "vinyl", "floppy", "disk", "record", "records", "sub", "cushion", "pillow"};

// The words a length is said with ("5 in wide", "6 in deep"). They show
// inches only where the size ends there: before a mark, or before a word
// that goes on after a size ("5 in long and 3 in wide"). Before a noun they
// begin a phrase of the preposition ("2 in high school", "4 in deep
// water").
constexpr std::string_view kSizeAdjectives[]{"wide", "long", "tall", "high", "deep", "thick", "across", "square",
                                             "apart", "diagonal"};

// Words that go on after a size said with one of those adjectives ("5 in
// long and 3 in wide", "5 in wide at the base").
constexpr std::string_view kAfterASize[]{"and", "or", "but", "by", "x", "at", "with", "when", "while", "if",
                                         "from", "than", "enough", "overall", "each", "apiece"};

// Words before a count that state a size where "in" and a mark follow ("The
// shelf is 5 in.", "It's about 5 in."): the forms of "be", maybe with a
// word of estimation between ("about", "nearly"). Elsewhere "in" before the
// sentence's end is the adverb ("We let 3 in."), and so after "there"
// ("There were 2 in.").
constexpr std::string_view kStatingASize[]{"is", "was", "are", "were", "be", "been"};
// The words that hold "is" ("It's 5 in."), cut by the tokens into the word,
// the apostrophe and "s".
constexpr std::string_view kHoldingIs[]{"it", "that"};
constexpr std::string_view kEstimates[]{"about", "approximately", "around", "roughly", "nearly", "almost",
                                        "over", "under", "only", "just", "exactly", "barely"};

// Words before a count that show it measured as a size ("It rained 2 in
// overnight", "It measures 5 in").
constexpr std::string_view kWordsBeforeAMeasuredSize[]{"rained", "snowed", "rain", "snow", "rainfall",
                                                      "snowfall", "measures", "measured", "measuring",
                                                      "grew", "grown", "shrank", "shrunk"};

// Determiners before a count and its unit that make them describe the noun
// after them ("a 15 in screen", "each 5 kg bag", "the 100 m sprint"): an
// article or a determiner of one thing. "every" is not among them: it
// counts units as often as it describes ("every 10 km or so").
constexpr std::string_view kDescribingDeterminers[]{"a",  "an", "each", "another", "the", "this", "that",
                                                  "my", "your", "his", "her", "its", "our", "their"};

// Words after a measure that show it to be the thing counted rather than a
// description of a noun after it: conjunctions, prepositions, determiners
// and pronouns, forms of "be" and "have", modal verbs, adverbs of time and
// place, and the verbs a distance, a weight or a time most often takes
// ("each 2 lb of it", "a 5 km or more", "walk the 3 km back", "the 5 km
// took an hour").
constexpr std::string_view kAfterACountedMeasure[]{
    "and", "or", "but", "nor", "of", "to", "in", "on", "at", "for", "from", "with", "without", "per", "than",
    "into", "onto", "over", "under", "through", "across", "along", "around", "away", "ago", "off", "up",
    "down", "out", "is", "was", "are", "were", "be", "been", "has", "have", "had", "will", "would", "can",
    "could", "should", "must", "may", "might", "shall", "the", "a", "an", "this", "that", "these", "those",
    "my", "your", "his", "her", "its", "our", "their", "we", "i", "you", "he", "she", "it", "they", "so",
    "too", "then", "when", "if", "as", "because", "while", "before", "after", "until", "since", "today",
    "tonight", "tomorrow", "yesterday", "now", "later", "earlier", "overnight", "instead", "again", "plus",
    "minus", "times", "more", "less", "each", "back", "home", "here", "there", "ahead", "behind", "apart",
    "alone", "together", "north", "south", "east", "west", "uphill", "downhill", "upstream", "downstream",
    "took", "takes", "take", "felt", "feels", "seemed", "seems", "lasted", "lasts"};

}  // namespace

std::vector<std::string_view> words_showing_inches() {
  return {std::begin(kWordsShowingInches), std::end(kWordsShowingInches)};
}

std::vector<std::string_view> size_adjectives() { return {std::begin(kSizeAdjectives), std::end(kSizeAdjectives)}; }

std::vector<std::string_view> words_after_a_size() { return {std::begin(kAfterASize), std::end(kAfterASize)}; }

std::vector<std::string_view> words_stating_a_size() { return {std::begin(kStatingASize), std::end(kStatingASize)}; }

std::vector<std::string_view> words_holding_is() { return {std::begin(kHoldingIs), std::end(kHoldingIs)}; }

std::vector<std::string_view> estimates() { return {std::begin(kEstimates), std::end(kEstimates)}; }

std::vector<std::string_view> words_before_a_measured_size() {
  return {std::begin(kWordsBeforeAMeasuredSize), std::end(kWordsBeforeAMeasuredSize)};
}

namespace {

// A length in feet, written "6 ft", "6ft", "6 ft." or "6'" as the tokens
// `preceding` end ("6 ft 4 in"): the inches that follow it are its rest.
bool endsInFeet(std::span<const std::string_view> preceding) {
  if (preceding.empty()) return false;
  std::string_view last = preceding.back();
  if (last == "." && preceding.size() >= 2) {
    preceding = preceding.first(preceding.size() - 1);
    last = preceding.back();
  }
  const auto isFoot = [](std::string_view unit) { return unit == "ft" || unit == "feet" || unit == "foot" || unit == "'"; };
  if (isDigit(last.front())) {
    const std::size_t unit = last.find_first_not_of("0123456789");
    return unit != std::string_view::npos && isFoot(last.substr(unit));
  }
  return isFoot(last) && preceding.size() >= 2 && is_ascii_digits(preceding[preceding.size() - 2]);
}

// Whether the tokens before a count (`preceding`) state a size that "in"
// and a mark after it end ("The shelf is 5 in.", "is about 5 in."), or
// measure one ("It rained 2 in."), or hold the feet or the other dimension
// it goes with ("6 ft 2 in.", "12 in x 8 in.").
bool sizeStatedBefore(std::span<const std::string_view> preceding) {
  if (preceding.empty()) return false;
  if (endsInFeet(preceding)) return true;
  std::string_view last = preceding.back();
  if (last == "x" || last == "X" || last == "by") return true;
  if (edit::isListedInAnyCase(kWordsBeforeAMeasuredSize, last)) return true;
  std::size_t at = preceding.size() - 1;
  if (edit::isListedInAnyCase(kEstimates, last) && at > 0) last = preceding[--at];
  if (last == "s" && at >= 2 && (preceding[at - 1] == "'" || preceding[at - 1] == "\u2019")) {
    return edit::isListedInAnyCase(kHoldingIs, preceding[at - 2]);
  }
  if (!edit::isListedInAnyCase(kStatingASize, last)) return false;
  return at == 0 || !edit::isListedInAnyCase(std::array<std::string_view, 1>{"there"}, preceding[at - 1]);
}

bool isMark(std::string_view token) { return !isLetter(token.front()) && !isDigit(token.front()); }

}  // namespace

bool unit_is_ordinary_word(std::span<const std::string_view> preceding, std::string_view span,
                           std::span<const std::string_view> following) {
  std::string_view s = unicode::trim(span);
  // "3 in.": the stop is a mark after "in", unless a word in small letters
  // follows, which makes it the abbreviation's ("Cut 1/4 in. off").
  const bool stop = s.ends_with("in.");
  if (stop && !following.empty() && following.front().front() >= 'a' && following.front().front() <= 'z') return false;
  if (stop) s.remove_suffix(1);
  if (!s.ends_with("in") || s.size() < 3) return false;
  const char before = s[s.size() - 3];
  if (before != ' ' && !isDigit(before)) return false;
  // A comma between the count and "in" ends the count's clause: "in 1962,
  // in Paris".
  if (s.size() >= 4 && s[s.size() - 4] == ',') return true;
  // The rest of a length in feet ("6 ft 4 in"), or a count a size is
  // measured with ("It rained 2 in overnight").
  if (endsInFeet(preceding)) return false;
  if (!preceding.empty() && edit::isListedInAnyCase(kWordsBeforeAMeasuredSize, preceding.back())) return false;
  // The end of the text or a mark after it ("The shelf is 5 in.") where the
  // words before state a size; else the adverb ("We let 3 in.").
  if (stop || following.empty() || isMark(following.front())) return !sizeStatedBefore(preceding);
  const std::string_view next = following.front();
  // Another dimension: "12 in x 8 in", "12 in by 8 in".
  if ((next == "x" || next == "X" || next == "by") && following.size() >= 2 && isDigit(following[1].front())) {
    return false;
  }
  if (edit::isListedInAnyCase(kWordsShowingInches, next)) return false;
  if (edit::isListedInAnyCase(kSizeAdjectives, next)) {
    // "a 5 in long board": the measure describes the noun.
    if (!preceding.empty() && edit::isListedInAnyCase(kDescribingDeterminers, preceding.back())) return false;
    return following.size() >= 2 && !isMark(following[1]) && !edit::isListedInAnyCase(kAfterASize, following[1]);
  }
  return true;
}

namespace {

std::optional<std::string> dimension(std::string_view s, Agreement agreement) {
  const std::size_t space = s.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view dimension = s.substr(0, space);
  const std::string_view unit = s.substr(space + 1);
  const DimensionUnit* found = nullptr;
  for (const DimensionUnit& candidate : kDimensionUnits) {
    if (candidate.written == unit) found = &candidate;
  }
  if (found == nullptr) return std::nullopt;
  const std::size_t by = dimension.find_first_of("xX");
  if (by == std::string_view::npos) return std::nullopt;
  const std::optional<std::string> first = countWords(dimension.substr(0, by));
  const std::optional<std::string> second = countWords(dimension.substr(by + 1));
  if (!first || !second) return std::nullopt;
  return *first + " by " + *second + " " +
         std::string(agreement == Agreement::describing ? found->describing : found->spoken);
}

}  // namespace

std::optional<std::string> parse_dimension(std::string_view s) { return dimension(s, Agreement::count); }

namespace {

std::optional<std::string> parseAgreeing(std::string_view text, Agreement agreement) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  if (std::optional<std::string> answer = suffixedDecimal(s)) return answer;
  if (std::optional<std::string> answer = dimension(s, agreement)) return answer;
  if (std::optional<std::string> answer = unitTable(s, agreement)) return answer;
  return perUnit(s, agreement);
}

}  // namespace

std::optional<std::string> parse(std::string_view text) { return parseAgreeing(text, Agreement::count); }

std::vector<std::string_view> units_written_with_a_stop() {
  return {std::begin(kUnitsWithAStop), std::end(kUnitsWithAStop)};
}

std::optional<std::string_view> without_unit_stop(std::string_view span) {
  const std::string_view t = unicode::trim(span);
  if (t.size() < 3 || t.back() != '.') return std::nullopt;
  const std::string_view bare = t.substr(0, t.size() - 1);
  for (std::string_view unit : kUnitsWithAStop) {
    if (bare.size() > unit.size() && bare.ends_with(unit)) {
      const char before = bare[bare.size() - unit.size() - 1];
      if (before == ' ' || isDigit(before)) return bare;
    }
  }
  return std::nullopt;
}

std::optional<std::string> parse_share(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  const std::size_t space = t.rfind(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view count = unicode::trim(t.substr(0, space));
  const std::size_t slash = count.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::size_t wholeEnd = count.find(' ');
  const std::string_view simple = wholeEnd == std::string_view::npos ? count : count.substr(wholeEnd + 1);
  const std::optional<std::int64_t> numerator = parse_integer(simple.substr(0, simple.find('/')));
  const std::optional<std::int64_t> denominator = parse_integer(simple.substr(simple.find('/') + 1));
  if (!numerator || !denominator || !fraction::is_share(*numerator, *denominator)) return std::nullopt;
  const std::optional<std::string> share = fraction::parse(count);
  // Less than one of a unit is said with its name for one ("one half ounce",
  // "three quarters inch"); a whole and a share, or more shares than make
  // one, with its name for more ("one and a half ounces", "five quarters
  // inches").
  const bool belowOne = wholeEnd == std::string_view::npos && *numerator < *denominator;
  const std::optional<std::string> named = parse(std::string(belowOne ? "1 " : "2 ") + std::string(t.substr(space + 1)));
  if (!share || !named) return std::nullopt;
  return *share + named->substr(named->find(' '));
}

std::vector<std::string_view> describing_determiners() {
  return {std::begin(kDescribingDeterminers), std::end(kDescribingDeterminers)};
}

std::vector<std::string_view> words_after_a_counted_measure() {
  return {std::begin(kAfterACountedMeasure), std::end(kAfterACountedMeasure)};
}

std::optional<std::string> parse_describing(std::string_view text) {
  return parseAgreeing(text, Agreement::describing);
}

bool describes_following_noun(std::span<const std::string_view> preceding, std::span<const std::string_view> following) {
  if (preceding.empty() || following.empty()) return false;
  const auto isDimensionJoiner = [](std::string_view token) { return token == "x" || token == "X" || token == "by"; };
  const auto startsANumber = [](std::string_view token) { return isDigit(token.front()); };
  // A word that can be the noun or stand before it ("screen", "deep").
  const auto isNounWord = [](std::string_view token) {
    return isLetter(token.front()) &&
           std::all_of(token.begin(), token.end(), [](char c) { return isLetter(c) || c == '-'; }) &&
           !edit::isListedInAnyCase(kAfterACountedMeasure, token);
  };
  const std::string_view next = following.front();
  if (isDimensionJoiner(next)) {
    // Another dimension follows: "12 in x 8 in".
    if (following.size() < 2 || !startsANumber(following[1])) return false;
  } else if (startsANumber(next)) {
    // A second measure of the same length, then the noun: "a 6 ft 4 in
    // striker" ("4 in" or "4in").
    const bool glued = std::any_of(next.begin(), next.end(), isLetter);
    const std::size_t noun = glued ? 1 : 2;
    if (following.size() <= noun || (!glued && startsANumber(following[1])) || !isNounWord(following[noun])) {
      return false;
    }
  } else if (!isNounWord(next)) {
    return false;
  }
  // "a 15 in screen"; the later measures of "a 12 in x 8 in frame" and "a 6
  // ft 4 in striker": back over each measure before them ("12 in" or
  // "12in"), and the "x" after it, to the determiner before the first.
  std::size_t end = preceding.size();
  for (;;) {
    std::size_t before = end;
    if (before >= 1 && isDimensionJoiner(preceding[before - 1])) --before;
    if (before >= 2 && startsANumber(preceding[before - 1]) && std::any_of(preceding[before - 1].begin(), preceding[before - 1].end(), isLetter)) {
      end = before - 1;
    } else if (before >= 3 && !startsANumber(preceding[before - 1]) && startsANumber(preceding[before - 2])) {
      end = before - 2;
    } else {
      break;
    }
  }
  return end > 0 && edit::isListedInAnyCase(kDescribingDeterminers, preceding[end - 1]);
}

bool joins_dimensions(std::span<const std::string_view> preceding, std::string_view token,
                      std::span<const std::string_view> following) {
  if ((token != "x" && token != "X") || preceding.empty() || following.empty() || !isDigit(following.front().front())) {
    return false;
  }
  if (parse(preceding.back())) return true;
  return preceding.size() >= 2 && parse(std::string(preceding[preceding.size() - 2]) + " " + std::string(preceding.back()));
}

}  // namespace textnorm::tn::en::measure
