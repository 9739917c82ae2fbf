/*
 * Turns written clock times into English words. parse lower-cases the text, strips a trailing
 * time-zone abbreviation and then a trailing am/pm marker, and reads what is left. If it holds a
 * colon, it is read as colon-separated fields; if a marker was found, it is read as a bare hour or
 * an hour.minute. The marker and zone are added back as capital letters after the words. parse_u32
 * and spell_hour_minute are shared with parse_clock_with_seconds, which reads H:MM:SS as a clock
 * reading rather than a duration, and follows_a_date checks whether the tokens before a time form
 * a date.
 */
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <span>
#include <vector>

namespace textnorm::tn::en::time {

using edit::splitAt;

namespace {

// One zone in three spellings: dotted and plain are matched against lower-cased text, and letters
// is what the output carries.
struct Zone {
  std::string_view dotted;
  std::string_view plain;
  std::string_view letters;
};

// Scanned in order by cutZone; the first entry whose dotted or plain form ends the text wins.
constexpr std::array<Zone, 6> kZones{{{"e.s.t", "est", "EST"},
                                      {"p.s.t", "pst", "PST"},
                                      {"c.s.t", "cst", "CST"},
                                      {"m.s.t", "mst", "MST"},
                                      {"g.m.t", "gmt", "GMT"},
                                      {"u.t.c", "utc", "UTC"}}};

// Drops only trailing white space and keeps any at the front; it relies on unicode::trim returning
// a view into text and finds the end from the offset, e.g. "  10 " trims to "10" at offset 2,
// giving substr(0, 4) = "  10". All-white-space input gives an empty view.
std::string_view trimEnd(std::string_view text) {
  const std::string_view trimmed = unicode::trim(text);
  if (trimmed.empty()) return {};
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

// Removes a zone suffix from t in place and returns its capital letters, or an empty view when no
// zone ends t.
std::string_view cutZone(std::string_view& t) {
  for (const Zone& zone : kZones) {
    if (t.size() > 4 && t.ends_with(zone.dotted)) {
      t.remove_suffix(zone.dotted.size());
      return zone.letters;
    }
    if (t.size() >= 3 && t.ends_with(zone.plain)) {
      t.remove_suffix(zone.plain.size());
      return zone.letters;
    }
  }
  return {};
}

// Removes a trailing am/pm marker from r in place, dotted or not, and returns "AM" or "PM", or
// empty; the marker may sit directly on the number, so "3pm" leaves "3".
std::string_view cutMeridiem(std::string_view& r) {
  struct Form {
    std::string_view written;
    std::string_view letters;
  };
  constexpr std::array<Form, 6> kForms{{{"a.m.", "AM"}, {"p.m.", "PM"}, {"a.m", "AM"},
                                        {"p.m", "PM"},  {"am", "AM"},   {"pm", "PM"}}};
  for (const Form& form : kForms) {
    if (r.ends_with(form.written)) {
      r.remove_suffix(form.written.size());
      return form.letters;
    }
  }
  return {};
}

// Adds "s" unless n is exactly 1, so 0 gives "hours".
std::string plural(std::string_view unit, std::uint32_t n) {
  return n == 1 ? std::string(unit) : std::string(unit) + "s";
}

// Reads "H:MM" as a clock time and "H:MM:SS" as a duration in hours, minutes and seconds. With
// "H:MM", a zero minute says o'clock only when no am/pm marker follows, since the marker itself
// closes the phrase. The hour range is 0..23 even when a marker is present.
std::optional<std::string> colonBody(std::string_view body, bool meridiem) {
  std::vector<std::uint32_t> values;
  for (std::string_view part : splitAt(body, ':')) {
    const std::optional<std::uint32_t> value = parse_u32(part);
    if (!value) return std::nullopt;
    // A clock writes its minutes and seconds as two digits right after the
    // colon: "3:2" is a ratio or a score, "3: 1" a label and a count, no
    // time.
    if (!values.empty() && (part.size() != 2 || !is_ascii_digits(part))) return std::nullopt;
    values.push_back(*value);
  }
  if (values.size() == 2 && values[0] <= 23 && values[1] <= 59) {
    return spell_hour_minute(values[0], values[1], !meridiem);
  }
  if (values.size() == 3 && values[0] <= 23 && values[1] <= 59 && values[2] <= 59) {
    return number_to_words(values[0]) + " " + plural("hour", values[0]) + " " + number_to_words(values[1]) + " " +
           plural("minute", values[1]) + " and " + number_to_words(values[2]) + " " + plural("second", values[2]);
  }
  return std::nullopt;
}

// Reads the body before an am/pm marker, either "H.MM" with a dot or a bare hour; the minute after
// the dot need not be two digits, and a bare hour is said alone, e.g. "7 pm" gives the words for
// 7, to which parse adds " PM".
std::optional<std::string> meridiemBody(std::string_view body) {
  const std::size_t point = body.find('.');
  if (point != std::string_view::npos) {
    const std::optional<std::uint32_t> h = parse_u32(body.substr(0, point));
    const std::optional<std::uint32_t> m = parse_u32(body.substr(point + 1));
    if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
    return spell_hour_minute(*h, *m, false);
  }
  const std::optional<std::uint32_t> h = parse_u32(body);
  if (!h || *h > 23) return std::nullopt;
  return number_to_words(*h);
}

}  // namespace

// Trims, requires ASCII digits only, and stops as soon as the running value passes UINT32_MAX,
// which the 64-bit accumulator holds one step ahead without wrapping; "4294967296" fails on its
// last digit, and leading zeros are accepted ("07" is 7).
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (!is_ascii_digits(t)) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : t) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Minutes 10..59 follow the hour directly and 1..9 come after "oh" (9:05 gives the words for 9,
// "oh", the words for 5); 0 gives the hour alone, or with "o'clock" when oclock is set.
std::string spell_hour_minute(std::uint32_t h, std::uint32_t m, bool oclock) {
  if (m >= 10) return number_to_words(h) + " " + number_to_words(m);
  if (m >= 1) return number_to_words(h) + " oh " + number_to_words(m);
  return oclock ? number_to_words(h) + " o'clock" : number_to_words(h);
}

namespace {

// Full lower-casing; ASCII text, by far the most common, is lowered without
// the Unicode tables (the result is the same).
std::string lowerCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // On the first non-ASCII byte the partly lowered copy is dropped and the whole original text
    // goes through the Unicode path.
    if (static_cast<unsigned char>(c) >= 0x80) return unicode::toLowerFull(text);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

// Example: "10:30 p.m. EST" lowers to "10:30 p.m. est". cutZone takes the plain "est" and returns
// "EST", trimEnd leaves "10:30 p.m.", cutMeridiem takes "p.m." for "PM", and body "10:30" goes to
// colonBody. The result is the words for 10 and 30 followed by " PM EST".
std::optional<std::string> parse(std::string_view text) {
  const std::string lowered = lowerCased(unicode::trim(text));
  std::string_view t = lowered;
  // The zone is cut before the marker because it is written after it.
  const std::string_view zone = cutZone(t);
  std::string_view r = trimEnd(t);
  const std::string_view meridiem = cutMeridiem(r);
  const std::string_view body = unicode::trim(r);
  std::optional<std::string> words;
  if (body.find(':') != std::string_view::npos) {
    words = colonBody(body, !meridiem.empty());
  } else if (!meridiem.empty()) {
    words = meridiemBody(body);
  }
  if (!words) return std::nullopt;
  if (!meridiem.empty()) *words += " " + std::string(meridiem);
  if (!zone.empty()) *words += " " + std::string(zone);
  return words;
}

// Speaks H:MM:SS as a clock reading with the seconds joined by "and", whereas colonBody speaks the
// same shape as a duration; a zero minute never takes o'clock here.
std::string clock_with_seconds(std::uint32_t h, std::uint32_t m, std::uint32_t s) {
  return spell_hour_minute(h, m, false) + " and " + number_to_words(s) + (s == 1 ? " second" : " seconds");
}

// Accepts exactly three fields, with two-character minutes and seconds, an hour of 0..23 and the
// other two of 0..59.
std::optional<std::string> parse_clock_with_seconds(std::string_view text) {
  const std::vector<std::string_view> parts = edit::splitAt(unicode::trim(text), ':');
  if (parts.size() != 3 || parts[1].size() != 2 || parts[2].size() != 2) return std::nullopt;
  const std::optional<std::uint32_t> h = parse_u32(parts[0]);
  const std::optional<std::uint32_t> m = parse_u32(parts[1]);
  const std::optional<std::uint32_t> s = parse_u32(parts[2]);
  if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
  return clock_with_seconds(*h, *m, *s);
}

// Looks at the tokens just before a time. It returns true when the last token contains "/", "-" or
// "." and parses as a date, or when the last two read as month then day or day then month. Empty
// input gives false.
bool follows_a_date(std::span<const std::string_view> preceding) {
  const std::size_t n = preceding.size();
  if (n == 0) return false;
  // "2001/05/31 21:32:44"
  if (preceding[n - 1].find_first_of("/-.") != std::string_view::npos && date::parse(preceding[n - 1])) return true;
  // "Jun 1 23:02:07", "1 Jun 23:02:07"
  if (n < 2) return false;
  const bool monthDay = date::parse_month(preceding[n - 2]) && date::parse_day(preceding[n - 1]);
  const bool dayMonth = date::parse_day(preceding[n - 2]) && date::parse_month(preceding[n - 1]);
  return monthDay || dayMonth;
}

}  // namespace textnorm::tn::en::time
