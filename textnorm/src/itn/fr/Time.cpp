/*
 * Reads a spoken French time of day and writes it as hours, "h" and minutes. parse lower-cases and
 * trims the text, then tries the forms counted back from the next hour, then noon and midnight,
 * then the general forms built on "heures". Hour and minute words go through the cardinal reader
 * and are then bounded by hour and minutes.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/text/TextEdits.h"

namespace textnorm::itn::fr::time {

namespace {

// Each pattern begins with a blank, so words giving the hour must stand before it.
constexpr std::string_view kQuarterTo = " heures moins le quart";
constexpr std::string_view kMinutesTo = " heures moins ";
constexpr std::string_view kHalfPast = " heures et demie";
constexpr std::string_view kQuarterToNext = " heures et trois quarts";

// A spoken hour of 1 to 24; no other hour is written.
std::optional<Value> hour(std::string_view words) {
  const std::optional<Value> h = cardinal::words_to_number(words);
  if (!h || *h > 24) return std::nullopt;
  return h;
}

// A spoken minute count below 60 (the reader never gives 0).
std::optional<Value> minutes(std::string_view words) {
  const std::optional<Value> m = cardinal::words_to_number(words);
  if (!m || *m >= 60) return std::nullopt;
  return m;
}

std::string hm(Value h, Value m) { return int128::toDecimal(h) + " h " + twoDigits(m); }

std::optional<std::string> beforeTheHour(std::string_view s) {
  if (s.size() > kQuarterTo.size() - 1 && s.ends_with(kQuarterTo)) {
    if (const std::optional<Value> h = hour(s.substr(0, s.size() - kQuarterTo.size()))) {
      // The quarter before the hour counts from the previous hour: "trois heures moins le quart"
      // gives hour 3 and so "2 h 45". When the hour fails to read here, the search ends without
      // trying the minutes form.
      return int128::toDecimal(*h - 1) + " h 45";
    }
    return std::nullopt;
  }
  const std::size_t at = s.find(kMinutesTo);
  if (at == std::string_view::npos) return std::nullopt;
  const std::optional<Value> h = hour(s.substr(0, at));
  const std::optional<Value> m = minutes(s.substr(at + kMinutesTo.size()));
  if (!h || !m) return std::nullopt;
  // "cinq heures moins dix" reads hour 5 and minutes 10, which become hm(4, 50), "4 h 50".
  return hm(*h - 1, 60 - *m);
}

std::optional<std::string> noon(std::string_view s) {
  if (s == "midi") return "12 h";
  if (s == "midi moins le quart") return "11 h 45";
  // "midi moins le quart" was caught above. Otherwise the 11 bytes of "midi moins " are skipped,
  // and "midi moins vingt" gives "11 h 40".
  if (s.size() >= 11 && s.starts_with("midi moins ")) {
    const std::optional<Value> m = minutes(s.substr(11));
    if (!m) return std::nullopt;
    return "11 h " + twoDigits(60 - *m);
  }
  return std::nullopt;
}

std::optional<std::string> midnight(std::string_view s) {
  if (s == "minuit") return "0 h";
  // Only minutes may follow "minuit": "minuit dix" gives "0 h 10", while "minuit moins cinq" fails
  // the minute reading and gives nothing.
  if (!s.starts_with("minuit ")) return std::nullopt;
  const std::optional<Value> m = minutes(s.substr(7));
  if (!m) return std::nullopt;
  return "0 h " + twoDigits(*m);
}

std::optional<std::string> general(std::string_view s) {
  // The afternoon marker is noted before the markers are cut from the text; " du matin" is cut
  // without changing the hour.
  const bool afternoon =
      s.find(" du soir") != std::string_view::npos || s.find(" de l'après-midi") != std::string_view::npos;
  std::string t = edit::replaceAll(s, " du matin", "");
  t = edit::replaceAll(t, " du soir", "");
  t = edit::replaceAll(t, " de l'après-midi", "");
  const std::string_view v = t;
  const auto adjusted = [afternoon](std::string_view words) -> std::optional<Value> {
    std::optional<Value> h = hour(words);
    if (!h) return std::nullopt;
    // Evening hours below 12 move on by 12, so "trois heures du soir" gives 15. An hour of 24,
    // which hour() accepts, is refused here.
    if (afternoon && *h < 12) *h += 12;
    if (*h > 23) return std::nullopt;
    return h;
  };
  if (v.size() > kHalfPast.size() - 1 && v.ends_with(kHalfPast)) {
    const std::optional<Value> h = adjusted(v.substr(0, v.size() - kHalfPast.size()));
    if (!h) return std::nullopt;
    return int128::toDecimal(*h) + " h 30";
  }
  if (v.size() > kQuarterToNext.size() - 1 && v.ends_with(kQuarterToNext)) {
    const std::optional<Value> h = adjusted(v.substr(0, v.size() - kQuarterToNext.size()));
    if (!h) return std::nullopt;
    return int128::toDecimal(*h) + " h 45";
  }
  if (const std::size_t at = v.find(" heures "); at != std::string_view::npos) {
    const std::optional<Value> h = adjusted(v.substr(0, at));
    // " heures " is 8 bytes, so the minutes start right after it: "dix heures vingt" gives "10 h
    // 20".
    const std::optional<Value> m = minutes(v.substr(at + 8));
    if (!h || !m) return std::nullopt;
    return hm(*h, *m);
  }
  std::string_view hourWords;
  if (v.size() > 6 && v.ends_with(" heures")) {
    hourWords = v.substr(0, v.size() - 7);
  } else if (v.ends_with(" heure")) {
    hourWords = v.substr(0, v.size() - 6);
  } else {
    return std::nullopt;
  }
  const std::optional<Value> h = adjusted(hourWords);
  if (!h) return std::nullopt;
  return int128::toDecimal(*h) + " h";
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::string s = lowerTrimmed(text);
  const std::string_view v = s;
  if (v.ends_with(kQuarterTo) || v.find(kMinutesTo) != std::string_view::npos) {
    if (std::optional<std::string> answer = beforeTheHour(v)) return answer;
  }
  if (v.size() >= 4) {
    // A text starting with "midi" or "minuit" is answered by that reader alone, even when its
    // answer is nothing.
    if (v.starts_with("midi")) return noon(v);
    if (v.size() > 5 && v.starts_with("minuit")) return midnight(v);
  }
  return general(v);
}

}  // namespace textnorm::itn::fr::time
