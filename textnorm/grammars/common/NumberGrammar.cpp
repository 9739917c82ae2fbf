/*
 * Builds number-word transducers group by group. Each written group maps to its words, either by a
 * table of every value or digit by digit through placeWords, and each group above the units
 * appends a one-byte marker for its scale. A number's groups are chained head first. A final
 * composition with resolveMarkers turns each marker into the language's `after` text when more
 * words follow, or drops it at the end. spokenValue builds the same words for one value directly,
 * so its text matches what numberWords writes.
 */
#include "textnorm/grammars/common/NumberGrammar.h"

#include <stdexcept>

namespace textnorm::grammars {

namespace {

using Arc = ::fst::StdArc;
using StateId = Arc::StateId;

// A group of scale `scale` ends with this byte when its words may be
// followed by others; no word holds it.
char marker(std::size_t scale) { return static_cast<char>(1 + scale); }

std::uint64_t power10(int digits) {
  std::uint64_t value = 1;
  for (int i = 0; i < digits; ++i) value *= 10;
  return value;
}

std::string padded(std::uint64_t value, int width) {
  std::string digits = std::to_string(value);
  // Left-pads with zeros to `width`: padded(45, 3) is "045".
  return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
}

std::string groupText(const NumberSystem& system, std::uint64_t value, std::size_t scale) {
  // The units group is always last in a number, so it gets no marker.
  return system.group(value, scale) + (scale > 0 ? std::string(1, marker(scale)) : std::string());
}

// One digit at `place`, from `first` to 9, to its words.
Fst placeTable(const NumberSystem& system, int place, int first) {
  StringPairs pairs;
  for (int digit = first; digit <= 9; ++digit) pairs.emplace_back(std::string(1, static_cast<char>('0' + digit)), system.placeWords(digit, place));
  return table(pairs);
}

// A non-zero group of `width` digits (leading zeros read when `padded`),
// place by place, then its scale word.
Fst groupByPlaces(const NumberSystem& system, std::size_t scale, bool padded) {
  const int width = system.widths[scale];
  std::vector<Fst> forms;
  // The first non-zero digit stands at `top`.
  for (int top = width - 1; top >= 0; --top) {
    std::vector<Fst> parts;
    // A padded group writes its leading zeros; a head group leaves them out.
    if (padded) {
      // For a padded width-3 group with top 0, "007" erases two zeros, then reads 7 at place 0.
      for (int place = width - 1; place > top; --place) parts.push_back(erase("0"));
    }
    parts.push_back(placeTable(system, top, 1));
    // Lower places read 0 to 9, so placeWords is also asked for digit 0.
    for (int place = top - 1; place >= 0; --place) parts.push_back(placeTable(system, place, 0));
    std::string tail = system.scaleWord(scale);
    if (scale > 0) tail += marker(scale);
    parts.push_back(insert(tail));
    forms.push_back(sequence(std::move(parts)));
  }
  return optimize(unite(std::move(forms)));
}

// The head group: one digit up to the full width, no leading zero.
Fst headGroup(const NumberSystem& system, std::size_t scale) {
  if (system.placeWords) return groupByPlaces(system, scale, false);
  StringPairs pairs;
  const std::uint64_t limit = power10(system.widths[scale]);
  // Enumerates 1 to 10^width − 1 without leading zeros, for example "1" to "999" for width 3.
  for (std::uint64_t value = 1; value < limit; ++value) pairs.emplace_back(std::to_string(value), groupText(system, value, scale));
  return table(pairs);
}

// A later group: all its digits, nothing written for zeros.
Fst innerGroup(const NumberSystem& system, std::size_t scale) {
  const int width = system.widths[scale];
  // An all-zero inner group writes nothing, not even a marker, so the marker of an earlier group
  // stays pending until words follow.
  if (system.placeWords) return optimize(unite({erase(std::string(static_cast<std::size_t>(width), '0')), groupByPlaces(system, scale, true)}));
  StringPairs pairs;
  const std::uint64_t limit = power10(width);
  // For width 3, "000" writes nothing and "001" to "999" are read padded.
  pairs.emplace_back(std::string(static_cast<std::size_t>(width), '0'), "");
  for (std::uint64_t value = 1; value < limit; ++value) pairs.emplace_back(padded(value, width), groupText(system, value, scale));
  return table(pairs);
}

// Markers become what stands after their group when more words follow, and
// vanish at the end.
Fst resolveMarkers(const NumberSystem& system) {
  Fst machine;
  // The main state is final, so text without markers copies through unchanged.
  const StateId main = machine.AddState();
  machine.SetStart(main);
  machine.SetFinal(main, Arc::Weight::One());
  const std::size_t scales = system.widths.size();
  std::vector<StateId> gates;
  for (std::size_t scale = 1; scale < scales; ++scale) {
    const StateId pending = machine.AddState();
    // A pending state is final, so a marker at the end of the text writes nothing.
    machine.SetFinal(pending, Arc::Weight::One());
    // The marker is read but not written.
    machine.AddArc(main, Arc(static_cast<unsigned char>(marker(scale)), 0, Arc::Weight::One(), pending));
    StateId state = pending;
    for (char c : system.after(scale)) {
      const StateId next = machine.AddState();
      // The `after` text is written without reading anything.
      machine.AddArc(state, Arc(0, static_cast<unsigned char>(c), Arc::Weight::One(), next));
      state = next;
    }
    // The gate is reached only after the whole `after` text is written; an empty `after` gets a
    // fresh gate reached by an epsilon arc.
    gates.push_back(state == pending ? machine.AddState() : state);
    if (state == pending) machine.AddArc(pending, Arc(0, 0, Arc::Weight::One(), gates.back()));
  }
  // Bytes 1 to `scales` are not copied, because markers use 2 to `scales`. A gate leads on only
  // through a word byte, so `after` is written only when words follow. With three widths, markers
  // are 2 and 3 and bytes 4 to 255 are copied.
  for (int byte = static_cast<int>(scales) + 1; byte <= 255; ++byte) {
    machine.AddArc(main, Arc(byte, byte, Arc::Weight::One(), main));
    for (StateId gate : gates) machine.AddArc(gate, Arc(byte, byte, Arc::Weight::One(), main));
  }
  return machine;
}

}  // namespace

Fst numberWords(const NumberSystem& system, const std::vector<std::string>& separators, std::size_t maxGroups,
                std::string_view zero) {
  // Zero groups, or more groups than `widths` holds, is rejected with a logic_error.
  if (maxGroups < 1 || maxGroups > system.widths.size()) throw std::logic_error("group count out of range");
  std::vector<Fst> marks;
  for (const std::string& separator : separators) marks.push_back(erase(separator));
  // With no separators the groups must be written together. Otherwise each gap independently holds
  // one separator or none, so "1 234567" is read too.
  const Fst between = marks.empty() ? accept("") : optional(unite(std::move(marks)));
  std::vector<Fst> lengths;
  for (std::size_t groups = 1; groups <= maxGroups; ++groups) {
    // With widths {3,3,3}, three groups and separator " ", "1 234 567" reads head "1" at scale 2,
    // then "234" at scale 1 and "567" at scale 0. `scale-- > 0` counts down to 0.
    std::vector<Fst> parts{headGroup(system, groups - 1)};
    for (std::size_t scale = groups - 1; scale-- > 0;) {
      parts.push_back(between);
      parts.push_back(innerGroup(system, scale));
    }
    lengths.push_back(sequence(std::move(parts)));
  }
  Fst numbers = optimize(compose(optimize(unite(std::move(lengths))), resolveMarkers(system)));
  // Head groups start at 1, so "0" is read only when `zero` is not empty.
  if (zero.empty()) return numbers;
  return optimize(unite({cross("0", zero), std::move(numbers)}));
}

Fst digitByDigit(const std::vector<std::string>& words, std::string_view between) {
  StringPairs pairs;
  for (std::size_t d = 0; d < words.size(); ++d) pairs.emplace_back(std::string(1, static_cast<char>('0' + d)), words[d]);
  Fst digit = table(pairs);
  // "305" with between " " gives words[3], words[0] and words[5], separated by single spaces.
  return optimize(sequence({digit, star(sequence({insert(between), digit}))}));
}

std::string spokenValue(const NumberSystem& system, std::uint64_t value) {
  std::vector<std::pair<std::uint64_t, std::size_t>> groups;
  // The loop stops once `value` is 0, so a value of 0 yields an empty string.
  for (std::size_t scale = 0; value > 0 && scale < system.widths.size(); ++scale) {
    const std::uint64_t base = power10(system.widths[scale]);
    // The top scale takes the whole remainder, even if it exceeds that scale's width.
    if (scale + 1 == system.widths.size()) {
      groups.emplace_back(value, scale);
      value = 0;
    } else {
      groups.emplace_back(value % base, scale);
      value /= base;
    }
  }
  std::string words;
  std::size_t previous = 0;
  bool first = true;
  for (std::size_t i = groups.size(); i-- > 0;) {
    if (groups[i].first == 0) continue;
    // `after` takes the scale of the previous written group, skipping zero groups, as
    // resolveMarkers does. With widths {3,3}, 1005 splits into (5,0) and (1,1), giving group(1,1),
    // after(1), group(5,0); 1000 gives group(1,1) alone.
    if (!first) words += system.after(previous);
    words += system.group(groups[i].first, groups[i].second);
    previous = groups[i].second;
    first = false;
  }
  return words;
}

}  // namespace textnorm::grammars
