/*
 * Reads times written with a colon, with a colon and "baje" in Latin or Devanagari letters after
 * it, or with "baj". It says them as "<hour> baje" or "<hour> baj kar <minutes> minat". Each
 * reader yields an hour and a minute, and parse stops at the first that succeeds.
 */
#include "textnorm/src/tn/DateForms.h"
#include "textnorm/src/tn/ColonNumbers.h"
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::hi::time {

namespace {

// "5 baje", "5 baj kar 30 minat". Every word written is read: minutes that
// are no number, or past 59, make it no time.
std::optional<ClockTime> read_baj(std::string_view s) {
  const std::string lower = unicode::toLowerFull(s);
  // The first "baj" splits the hour from the rest: "5 baje" leaves "e", and "5 baj kar 30 minat"
  // leaves " kar 30 minat".
  const std::size_t at = lower.find("baj");
  if (at == std::string::npos) return std::nullopt;
  const std::string_view text = lower;
  const std::optional<std::uint32_t> hour = read_u32(unicode::trim(text.substr(0, at)));
  if (!hour || *hour > 23) return std::nullopt;
  const std::string_view rest = text.substr(at + 3);
  // A trailing "e" completes "baje"; anything else must start with " kar".
  if (rest.empty() || rest == "e") return ClockTime{*hour, 0};
  if (!rest.starts_with(" kar")) return std::nullopt;
  std::string_view minute = unicode::trim(rest.substr(4));
  while (minute.ends_with("minat")) minute.remove_suffix(5);
  while (minute.ends_with("minute")) minute.remove_suffix(6);
  // With the unit words stripped, "30 minat" reads 30.
  const std::optional<std::uint32_t> m = read_u32(unicode::trim(minute));
  if (!m || *m > 59) return std::nullopt;
  return ClockTime{*hour, *m};
}

}  // namespace

std::string format_time(std::uint32_t hour, std::uint32_t minute) {
  // format_time(5, 0) gives "paanch baje" and (5, 30) gives "paanch baj kar tees minat".
  if (minute == 0) return number_to_words(hour) + " baje";
  return number_to_words(hour) + " baj kar " + number_to_words(minute) + " minat";
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  if (s.empty()) return std::nullopt;
  std::optional<ClockTime> time = read_clock_colon(s);
  // The clock word written after a time is part of what is said.
  for (std::string_view word : {" baje", " \u092C\u091C\u0947"}) {  // बजे
    if (!time && s.ends_with(word)) time = read_clock_colon(s.substr(0, s.size() - word.size()));
  }
  if (!time) time = read_baj(s);
  if (!time) return std::nullopt;
  return format_time(time->hour, time->minute);
}

}  // namespace textnorm::tn::hi::time
