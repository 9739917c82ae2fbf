/*
 * Reads spoken Spanish clock times into written ones such as "las 2:55" or "3:30 p.m.". parse
 * first tries "M para las H" and "H y media de la tarde". After that the text must start with "la"
 * or "las". It strips a UTC offset, then a spelled or phrased period, and reads what is left as "H
 * menos M", "H y cuarto/media", "H y M", "H con M" or "H M". Hours and minutes come from
 * cardinal::words_to_number narrowed to 64 bits, and written() checks their ranges before
 * format_time builds the text.
 */
#include "textnorm/src/itn/SpokenText.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <limits>
#include <vector>

namespace textnorm::itn::es::time {

namespace {

// No clock shows an hour above 24 or a minute above 59.
bool isHour(std::int64_t hour) { return hour >= 0 && hour <= 24; }
bool isMinute(std::int64_t minute) { return minute >= 0 && minute <= 59; }

// A 128-bit value above the int64 maximum answers nothing rather than being cut down.
std::optional<std::int64_t> small(std::optional<Value> value) {
  if (!value || *value > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return static_cast<std::int64_t>(*value);
}

// Unlike parse_minutes_before, this knows no "media" or "cuarto", only cardinal words.
std::optional<std::int64_t> minuteNumber(std::string_view text) {
  return small(cardinal::words_to_number(unicode::trim(text)));
}

// `minutes` before `hour` as (hour 0-23, minute 0-59): "cinco para las tres"
// is 2:55, "diez para las cero" 23:50.
std::optional<std::pair<std::int64_t, std::int64_t>> before(std::optional<std::int64_t> hour,
                                                            std::optional<std::int64_t> minutes) {
  if (!hour || !minutes || !isHour(*hour) || !isMinute(*minutes)) return std::nullopt;
  const std::int64_t total = *hour * 60 - *minutes;
  // C++ division truncates toward zero, so negative totals are floored by hand. Hour 0 less 10
  // minutes gives total -10; (-10 - 59) / 60 is -1, which wraps to 23, and the minute is 50:
  // 23:50. Hour 3 less 5 minutes gives 175, that is 2:55.
  const std::int64_t h = total >= 0 ? total / 60 : (total - 59) / 60;
  return std::pair{((h % 24) + 24) % 24, ((total % 60) + 60) % 60};
}

std::string_view articleFor(std::int64_t hour) { return hour == 1 ? "la" : "las"; }

std::optional<std::string> written(std::string_view article, std::int64_t hour, std::int64_t minutes,
                                   const std::optional<std::string>& period, const std::optional<std::string>& zone) {
  if (!isHour(hour) || !isMinute(minutes)) return std::nullopt;
  return format_time(article, hour, minutes, period, zone);
}

}  // namespace

std::optional<std::int64_t> parse_hour_word(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t == "un" || t == "una" || t == "uno") return 1;
  if (t == "cero") return 0;
  return small(cardinal::words_to_number(t));
}

std::optional<std::int64_t> parse_minutes_before(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  if (t == "media") return 30;
  if (t == "un cuarto" || t == "cuarto") return 15;
  return small(cardinal::words_to_number(t));
}

std::string format_time(std::string_view article, std::int64_t hour, std::int64_t minutes,
                        const std::optional<std::string>& period, const std::optional<std::string>& zone) {
  std::string out = std::string(article) + " " + std::to_string(hour);
  // With no period, a zero minute is left out ("las 3"). With a period, the minutes are always
  // written, followed by the period.
  if (minutes > 0 || (minutes == 0 && period)) out += ":" + twoDigits(minutes);
  if (period) out += " " + *period;
  if (zone) out += " " + *zone;
  return out;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  const std::string_view t = lower;
  // " para las " is 10 characters long. This form needs no leading article, and its result carries
  // no period or zone: "cinco para las tres" gives "las 2:55".
  if (const std::size_t para = t.find(" para las "); para != std::string_view::npos) {
    if (const auto time = before(parse_hour_word(t.substr(para + 10)), parse_minutes_before(t.substr(0, para)))) {
      return std::string(articleFor(time->first)) + " " + std::to_string(time->first) + ":" +
             twoDigits(time->second);
    }
  }
  if (t.size() > 11 && t.ends_with(" de la tarde")) {
    const std::string_view b = trimmedBefore(t, " de la tarde");
    // " y media" is 8 characters long. For example "tres y media de la tarde" gives "3:30 p.m.",
    // with no article.
    if (b.size() >= 8 && b.ends_with(" y media")) {
      const std::optional<std::int64_t> hour = parse_hour_word(trimmedBefore(b, " y media"));
      if (hour && isHour(*hour)) return std::to_string(*hour) + ":30 p.m.";
    }
  }
  if (t.size() < 3) return std::nullopt;
  std::string_view article;
  if (t.starts_with("la ")) {
    article = "la";
  } else if (t.starts_with("las ")) {
    article = "las";
  } else {
    return std::nullopt;
  }
  std::string_view r = unicode::trim(t.substr(article.size() + 1));
  std::optional<std::string> zone;
  // Only the first marker found is tried. When its offset does not read, r keeps the marker text.
  // "... u t c más cinco" gives zone "UTC+5".
  for (const auto& [marker, sign] : {std::pair{" u t c más ", "+"}, std::pair{" u t c menos ", "-"}}) {
    const std::size_t at = r.find(marker);
    if (at == std::string_view::npos) continue;
    if (const std::optional<Value> offset = cardinal::words_to_number(r.substr(at + std::string_view(marker).size()))) {
      zone = "UTC" + std::string(sign) + int128::toDecimal(*offset);
      r = r.substr(0, at);
    }
    break;
  }
  std::optional<std::string> period;
  r = unicode::trim(r);
  for (const auto& [ending, p] : {std::pair{" a eme", "a.m."}, std::pair{" pe eme", "p.m."}}) {
    if (r.ends_with(ending)) {
      period = p;
      r = trimmedBefore(r, ending);
      break;
    }
  }
  // A spelled period ("pe eme") found above wins, but the phrase "de la tarde/mañana" is still
  // stripped.
  for (const auto& [ending, p] : {std::pair{" de la tarde", "p.m."}, std::pair{" de la mañana", "a.m."}}) {
    if (r.ends_with(ending)) {
      if (!period) period = p;
      r = trimmedBefore(r, ending);
      break;
    }
  }
  const std::string_view l = unicode::trim(r);
  // Hour 1 always takes "la". Other hours keep the article as spoken.
  const auto withArticle = [&](std::int64_t hour, std::int64_t minutes) {
    return written(hour == 1 ? "la" : article, hour, minutes, period, zone);
  };
  // " menos " is 7 characters long. "las tres menos cuarto" gives 2:45, and the article follows
  // the resulting hour rather than the spoken one.
  if (const std::size_t menos = l.find(" menos "); menos != std::string_view::npos) {
    if (const auto time = before(parse_hour_word(l.substr(0, menos)), parse_minutes_before(l.substr(menos + 7)))) {
      return written(articleFor(time->first), time->first, time->second, period, zone);
    }
  }
  // Once the text ends this way, an unreadable hour ends the whole parse; no other form is tried.
  for (const auto& [ending, minutes] : {std::pair{" y cuarto", 15}, std::pair{" y media", 30}}) {
    if (!l.ends_with(ending)) continue;
    const std::optional<std::int64_t> hour = parse_hour_word(trimmedBefore(l, ending));
    if (!hour) return std::nullopt;
    return withArticle(*hour, minutes);
  }
  // " y " is tried before " con ", and only the first occurrence of each. "las dos y diez" gives
  // "las 2:10".
  for (std::string_view joint : {" y ", " con "}) {
    const std::size_t at = l.find(joint);
    if (at == std::string_view::npos) continue;
    const std::optional<std::int64_t> hour = parse_hour_word(l.substr(0, at));
    const std::optional<std::int64_t> minutes = minuteNumber(l.substr(at + joint.size()));
    if (hour && minutes && *minutes < 60) return withArticle(*hour, *minutes);
  }
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(l);
  if (words.empty()) return std::nullopt;
  const std::optional<std::int64_t> hour = parse_hour_word(words[0]);
  if (!hour) return std::nullopt;
  // A bare hour such as "las tres" reads only with a period, giving "las 3:" + twoDigits(0) + the
  // period.
  if (words.size() == 1) {
    if (!period) return std::nullopt;
    return withArticle(*hour, 0);
  }
  std::string rest;
  for (std::size_t i = 1; i < words.size(); ++i) rest += (i > 1 ? " " : "") + std::string(words[i]);
  const std::optional<std::int64_t> minutes = minuteNumber(rest);
  if (!minutes || *minutes < 1 || *minutes > 59) return std::nullopt;
  return withArticle(*hour, *minutes);
}

}  // namespace textnorm::itn::es::time
