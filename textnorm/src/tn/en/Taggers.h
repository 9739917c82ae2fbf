#pragma once

// The English written-to-spoken taggers: each reads one text and answers its
// spoken form, or nothing when the text is not of its class. Each lives in a
// file of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::tn::en {

namespace cardinal { std::optional<std::string> parse(std::string_view text); }
namespace ordinal { std::optional<std::string> parse(std::string_view text); }
namespace roman {
std::optional<std::string> parse(std::string_view text);
// Whether `span` is a name, a space and a lone I, V or X ("Henry V",
// "Sarah I"), which the words around it must show to be a successor's
// numeral.
bool is_lone_letter_after_name(std::string_view span);
// Whether `word` is a title a ruler or a saint is named with ("King",
// "Pope"), in any case.
bool is_regnal_title(std::string_view word);
// The usual capital spelling of 1 to 3999 ("XLII").
std::string numeral_letters(std::int64_t value);
// The words after which a numeral counts things ("Chapter IV"), lower case.
std::vector<std::string_view> title_words();
// The words (lower case) that follow the pronoun "I" and never a king's name.
std::vector<std::string_view> words_after_pronoun_only();
// The regnal titles and the nouns of a reign before "of" (lower case).
std::vector<std::string_view> regnal_titles();
std::vector<std::string_view> reign_nouns();
// The names after which the lone `numeral` ("V" or "X") numbers a
// successor on the name alone ("Henry", "Charles").
std::vector<std::string_view> names_numbered_to(std::string_view numeral);
// The names rulers were numbered under up to `value` or beyond ("Louis"
// for 14), whose numeral of several letters numbers a successor on the
// name alone ("Louis XIV").
std::vector<std::string_view> names_numbered_at_least(std::int64_t value);
}  // namespace roman
namespace money {
std::optional<std::string> parse(std::string_view text);
std::string amount_words(std::int64_t n);
}  // namespace money
namespace time {
std::optional<std::string> parse(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::string spell_hour_minute(std::uint32_t h, std::uint32_t m, bool oclock);
// A time of day with seconds, "h:mm:ss" ("23:02:07" "twenty three oh two
// and seven seconds"), where a date before it shows a timestamp rather than
// a length of time.
std::string clock_with_seconds(std::uint32_t h, std::uint32_t m, std::uint32_t s);
std::optional<std::string> parse_clock_with_seconds(std::string_view text);
}  // namespace time
namespace decimal { std::optional<std::string> parse(std::string_view text); }
namespace fraction {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_simple(std::string_view text, bool mixed);
// Whether `numerator`/`denominator` is surely a share of a whole, read as
// a fraction wherever it stands: halves, thirds and quarters; one part of
// any size ("1/5", "1/12"); less than one in fifths to tenths ("3/5",
// "7/10") or in the sixteenths to sixty-fourths sizes are written in
// ("5/16"). Any other count over fifths or smaller parts is two numbers
// ("9/11", "24/7", "7/5") unless the words after it show a share ("9/11
// of the votes").
bool is_share(std::int64_t numerator, std::int64_t denominator);
}  // namespace fraction
namespace math { std::optional<std::string> parse(std::string_view text); }
namespace range {
std::optional<std::string> parse(std::string_view text);
// A range after "between", its ends joined by "and" ("between 20-30":
// "twenty and thirty", "between $5-$10": "five dollars and ten dollars").
std::optional<std::string> parse_after_between(std::string_view text);
}  // namespace range
namespace telephone {
std::optional<std::string> parse(std::string_view text);
std::vector<std::string> split_phone_groups(std::string_view text);
std::string spell_digit_group(std::string_view group);
// Whether a number in telephone groups is one only where the words before
// it ask for one ("Call 555-1234"): it has no country code, no area code in
// brackets and fewer than three groups joined by dashes or points. Alone
// such groups are numbers ("About 150-1999 people", "(1955-2011)",
// "3.1415927").
bool needs_a_cue(std::string_view text);
// The words before a number that ask for a telephone number (lower case):
// calling words ("call", "dial"), words that do so only before "at" or
// "on" ("reach"), words that may stand between either and the number
// ("us", "now", "the office"), and words that name a number before "is",
// "was" or a colon ("number", "phone").
std::vector<std::string_view> calling_words();
std::vector<std::string_view> reaching_words();
std::vector<std::string_view> words_between_call_and_number();
std::vector<std::string_view> number_nouns();
// How many words may stand between a calling word and the number.
std::size_t most_words_between_call_and_number();
// What the words before a number ask for: nothing, a number to call
// ("Call", "dial us on"), or the number a word names ("My number is",
// "Phone:").
enum class Cue { none, calling, naming };
// The reading of a number that such words ask for: a telephone number,
// round ends and all ("Call 800-1000"), or, after a calling word, a
// service number of three digits said digit by digit ("Dial 911"; a round
// one, "Call 100 people", is left to the count, and so is any after a
// naming word: "The phone is 499 euros").
std::optional<std::string> parse_cued(std::string_view text, Cue cue);
}  // namespace telephone
namespace serial {
std::optional<std::string> parse(std::string_view text);
bool render_segment(std::string_view segment, std::string& out);
}  // namespace serial
namespace whitelist {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> merge_initials(std::string_view text);
}  // namespace whitelist
namespace word { std::optional<std::string> parse(std::string_view text); }
namespace measure {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_dimension(std::string_view text);
// The words (lower case) after "in" that show it to be the unit, and those
// before a count that show it measured as a size.
std::vector<std::string_view> words_showing_inches();
std::vector<std::string_view> words_before_a_measured_size();
// The adjectives a length is said with ("wide"), which show "in" the unit
// before a mark or one of the words that go on after a size ("and", "by");
// the forms of "be" that state a size before a count and "in" and a mark,
// the words "is" is glued to ("it" in "It's"), and the words of estimation that may stand between them ("about").
std::vector<std::string_view> size_adjectives();
std::vector<std::string_view> words_after_a_size();
std::vector<std::string_view> words_stating_a_size();
std::vector<std::string_view> words_holding_is();
std::vector<std::string_view> estimates();
// The determiners after which a measure describes the noun that follows it
// ("a", "the", "each"), and the words after a measure that show it counted
// instead ("of", "or", "were"), lower case.
std::vector<std::string_view> describing_determiners();
std::vector<std::string_view> words_after_a_counted_measure();
// The units a text abbreviates with a full stop ("ft", "lbs"), and the
// measure `span` without the stop after such a unit ("2 lbs." "2 lbs").
std::vector<std::string_view> units_written_with_a_stop();
std::optional<std::string_view> without_unit_stop(std::string_view span);
// A share of a unit ("1/2 oz", "1 1/2 cm"): the unit's name for one after a
// share below one ("one half ounce"), for more after any other share ("one
// and a half centimeters"). Nothing for counts that are no sure share.
std::optional<std::string> parse_share(std::string_view text);
// A measure read before the noun it describes: the unit in the singular
// whatever the count ("15 in" "fifteen inch" in "a 15 in screen").
std::optional<std::string> parse_describing(std::string_view text);
}  // namespace measure
namespace date {
std::optional<std::string> parse(std::string_view text);
std::string verbalize_year(std::uint32_t year);
std::optional<std::string> parse_month(std::string_view text);
std::optional<std::string> month_num_name(std::uint32_t n);
std::string ordinal_word(std::uint32_t n);
std::optional<std::uint32_t> parse_day(std::string_view text);
std::optional<std::string> parse_year_field(std::string_view text);
std::optional<std::string> pluralize_decade_word(std::string_view word);
std::string with_year(std::string_view base, const std::optional<std::string>& year, bool comma);
std::optional<std::string> parse_word_date(std::string_view text);
std::optional<std::string> parse_numeric_date(std::string_view text);
}  // namespace date
namespace address {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> read_house_number(std::string_view word);
}  // namespace address
namespace electronic {
std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_email(std::string_view text);
std::string render_domain_path(std::string_view text, bool full_address);
std::string render_remainder(std::string_view text, bool full_address);
std::string render_label(std::string_view label, bool full_address, bool is_last_label);
std::string case_word(std::string_view word, bool full_address, bool is_last_label);
bool is_bare_domain(std::string_view text);
std::string_view digit_word(char c);
}  // namespace electronic

}  // namespace textnorm::tn::en
